// The increments of a batch run: which model results files the inputs name, in increment order.
#pragma once

#include <string>
#include <vector>

namespace tessik {

struct IncrementInput {
    std::string path;  // model results file
    int number = -1;   // increment number from the file name; -1 when the name holds none
    std::string error; // why this input cannot be processed ("" when it can)
};

// The increment number of a model results file name: the digits after "modelresults" (else the
// last run of digits before the extension); -1 when there are none.
int increment_number(const std::string& path);

// Every input in command-line order; a directory gives its modelresults*.txt in increment order.
// Missing paths, names without a number and repeated increment numbers come back with an error.
std::vector<IncrementInput> collect_increments(const std::vector<std::string>& inputs);

// "increment_<N>".
std::string increment_dir_name(int number);

} // namespace tessik
