// Whole-file replacement through a checked temporary file in the same folder and one rename.
#include "exchange/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessik {

std::string describe_file_error(const std::string& path, int errno_value) {
    return path + ": " + std::strerror(errno_value);
}

namespace {

// The folder part of path ("." when it has none) and the name after the last "/".
void split_path(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// The umask by setting it and back: only safe while no other thread creates files.
mode_t umask_by_setting() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Read while the process starts, before any job thread exists.
const mode_t umask_at_start = umask_by_setting();

// The process's umask without changing it: the "Umask:" line of /proc/self/status (Linux 4.7 and
// later), else the umask the process started with. Setting the umask to read it would leave it 0
// when two threads overlap, and every file and folder created meanwhile world-writable.
mode_t current_umask() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) {
        return umask_at_start;
    }
    char line[256];
    mode_t mask = umask_at_start;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        unsigned int value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value & 0777);
            break;
        }
    }
    std::fclose(status);
    return mask;
}

// The permissions open(path, O_CREAT, 0666) would give: 0666 without the process's umask.
mode_t new_file_mode() { return static_cast<mode_t>(0666 & ~current_umask()); }

// Writes the folder's entries to disk, so that a rename survives a crash.
int sync_folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return errno;
    }
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot sync a folder; the file itself is on disk already.
    return result == EINVAL || result == EROFS ? 0 : result;
}

int error_or_io(int value) { return value != 0 ? value : EIO; }

// Flushes and closes the temporary file (with fsync for Durability::synced); the first failure.
int finish_temporary_file(AtomicFile& out, int error) {
    errno = 0;
    if (std::fflush(out.file) != 0 && error == 0) {
        error = error_or_io(errno);
    }
    if (out.durability == Durability::synced && error == 0 && ::fsync(::fileno(out.file)) != 0) {
        error = error_or_io(errno);
    }
    if (std::fclose(out.file) != 0 && error == 0) {
        error = error_or_io(errno);
    }
    out.file = nullptr;
    return error;
}

// Makes the renamed file durable where its durability asks for it; "" or "<path>: <reason>".
std::string sync_renamed_file(const AtomicFile& out) {
    if (out.durability != Durability::synced) {
        return std::string();
    }
    std::string folder;
    std::string name;
    split_path(out.target_path, folder, name);
    const int sync_error = sync_folder(folder);
    return sync_error == 0 ? std::string() : describe_file_error(out.final_path, sync_error);
}

} // namespace

std::string open_atomic_file(const std::string& path, Durability durability, AtomicFile& out) {
    out = AtomicFile{};
    std::string target = path;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            return describe_file_error(path, EISDIR);
        }
        if (!S_ISREG(info.st_mode)) {
            std::FILE* device = std::fopen(path.c_str(), "wb");
            if (device == nullptr) {
                return describe_file_error(path, errno);
            }
            out.file = device;
            out.final_path = path;
            out.target_path = path;
            out.durability = Durability::renamed;
            return std::string();
        }
        struct stat link_info {};
        if (::lstat(path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
            if (char* resolved = ::realpath(path.c_str(), nullptr)) {
                target = resolved;
                std::free(resolved);
            }
        }
    }
    std::string folder;
    std::string name;
    split_path(target, folder, name);
    if (name.empty()) {
        return describe_file_error(path, EISDIR);
    }
    std::string temp = (folder == "/" ? std::string("/") : folder + "/") + "." + name + ".tmp-XXXXXX";
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return describe_file_error(path, errno);
    }
    temp.assign(pattern.data());
    if (::fchmod(fd, new_file_mode()) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return describe_file_error(path, error);
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return describe_file_error(path, error);
    }
    out.file = file;
    out.final_path = path;
    out.temp_path = temp;
    out.target_path = target;
    out.durability = durability;
    return std::string();
}

void atomic_write(AtomicFile& out, const void* bytes, std::size_t size) {
    if (out.write_errno != 0 || size == 0 || out.file == nullptr) {
        return;
    }
    errno = 0;
    if (std::fwrite(bytes, 1, size, out.file) != size) {
        out.write_errno = error_or_io(errno);
    }
}

std::string commit_atomic_file(AtomicFile& out, int error_errno) {
    if (out.file == nullptr) {
        return describe_file_error(out.final_path, EBADF);
    }
    int error = finish_temporary_file(out, error_errno != 0 ? error_errno : out.write_errno);
    if (out.temp_path.empty()) {
        return error == 0 ? std::string() : describe_file_error(out.final_path, error);
    }
    if (error == 0 && ::rename(out.temp_path.c_str(), out.target_path.c_str()) != 0) {
        error = error_or_io(errno);
    }
    if (error != 0) {
        ::unlink(out.temp_path.c_str());
        return describe_file_error(out.final_path, error);
    }
    return sync_renamed_file(out);
}

std::string commit_atomic_files(const std::vector<AtomicFile*>& files) {
    std::string failure;
    for (AtomicFile* out : files) {
        if (out->file == nullptr) {
            failure = failure.empty() ? describe_file_error(out->final_path, EBADF) : failure;
            continue;
        }
        const int error = finish_temporary_file(*out, out->write_errno);
        if (error != 0 && failure.empty()) {
            failure = describe_file_error(out->final_path, error);
        }
    }
    if (!failure.empty()) {
        for (AtomicFile* out : files) {
            if (!out->temp_path.empty()) {
                ::unlink(out->temp_path.c_str());
            }
        }
        return failure;
    }
    // Each replaced file keeps its old contents under a second name until all renames are done.
    std::vector<std::string> kept(files.size());
    std::size_t renamed = 0;
    for (; renamed < files.size(); ++renamed) {
        AtomicFile& out = *files[renamed];
        if (out.temp_path.empty()) {
            continue; // a device, written in place
        }
        const std::string keep = out.temp_path + ".old";
        if (::link(out.target_path.c_str(), keep.c_str()) == 0) {
            kept[renamed] = keep;
        }
        if (::rename(out.temp_path.c_str(), out.target_path.c_str()) != 0) {
            failure = describe_file_error(out.final_path, error_or_io(errno));
            break;
        }
    }
    if (!failure.empty()) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            const AtomicFile& out = *files[i];
            if (out.temp_path.empty()) {
                continue;
            }
            if (i < renamed) {
                if (!kept[i].empty()) {
                    ::rename(kept[i].c_str(), out.target_path.c_str());
                } else {
                    ::unlink(out.target_path.c_str()); // there was no file before
                }
            } else {
                ::unlink(out.temp_path.c_str());
                if (!kept[i].empty()) {
                    ::unlink(kept[i].c_str());
                }
            }
        }
        return failure;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!kept[i].empty()) {
            ::unlink(kept[i].c_str());
        }
        const std::string synced = sync_renamed_file(*files[i]);
        if (!synced.empty() && failure.empty()) {
            failure = synced;
        }
    }
    return failure;
}

void abandon_atomic_file(AtomicFile& out) {
    if (out.file != nullptr) {
        std::fclose(out.file);
        out.file = nullptr;
        if (!out.temp_path.empty()) {
            ::unlink(out.temp_path.c_str());
        }
    }
}

std::string replace_file(const std::string& path, const std::string& bytes, Durability durability) {
    AtomicFile out;
    const std::string failure = open_atomic_file(path, durability, out);
    if (!failure.empty()) {
        return failure;
    }
    atomic_write(out, bytes.data(), bytes.size());
    return commit_atomic_file(out);
}

} // namespace tessik
