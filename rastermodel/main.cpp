// rastermodel: grids the element model of ./seismicprocessing/ into velocity, impedance and reflectivity.
#include <exception>
#include <iostream>
#include <new>

#include "rastermodel/gridding_run.h"

using namespace tessik;

// Whatever escapes the run (a failed allocation above all) is reported, never left to terminate.
int main() {
    try {
        return run_rastermodel(".", std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "Error: out of memory" << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << std::endl;
    }
    return 1;
}
