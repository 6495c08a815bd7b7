// Whole-file writes that report failure as "<path>: <reason>".
#pragma once

#include <cstdio>
#include <string>

// "<path>: <the system's text for errno_value>".
std::string describe_file_error(const std::string& path, int errno_value);

// Creates or truncates path and writes bytes; checks every write and the close.
// Returns "" on success, else "<path>: <reason>".
std::string write_whole_file(const std::string& path, const std::string& bytes);

// Writes bytes to an open stream and closes it; returns "" or "<path>: <reason>".
std::string write_and_close(std::FILE* file, const std::string& path, const char* bytes,
                            std::size_t size);
