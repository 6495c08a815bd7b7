// BMP encoder of a pixel buffer: 54 bytes of headers, then rows bottom-up at 4 bytes a pixel.
#include "exports/bmp_writer.h"

#include <limits>

#include "exchange/file_io.h"

namespace tessik {

namespace {

void put_le16(std::string& s, std::size_t at, unsigned v) {
    // Shifting and masking puts the low byte first whatever the byte order of the machine, as the
    // BMP format requires.
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void put_le32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) {
        s[at + static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
    }
}

// Pixel bytes of a 32-bit image, or 0 when the file size would not fit its 32-bit field.
std::uint64_t pixel_bytes(int width, int height) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    // Rows are rounded up to whole 32-bit words. At 32 bits a pixel this adds no padding: a width
    // of 3 gives (96 + 31) / 32 = 3 words, or 12 bytes. The pixel loop of encode_bmp relies on
    // that.
    const std::uint64_t row = ((static_cast<std::uint64_t>(width) * 32 + 31) / 32) * 4;
    // A row is below 2^33 bytes and height below 2^31, so the 64-bit product cannot wrap.
    const std::uint64_t bytes = row * static_cast<std::uint64_t>(height);
    if (bytes + 54 > std::numeric_limits<std::uint32_t>::max()) {
        return 0;
    }
    return bytes;
}

} // namespace

std::string encode_bmp(const std::uint32_t* pixels, int width, int height, int stride_words) {
    const std::uint64_t bytes = pixel_bytes(width, height);
    if (bytes == 0 || stride_words < width) {
        return {};
    }
    // Starting from zero bytes leaves the header fields not set below at 0, including the
    // compression field, where 0 means uncompressed.
    std::string file(54 + static_cast<std::size_t>(bytes), '\0');
    file[0] = 'B';
    file[1] = 'M';
    put_le32(file, 2, static_cast<std::uint32_t>(54 + bytes));
    put_le32(file, 10, 54);
    put_le32(file, 14, 40);
    put_le32(file, 18, static_cast<std::uint32_t>(width));
    // A positive height declares the rows bottom-up, which is why the loop below starts at the
    // last row of the buffer.
    put_le32(file, 22, static_cast<std::uint32_t>(height));
    put_le16(file, 26, 1);
    put_le16(file, 28, 32);
    std::size_t at = 54;
    for (int r = height - 1; r >= 0; --r) {
        // Stepping by stride_words skips any words beyond width at the end of a buffer row.
        const std::uint32_t* row = pixels + static_cast<std::size_t>(r) * static_cast<std::size_t>(stride_words);
        for (int c = 0; c < width; ++c) {
            const std::uint32_t p = row[c];
            file[at++] = static_cast<char>(p & 0xFF);         // blue
            file[at++] = static_cast<char>((p >> 8) & 0xFF);  // green
            file[at++] = static_cast<char>((p >> 16) & 0xFF); // red
            file[at++] = 0;
        }
    }
    return file;
}

std::string write_bmp(const std::string& path, const std::uint32_t* pixels, int width, int height, int stride_words) {
    // Tested before encoding so that the message can name the dimensions and no file is touched.
    if (pixel_bytes(width, height) == 0) {
        return path + ": an image of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels cannot be written as a bitmap";
    }
    return write_whole_file(path, encode_bmp(pixels, width, height, stride_words), Durability::synced);
}

} // namespace tessik
