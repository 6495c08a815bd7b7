// The progress reporter; every call takes the reporter's lock, so job threads may call it.
#include "batch/progress.h"

namespace tessik {

namespace {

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

void redraw(Progress& p) {
    if (!p.terminal || p.quiet) {
        return;
    }
    std::fprintf(p.out, "\r\033[K%s", progress_line(p, elapsed(p)).c_str());
    std::fflush(p.out);
}

} // namespace

std::string progress_line(const Progress& p, double elapsed_s) {
    std::string line = "[" + std::to_string(p.done) + "/" + std::to_string(p.total) + "]";
    if (p.failed > 0) {
        line += " " + std::to_string(p.failed) + " failed";
    }
    if (!p.running.empty()) {
        line += " running";
        int shown = 0;
        for (const auto& [number, stage] : p.running) {
            if (shown++ == 4) {
                line += " ...";
                break;
            }
            line += " " + std::to_string(number) + " (" + stage + ")";
        }
    }
    line += ", elapsed " + clock_text(elapsed_s);
    if (p.done > 0 && p.done < p.total) {
        line += ", left ~" + clock_text(elapsed_s / p.done * (p.total - p.done));
    }
    return line;
}

void progress_stage(Progress& p, int number, const std::string& stage) {
    std::lock_guard<std::mutex> lock(p.mutex);
    p.running[number] = stage;
    redraw(p);
}

void progress_finished(Progress& p, const IncrementRecord& r) {
    std::lock_guard<std::mutex> lock(p.mutex);
    p.running.erase(r.number);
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
        std::fprintf(p.out, "[%d/%d] increment %d done in %.1f s (%s)\n", p.done, p.total, r.number, r.times.total_s,
                     r.input.c_str());
        std::fflush(p.out);
    }
    redraw(p);
}

void progress_close(Progress& p) {
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.terminal && !p.quiet) {
        std::fprintf(p.out, "\r\033[K%s\n", progress_line(p, elapsed(p)).c_str());
        std::fflush(p.out);
    }
}

} // namespace tessik
