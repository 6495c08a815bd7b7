// The output directory's lock: an exclusive fcntl record lock over the whole of OUT/.lock.
#include "batch/run_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessik {

namespace {

std::string holder_text() {
    char host[256] = {0};
    if (gethostname(host, sizeof host - 1) != 0) {
        std::strcpy(host, "unknown");
    }
    return "tessikbatch on host " + std::string(host) + ", process " + std::to_string(getpid()) + "\n";
}

// What the lock file says about its holder, on one line; "" when it says nothing.
std::string read_holder(int fd) {
    char buffer[512];
    const ssize_t got = pread(fd, buffer, sizeof buffer - 1, 0);
    if (got <= 0) {
        return "";
    }
    std::string text(buffer, static_cast<std::size_t>(got));
    const std::size_t end = text.find('\n');
    return text.substr(0, end);
}

} // namespace

std::string run_lock_path(const std::string& out_dir) { return out_dir + "/.lock"; }

std::string lock_output_dir(const std::string& out_dir, RunLock& lock) {
    const std::string path = run_lock_path(out_dir);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return path + ": cannot be opened: " + std::strerror(errno);
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;
    if (fcntl(fd, F_SETLK, &whole) != 0) {
        const int error = errno;
        std::string message;
        if (error == EACCES || error == EAGAIN) {
            const std::string holder = read_holder(fd);
            message = out_dir + " is in use by another run (" + (holder.empty() ? "it is starting" : holder) +
                      "); wait for it to finish or give another --out";
        } else {
            message = path + ": cannot be locked: " + std::strerror(error);
        }
        close(fd);
        return message;
    }
    const std::string holder = holder_text();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, holder.data(), holder.size(), 0) != static_cast<ssize_t>(holder.size())) {
        const int error = errno;
        close(fd);
        return path + ": cannot be written: " + std::strerror(error);
    }
    lock.fd = fd;
    return "";
}

void unlock_output_dir(RunLock& lock) {
    if (lock.fd < 0) {
        return;
    }
    // Closing the file releases the lock.
    if (ftruncate(lock.fd, 0) != 0) {
        // The holder's line stays; the lock is released all the same.
    }
    close(lock.fd);
    lock.fd = -1;
}

} // namespace tessik
