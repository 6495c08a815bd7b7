// depthmig: models a zero-offset stack from the gridded earth model and migrates it to depth (PSPI).
#include <iostream>

#include "depthmig/driver.h"

using namespace tessik;

int main() { return run_depthmig(".", std::cout, std::cerr); }
