// The import tests' fixtures, beside the shared file-test helpers.
#pragma once

#include <string>

#include "tests/support/file_test_support.h"

inline std::string import_fixture(const std::string& name) { return std::string(TESSIK_MODEL_DATA_DIR) + "/" + name; }
