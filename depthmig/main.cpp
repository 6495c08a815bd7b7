// depthmig: models a zero-offset stack from the gridded earth model and migrates it to depth (PSPI).
#include <exception>
#include <iostream>
#include <new>

#include "depthmig/driver.h"

using namespace tessik;

// Whatever escapes the run (a failed allocation above all) is reported, never left to terminate.
int main() {
    try {
        return run_depthmig(".", std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "Error: out of memory" << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << std::endl;
    }
    return 1;
}
