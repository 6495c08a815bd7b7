// depthmig: models a zero-offset stack from the gridded earth model and migrates it to depth (PSPI).
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>

#include <unistd.h>

#include "depthmig/driver.h"

using namespace tessik;

// Whatever escapes the run (a failed allocation above all) is reported, never left to terminate.
int main(int, char** argv) {
    // Threads that finish their frequency blocks early should sleep, not spin, while the others
    // finish: on a shared machine spinning threads take the cores the working ones need. The
    // OpenMP run time reads its wait policy once, when it is loaded, before main; so when the
    // user has not chosen one, the program starts itself again with the passive policy set.
    if (std::getenv("OMP_WAIT_POLICY") == nullptr) {
        setenv("OMP_WAIT_POLICY", "passive", 0);
        execv("/proc/self/exe", argv);
        // Without /proc the run goes on with the run time's own policy.
    }
    try {
        return run_depthmig(".", std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "Error: out of memory" << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << std::endl;
    }
    return 1;
}
