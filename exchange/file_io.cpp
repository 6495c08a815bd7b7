// Whole-file writes with their failures described by the system's error text.
#include "exchange/file_io.h"

#include <cerrno>

namespace tessik {

std::string write_and_close(std::FILE* file, const std::string& path, const char* bytes, std::size_t size) {
    errno = 0;
    const std::size_t written = size == 0 ? 0 : std::fwrite(bytes, 1, size, file);
    int write_errno = written == size ? 0 : (errno != 0 ? errno : EIO);
    if (std::fflush(file) != 0 && write_errno == 0) {
        write_errno = errno != 0 ? errno : EIO;
    }
    if (std::fclose(file) != 0 && write_errno == 0) {
        write_errno = errno != 0 ? errno : EIO;
    }
    return write_errno == 0 ? std::string() : describe_file_error(path, write_errno);
}

std::string write_whole_file(const std::string& path, const std::string& bytes, Durability durability) {
    return replace_file(path, bytes, durability);
}

} // namespace tessik
