// Replacing a file whole: write under a temporary name beside it, check, then rename over it.
//
// Errors, as everywhere in exchange/: "" on success, else "<path>: <reason>", nothing printed.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tessik {

// "<path>: <the system's text for errno_value>".
std::string describe_file_error(const std::string& path, int errno_value);

// How far a replacement is made durable before it takes the final name.
enum class Durability {
    renamed, // flushed and closed, then renamed (a run's outputs)
    synced,  // also written to the disk (fsync of the file and its folder), for files a user saves
};

// A replacement under way: the stream writes the temporary file, the final file is untouched
// until commit_atomic_file renames the temporary one over it.
struct AtomicFile {
    std::FILE* file = nullptr; // open on temp_path while the replacement is under way
    std::string final_path;    // the file that is replaced
    std::string temp_path;     // ".<name>.tmp-XXXXXX" in the same folder; "" when written in place
    std::string target_path;   // what the rename replaces: final_path, or the file a link names
    Durability durability = Durability::renamed;
    int write_errno = 0; // first failure of a write through atomic_write (0: none)
};

// Creates a fresh temporary file beside path (same folder, so the rename stays on one file system)
// with the permissions a new file of path would get. A symbolic link keeps pointing at the file it
// names, which is the one replaced. A path that is a device or a pipe is written in place (it holds
// nothing to keep); a folder is refused. Returns "" or "<path>: <reason>".
[[nodiscard]] std::string open_atomic_file(const std::string& path, Durability durability, AtomicFile& out);

// Writes size bytes to the temporary file; a failure is kept for commit_atomic_file to report.
void atomic_write(AtomicFile& out, const void* bytes, std::size_t size);

// Flushes and closes the temporary file (with fsync for Durability::synced) and renames it over
// the final path. Any failure, also a recorded write failure or error_errno != 0, removes the
// temporary file and leaves the final file as it was. Returns "" or "<final path>: <reason>".
[[nodiscard]] std::string commit_atomic_file(AtomicFile& out, int error_errno = 0);

// Replaces several files together: every temporary file is flushed and closed first (a full disk
// shows there), and only when all of them are whole are they renamed into place, in order. A
// rename that fails puts back the files renamed before it, so the final files are either all new
// or all as they were. Returns "" or "<final path>: <reason>" of the first failure.
std::string commit_atomic_files(const std::vector<AtomicFile*>& files);

// Closes and removes the temporary file; the final file stays as it was.
void abandon_atomic_file(AtomicFile& out);

// The whole replacement of path by bytes. Returns "" or "<path>: <reason>".
[[nodiscard]] std::string replace_file(const std::string& path, const std::string& bytes,
                                       Durability durability = Durability::renamed);

} // namespace tessik
