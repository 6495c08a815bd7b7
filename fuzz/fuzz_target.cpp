// A libFuzzer target over one reader's entry, chosen at build time by TESSIK_FUZZ_ENTRY.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return TESSIK_FUZZ_ENTRY(data, size);
}
