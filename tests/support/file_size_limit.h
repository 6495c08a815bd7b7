// While alive, files of this process cannot grow beyond limit bytes: a write past it fails with
// EFBIG (SIGXFSZ ignored), the same path through the writers as a full disk.
#pragma once

#include <signal.h>
#include <sys/resource.h>

struct FileSizeLimit {
    rlimit previous{};
    void (*previous_handler)(int) = nullptr;
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &previous);
        previous_handler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = previous;
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        ::signal(SIGXFSZ, previous_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
