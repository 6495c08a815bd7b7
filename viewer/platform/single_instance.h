// One viewer per user: an exclusive lock on a file named after the viewer's mutex name.
#pragma once

#include <string>

namespace tessik {

inline constexpr const char* kInstanceLockName = "tessikseisviewMutex";

// The lock file: in $XDG_RUNTIME_DIR when that is a usable directory, else in /tmp with the
// user id in the name so that users do not lock each other out.
std::string instance_lock_path();

enum class InstanceLock { acquired, held_elsewhere, unavailable };

// Takes the lock without blocking. The kernel releases it when the process ends, so a viewer
// that died leaves nothing behind. fd receives the open lock file (-1 unless acquired).
InstanceLock acquire_instance_lock(const std::string& path, int& fd);

// Releases and closes the lock taken by acquire_instance_lock.
void release_instance_lock(int& fd);

} // namespace tessik
