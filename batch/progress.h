// Progress of a batch run: on a terminal one line that is redrawn, otherwise one line per finished
// increment. Failures always get a line of their own on the error stream.
#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "batch/stages.h"

namespace tessik {

struct Progress {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool terminal = false; // redraw one line instead of writing a line per increment
    bool quiet = false;    // nothing but failures
    int width = 0;         // columns of the terminal: the redrawn line stays shorter (0: no limit)
    int total = 0;         // increments to process in this run
    int done = 0;
    int failed = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::map<int, std::string> running; // increment number -> current part
    std::mutex mutex;
};

// An increment has started a part ("export", "gridding", ...).
void progress_stage(Progress& p, int number, const std::string& stage);

// An increment has finished (done or failed).
void progress_finished(Progress& p, const IncrementRecord& record);

// Ends the updating line.
void progress_close(Progress& p);

// "[done/total] ..., elapsed m:ss, left ~m:ss": the text of the updating line, shorter than p.width
// (fewer running increments named, then cut), so that a redraw never wraps.
std::string progress_line(const Progress& p, double elapsed_s);

// The columns of the terminal on fd: its window size, else $COLUMNS, else 80.
int terminal_width(int fd);

} // namespace tessik
