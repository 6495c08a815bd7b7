// depthmig: models a zero-offset stack from the gridded earth model and migrates it to depth (PSPI).
#include <iostream>

#include "depthmig/driver.h"

int main() { return run_depthmig(".", std::cout, std::cerr); }
