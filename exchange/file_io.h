// Whole-file writes that report failure as "<path>: <reason>", and small helpers of the file readers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "exchange/atomic_file.h"

namespace tessik {

// Replaces path by bytes through a temporary file (see replace_file); checks every write and the
// close, and leaves the old file as it was on failure. Returns "" on success, else "<path>: <reason>".
[[nodiscard]] std::string write_whole_file(const std::string& path, const std::string& bytes,
                                           Durability durability = Durability::renamed);

// Writes bytes to an open stream and closes it; returns "" or "<path>: <reason>".
[[nodiscard]] std::string write_and_close(std::FILE* file, const std::string& path, const char* bytes,
                                          std::size_t size);

// An open C stream that is closed when the handle goes out of scope (readers that may leave early).
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Size bounds of the files read from outside, in bytes. A file above its bound is refused before
// anything of it is read, so that no read holds an unbounded amount of memory or time.
inline constexpr std::uint64_t kMaxParameterFileBytes = std::uint64_t(1) << 20; // seisparams.txt, view.ini
inline constexpr std::uint64_t kMaxLayerTableBytes = std::uint64_t(1) << 20;    // implayers.txt
inline constexpr std::uint64_t kMaxLogFileBytes = std::uint64_t(16) << 20;      // a stage's log, read for its last line
inline constexpr std::uint64_t kMaxModelFileBytes = std::uint64_t(1) << 30;     // a model results file
inline constexpr std::uint64_t kMaxParticleFileBytes = std::uint64_t(1) << 40;  // a particle dump, streamed
inline constexpr std::uint64_t kMaxElementModelBytes = std::uint64_t(4) << 30;  // modeltoseismic.txt
inline constexpr std::uint64_t kMaxTextGridBytes = std::uint64_t(8) << 30;      // velocity.txt, impedance.txt
inline constexpr std::uint64_t kMaxDimensionFileBytes = std::uint64_t(1) << 16; // a grid's _dim.txt
inline constexpr std::uint64_t kMaxGridFileBytes = std::uint64_t(1) << 32;      // a binary result grid
inline constexpr std::uint64_t kMaxSegyReadBytes = std::uint64_t(2) << 30;      // a SEG-Y section read for a frame

// Opens path for reading when it names a regular file of at most max_bytes bytes. The open never
// waits: a pipe, a device, a socket, a folder or a loop of symbolic links is refused, named as
// such, and nothing is read from it. On success file holds the open stream and "" is returned;
// otherwise "<path>: <reason>", file is empty and *missing (when given) tells whether the path
// names nothing at all (so a caller may fall back to its defaults only then).
std::string open_regular_file(const std::string& path, std::uint64_t max_bytes, FileHandle& file,
                              bool* missing = nullptr);

// Reads the whole regular file path (at most max_bytes bytes, see open_regular_file) into text.
// "" on success; otherwise "<path>: <reason>" with text untouched.
std::string read_regular_file(const std::string& path, std::uint64_t max_bytes, std::string& text,
                              bool* missing = nullptr);

// Reads one line of any length from file without its line feed; false at the end of the file.
bool read_whole_line(std::FILE* file, std::string& line);

// The reason of a failure "<path>: <reason>" without the path in front (the failure itself when it
// does not start with the path).
std::string file_error_reason(const std::string& failure, const std::string& path);

// The white-space characters of the C locale, as scanf and the file readers skip them.
inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace tessik
