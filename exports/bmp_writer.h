// Uncompressed 32-bit bottom-up BMP files from a top-down 0x00RRGGBB pixel buffer.
#pragma once

#include <cstdint>
#include <string>

namespace tessik {

// The whole file: 14-byte file header, 40-byte info header, rows bottom-up as blue, green, red, 0.
// stride_words is the distance between rows in 32-bit words (at least width).
std::string encode_bmp(const std::uint32_t* pixels, int width, int height, int stride_words);

// Writes the file; "" on success, else "<path>: <reason>". Sizes whose byte count overflows are refused.
[[nodiscard]] std::string write_bmp(const std::string& path, const std::uint32_t* pixels, int width, int height,
                                    int stride_words);

} // namespace tessik
