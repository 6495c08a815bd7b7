// The progress reporter; every call takes the reporter's lock, so job threads may call it.
#include "batch/progress.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdlib>

namespace tessik {

namespace {

// Rounds to the nearest second before splitting, so 59.6 gives "1:00" and not "0:60"; 3725 gives
// "1:02:05".
std::string clock_text(double s) {
    const long t = static_cast<long>(s + 0.5);
    char buf[32];
    if (t >= 3600) {
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
    } else {
        std::snprintf(buf, sizeof buf, "%ld:%02ld", t / 60, t % 60);
    }
    return buf;
}

double elapsed(const Progress& p) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - p.start).count();
}

// The caller holds p.mutex: the lock is not recursive, so it must not be taken again here. The
// line has no newline, hence the flush; "\r\033[K" returns to the first column and erases the old
// text.
void redraw(Progress& p) {
    if (!p.terminal || p.quiet) {
        return;
    }
    std::fprintf(p.out, "\r\033[K%s", progress_line(p, elapsed(p)).c_str());
    std::fflush(p.out);
}

} // namespace

std::string progress_line(const Progress& p, double elapsed_s) {
    std::string head = "[" + std::to_string(p.done) + "/" + std::to_string(p.total) + "]";
    if (p.failed > 0) {
        head += " " + std::to_string(p.failed) + " failed";
    }
    std::string tail = ", elapsed " + clock_text(elapsed_s);
    // The mean time per finished increment times those left: 3 of 12 done after 60 s gives 20 s
    // times 9, "left ~3:00". Testing done above zero also guards the division.
    if (p.done > 0 && p.done < p.total) {
        tail += ", left ~" + clock_text(elapsed_s / p.done * (p.total - p.done));
    }
    const std::size_t limit = p.width > 1 ? static_cast<std::size_t>(p.width - 1) : std::string::npos;
    // As many running increments as fit, at most four, the rest counted.
    std::string line;
    const int running = static_cast<int>(p.running.size());
    // Tries shorter texts in turn. With 6 running, four are named and "+2 more" follows, then
    // three and "+3 more", down to "running 6". The map is ordered, so the lowest numbers are
    // named. With none running the loop still makes one pass.
    for (int shown = std::min(running, 4); shown >= 0; --shown) {
        line = head;
        if (running > 0) {
            line += " running";
            int k = 0;
            for (const auto& [number, stage] : p.running) {
                if (k++ == shown) {
                    break;
                }
                line += " " + std::to_string(number) + " (" + stage + ")";
            }
            if (shown < running) {
                line += shown == 0 ? " " + std::to_string(running) : " +" + std::to_string(running - shown) + " more";
            }
        }
        line += tail;
        if (line.size() <= limit) {
            return line;
        }
    }
    return line.substr(0, limit);
}

int terminal_width(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    // Reached when fd is no terminal or reports no columns. atoi gives 0 for text that is no
    // number, and that falls through to 80.
    if (const char* columns = std::getenv("COLUMNS")) {
        const int value = std::atoi(columns);
        if (value > 0) {
            return value;
        }
    }
    return 80;
}

void progress_stage(Progress& p, int number, const std::string& stage) {
    std::lock_guard<std::mutex> lock(p.mutex);
    p.running[number] = stage;
    redraw(p);
}

void progress_finished(Progress& p, const IncrementRecord& r) {
    std::lock_guard<std::mutex> lock(p.mutex);
    p.running.erase(r.number);
    // done counts failed increments too, so the time estimate covers them and the count can still
    // reach total.
    ++p.done;
    const bool failed = r.status == IncrementStatus::failed;
    if (failed) {
        ++p.failed;
    }
    if (p.terminal && !p.quiet) {
        std::fprintf(p.out, "\r\033[K");
    }
    if (failed) {
        std::fprintf(p.err, "increment %d (%s): failed: %s\n", r.number, r.input.c_str(), r.message.c_str());
        std::fflush(p.err);
    } else if (!p.terminal && !p.quiet) {
        std::fprintf(p.out, "[%d/%d] increment %d done in %.1f s (%s)%s%s\n", p.done, p.total, r.number,
                     r.times.total_s, r.input.c_str(), r.message.empty() ? "" : "; ", r.message.c_str());
        std::fflush(p.out);
    }
    redraw(p);
}

void progress_close(Progress& p) {
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.terminal && !p.quiet) {
        // The newline leaves the final counts on the screen and puts later output on a line of its
        // own.
        std::fprintf(p.out, "\r\033[K%s\n", progress_line(p, elapsed(p)).c_str());
        std::fflush(p.out);
    }
}

} // namespace tessik
