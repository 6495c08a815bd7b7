// One run per output directory: a lock on OUT/.lock, held from before the first increment until
// the manifest is written. fcntl locks work on local disks and on NFS (through its lock service),
// and the system drops them when the holder ends, also by kill -9, so a stale file never blocks.
#pragma once

#include <string>

namespace tessik {

// The open lock file of a run; fd -1 when no lock is held.
struct RunLock {
    int fd = -1;
};

// Takes the lock on out_dir/.lock and writes the holder (host and process id) into it. Returns ""
// or a message for the user: the holder of the lock when another run has it, else the reason.
std::string lock_output_dir(const std::string& out_dir, RunLock& lock);

// Empties the lock file and releases the lock.
void unlock_output_dir(RunLock& lock);

// "<out_dir>/.lock"
std::string run_lock_path(const std::string& out_dir);

} // namespace tessik
