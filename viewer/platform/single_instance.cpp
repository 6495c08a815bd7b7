// One viewer per user: an exclusive flock on a lock file.
#include "viewer/platform/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessik {

namespace {

bool is_writable_dir(const char* path) {
    struct stat info {};
    // The null and empty tests come first because the variable may be unset. Creating a file in a
    // folder needs both write and search permission.
    return path != nullptr && path[0] != '\0' && stat(path, &info) == 0 && S_ISDIR(info.st_mode) &&
           access(path, W_OK | X_OK) == 0;
}

} // namespace

std::string instance_lock_path() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (is_writable_dir(runtime)) {
        return std::string(runtime) + "/" + kInstanceLockName + ".lock";
    }
    return std::string("/tmp/") + kInstanceLockName + "-" + std::to_string(getuid()) + ".lock";
}

InstanceLock acquire_instance_lock(const std::string& path, int& fd) {
    fd = -1;
    // Close-on-exec matters because the lock belongs to the open file: a program started with an
    // inherited descriptor would keep it held after the viewer ended. A symbolic link at the path
    // fails to open and gives unavailable.
    int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0) {
        return InstanceLock::unavailable;
    }
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since close may overwrite errno.
        int reason = errno;
        close(file);
        return reason == EWOULDBLOCK ? InstanceLock::held_elsewhere : InstanceLock::unavailable;
    }
    fd = file;
    return InstanceLock::acquired;
}

void release_instance_lock(int& fd) {
    if (fd < 0) {
        return;
    }
    flock(fd, LOCK_UN);
    close(fd);
    // Makes a second release do nothing.
    fd = -1;
}

} // namespace tessik
