// Whole-file writes with their failures described by the system's error text.
#include "exchange/file_io.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessik {

namespace {

// What a path that is not a regular file is, for a refusal.
const char* kind_of_file(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "is a folder, not a file";
    }
    if (S_ISFIFO(mode)) {
        return "is a pipe (FIFO), not a regular file";
    }
    if (S_ISCHR(mode)) {
        return "is a character device, not a regular file";
    }
    if (S_ISBLK(mode)) {
        return "is a block device, not a regular file";
    }
    if (S_ISSOCK(mode)) {
        return "is a socket, not a regular file";
    }
    return "is not a regular file";
}

// The refusal of a path that could not be opened, saying what it is where the system's text would
// not (a loop of links, a socket).
std::string describe_open_failure(const std::string& path, int error) {
    if (error == ELOOP) {
        return path + ": is a loop of symbolic links, not a file";
    }
    struct stat info {};
    if (error == ENXIO && ::stat(path.c_str(), &info) == 0) {
        return path + ": " + kind_of_file(info.st_mode);
    }
    return describe_file_error(path, error);
}

} // namespace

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

bool read_whole_line(std::FILE* file, std::string& line) {
    line.clear();
    int c = 0;
    bool any = false;
    // One reader per stream: the unlocked read keeps long text matrices quick.
    while ((c = getc_unlocked(file)) != EOF) {
        any = true;
        if (c == '\n') {
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    return any;
}

std::string file_error_reason(const std::string& failure, const std::string& path) {
    const std::string prefix = path + ": ";
    return failure.compare(0, prefix.size(), prefix) == 0 ? failure.substr(prefix.size()) : failure;
}

std::string open_regular_file(const std::string& path, std::uint64_t max_bytes, FileHandle& file, bool* missing) {
    file.reset();
    if (missing != nullptr) {
        *missing = false;
    }
    // O_NONBLOCK: opening a pipe without a writer or a device must not wait before it is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (missing != nullptr) {
            *missing = error == ENOENT || error == ENOTDIR;
        }
        return describe_open_failure(path, error);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return describe_file_error(path, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return path + ": " + kind_of_file(info.st_mode);
    }
    if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
        ::close(fd);
        return path + ": the file holds " + std::to_string(info.st_size) + " bytes, more than the " +
               std::to_string(max_bytes) + " bytes such a file may have";
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        return describe_file_error(path, error);
    }
    std::FILE* stream = ::fdopen(fd, "rb");
    if (stream == nullptr) {
        const int error = errno;
        ::close(fd);
        return describe_file_error(path, error);
    }
    file.reset(stream);
    return std::string();
}

std::string read_regular_file(const std::string& path, std::uint64_t max_bytes, std::string& text, bool* missing) {
    FileHandle file;
    const std::string failure = open_regular_file(path, max_bytes, file, missing);
    if (!failure.empty()) {
        return failure;
    }
    // The file may grow after it was measured: read no more than the bound and one byte.
    std::string bytes;
    char buffer[65536];
    errno = 0;
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.append(buffer, got);
        if (bytes.size() > max_bytes) {
            return path + ": the file holds more than the " + std::to_string(max_bytes) + " bytes such a file may have";
        }
        if (got < sizeof buffer) {
            break;
        }
    }
    if (std::ferror(file.get()) != 0) {
        return describe_file_error(path, errno != 0 ? errno : EIO);
    }
    text.swap(bytes);
    return std::string();
}

} // namespace tessik
