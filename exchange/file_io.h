// Whole-file writes that report failure as "<path>: <reason>", and small helpers of the file readers.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "exchange/atomic_file.h"

namespace tessik {

// Replaces path by bytes through a temporary file (see replace_file); checks every write and the
// close, and leaves the old file as it was on failure. Returns "" on success, else "<path>: <reason>".
std::string write_whole_file(const std::string& path, const std::string& bytes,
                             Durability durability = Durability::renamed);

// Writes bytes to an open stream and closes it; returns "" or "<path>: <reason>".
std::string write_and_close(std::FILE* file, const std::string& path, const char* bytes, std::size_t size);

// An open C stream that is closed when the handle goes out of scope (readers that may leave early).
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The white-space characters of the C locale, as scanf and the file readers skip them.
inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace tessik
