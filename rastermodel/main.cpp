// rastermodel: grids the element model of ./seismicprocessing/ into velocity, impedance and reflectivity.
#include <iostream>

#include "rastermodel/gridding_run.h"

using namespace tessik;

int main() { return run_rastermodel(".", std::cout, std::cerr); }
