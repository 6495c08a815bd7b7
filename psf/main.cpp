// psfimage: images the gridded earth model by convolution with the point-spread function of a survey.
#include <iostream>

#include "psf/driver.h"

using namespace tessik;

int main() { return run_psfimage(".", std::cout, std::cerr); }
