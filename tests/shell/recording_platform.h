// A Platform for tests: records every call, answers from a script, runs child processes for real
// (fork and exec, no shell) and keeps a fake millisecond clock that sleeping advances.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "viewer/core/platform.h"

using namespace tessik;

// Plays the part of the window behind the viewer's Platform interface, so shell code can be driven
// and inspected without a display. Overrides that act on the window append a text line to calls
// and often keep the value in a field as well, while questions to the user are answered from
// fields a test sets beforehand. Processes are real: start_process launches a child and
// poll_process reaps it. The count children_running links both to sleep_ms, which gives a live
// child some real time. Queries such as tick_ms, poll_process and the visibility checks leave no
// line in calls.
struct RecordedMessage {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::none;
};

// Tests compare the recorded lines by prefix and order, so their wording and argument order are a
// contract: respelling "invalidate 1" breaks expectations in the command tests. Nothing here
// resets itself; a test clears calls or messages when it wants a clean start.
struct RecordingPlatform : Platform {
    // What happened, one line per call ("invalidate 1", "title ...", "progress 10 Phase 1...").
    std::vector<std::string> calls;
    std::vector<RecordedMessage> messages;
    std::vector<std::string> progress_texts;
    std::vector<std::vector<std::string>> started; // argv of every started process
    std::string title;
    std::string status[4];
    int pumps = 0;
    // Counts whole-window and plot-only invalidations together; calls tells them apart.
    int invalidations = 0;
    bool workflow_enabled = true;
    bool progress_shown = false;
    bool closed = false;
    int checked_radio[3] = {0, 0, 0}; // display, example, other groups: last id
    // Keeps the full history, so a test can see an item ticked and cleared again, not just its
    // last state.
    std::vector<std::pair<int, bool>> checks;

    // Scripted answers.
    std::optional<std::string> open_answer;
    // An answer left empty means that the user cancelled the dialog.
    std::optional<std::string> save_answer;
    std::optional<FigureFileChoice> figure_answer;  // the figure save dialog's answer
    std::vector<FigureFileChoice> figure_proposals; // what each figure save dialog offered
    bool yes_no_answer = true;
    std::function<bool(DialogId, DialogLogic&)> dialog_script; // runs a dialog; default: cancel
    std::function<void()> on_pump;                             // called at each pump_events
    // Existing and shown are separate states: well_log_visible needs both, so a strip can exist
    // while hidden.
    bool well_log_present = false;
    bool well_log_shown = false;
    std::string well_log_title_text;
    int well_log_width = 0, well_log_height = 0;
    bool layer_window_visible = false;
    bool snapshot_ok = true;
    int snapshot_width = 4, snapshot_height = 3;

    std::uint64_t clock_ms = 0;
    std::uint64_t child_wait_ms = 0; // of clock_ms, slept while a child was running

    void invalidate(bool erase) override {
        ++invalidations;
        calls.push_back(std::string("invalidate ") + (erase ? "1" : "0"));
    }
    void invalidate_plot(int left, int top, int width, int height, bool erase) override {
        ++invalidations;
        calls.push_back("invalidate_plot " + std::to_string(left) + " " + std::to_string(top) + " " +
                        std::to_string(width) + " " + std::to_string(height) + " " + (erase ? "1" : "0"));
    }
    void update_window() override { calls.push_back("update"); }
    void bring_to_front() override { calls.push_back("front"); }
    void set_title(const std::string& t) override {
        title = t;
        calls.push_back("title " + t);
    }
    void set_status_text(int part, const std::string& text) override {
        // A part outside 0 to 3 has no slot in status and must not be stored, but the call is
        // still recorded.
        if (part >= 0 && part < 4) {
            status[part] = text;
        }
        calls.push_back("status " + std::to_string(part) + " " + text);
    }
    void set_wait_cursor(bool wait) override { calls.push_back(std::string("wait_cursor ") + (wait ? "1" : "0")); }
    void set_focus() override { calls.push_back("focus"); }
    void capture_pointer(bool capture) override { calls.push_back(std::string("capture ") + (capture ? "1" : "0")); }
    void close_main_window() override {
        closed = true;
        calls.push_back("close");
    }
    void check_menu_item(int command, bool checked) override {
        checks.emplace_back(command, checked);
        calls.push_back("check " + std::to_string(command) + " " + (checked ? "1" : "0"));
    }
    void radio_check_menu_item(int first, int last, int checked) override {
        // The first id of the group picks the slot: a call for 32955 to 32959 with 32957 checked
        // stores 32957 in slot 0. Groups other than those starting at 32955 and 32973 share slot
        // 2, where the latest call wins.
        checked_radio[first == 32955 ? 0 : first == 32973 ? 1 : 2] = checked;
        calls.push_back("radio " + std::to_string(first) + "-" + std::to_string(last) + " " + std::to_string(checked));
    }
    void enable_workflow_menu(bool enabled) override {
        workflow_enabled = enabled;
        calls.push_back(std::string("workflow ") + (enabled ? "1" : "0"));
    }
    void show_progress(const std::string& text, int percent) override {
        progress_shown = true;
        progress_texts.push_back(text);
        calls.push_back("progress " + std::to_string(percent) + " " + text);
    }
    void hide_progress() override {
        progress_shown = false;
        calls.push_back("hide_progress");
    }
    void message_box(const std::string& text, const std::string& caption, MessageIcon icon) override {
        messages.push_back({text, caption, icon});
        calls.push_back("message " + caption + ": " + text);
    }
    bool ask_yes_no(const std::string& text, const std::string& caption) override {
        calls.push_back("ask " + caption + ": " + text);
        return yes_no_answer;
    }
    std::optional<std::string> open_file_dialog(const std::string& t, const std::vector<FileFilter>& filters) override {
        // Only the first filter's pattern goes into the line.
        calls.push_back("open_dialog " + t + " " + (filters.empty() ? "" : filters[0].pattern));
        return open_answer;
    }
    std::optional<std::string> save_file_dialog(const std::string& t, const std::vector<FileFilter>&,
                                                const std::string& dir, const std::string& name,
                                                const std::string& ext) override {
        calls.push_back("save_dialog " + t + " " + dir + " " + name + " " + ext);
        return save_answer;
    }
    std::string open_document_error; // "" opens, else the reason returned
    std::string open_document(const std::string& path) override {
        calls.push_back("open_document " + path);
        return open_document_error;
    }
    // The model open dialog: each call takes the first of model_answers (none left: cancel); with no
    // answers given, open_answer with the proposed choices.
    std::vector<ModelFileChoice> model_answers;
    std::vector<ModelFileChoice> model_proposals; // what each model open dialog offered
    // An empty model_answers can itself be a script, one that cancels at once, so a separate flag
    // tells it from no script.
    bool model_answers_given = false;
    std::optional<ModelFileChoice> open_model_dialog(const std::string& t, const std::vector<FileFilter>& filters,
                                                     const ModelFileChoice& proposed) override {
        model_proposals.push_back(proposed);
        if (!model_answers_given) {
            // The qualified name runs the base class version; an unqualified call would come back
            // to this override without end.
            return Platform::open_model_dialog(t, filters, proposed);
        }
        calls.push_back("open_model_dialog " + t);
        if (model_answers.empty()) {
            return std::nullopt;
        }
        // Copied before the erase, which shifts the later answers down and would leave a reference
        // showing the next one.
        ModelFileChoice answer = model_answers.front();
        model_answers.erase(model_answers.begin());
        return answer;
    }
    std::optional<FigureFileChoice> save_figure_dialog(const std::string& t, const std::vector<FileFilter>& filters,
                                                       const FigureFileChoice& proposed) override {
        figure_proposals.push_back(proposed);
        // Each pattern gets a leading blank, so they follow the proposed path directly: "*.a" and
        // "*.b" add " *.a *.b".
        std::string patterns;
        for (const FileFilter& f : filters) {
            patterns += " " + f.pattern;
        }
        calls.push_back("save_figure_dialog " + t + " " + proposed.path + patterns);
        return figure_answer;
    }
    bool run_dialog(DialogId id, DialogLogic& logic) override {
        calls.push_back("dialog " + std::to_string(static_cast<int>(id)));
        if (dialog_script) {
            return dialog_script(id, logic);
        }
        // With no script the dialog is filled and then cancelled, so code that fills its fields
        // still runs.
        logic.fill();
        logic.cancel();
        return false;
    }

    std::string check_executable(const std::string& path) override {
        return access(path.c_str(), X_OK) == 0 ? std::string() : std::strerror(errno);
    }
    // Learns through a pipe whether the program really started. Both pipe ends close on exec, so a
    // successful execvp gives the parent end of file, while a failed chdir, open or execvp sends
    // errno as one int. The call blocks until either happens, so started and error are settled on
    // return. argv must hold at least the program name.
    ChildProcess start_process(const std::vector<std::string>& argv, const std::string& cwd,
                               const std::string& log_path) override {
        started.push_back(argv);
        calls.push_back("start " + argv.front());
        ChildProcess child;
        int pipe_fds[2];
        // Without O_CLOEXEC the started program would inherit the write end, and the parent's read
        // would wait for as long as the program ran.
        if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
            child.error = std::strerror(errno);
            return child;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            child.error = std::strerror(errno);
            close(pipe_fds[0]);
            close(pipe_fds[1]);
            return child;
        }
        // The child never leaves this block: it becomes the program or ends in _exit. The first
        // error is kept in err and skips the remaining steps.
        if (pid == 0) {
            close(pipe_fds[0]);
            int err = 0;
            if (chdir(cwd.c_str()) != 0) {
                err = errno;
            }
            // Opened after chdir, so a relative log path is taken from cwd. An existing log is
            // emptied.
            const int log = err ? -1 : open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (!err && log < 0) {
                err = errno;
            }
            if (!err) {
                // Both streams share one file offset through the duplicated descriptor, so errors
                // and normal output follow each other in the log instead of overwriting.
                dup2(log, 1);
                dup2(log, 2);
                std::vector<char*> args;
                for (const std::string& a : argv) {
                    args.push_back(const_cast<char*>(a.c_str()));
                }
                args.push_back(nullptr);
                // Comes back only on failure. A name without a slash is looked up in PATH; a
                // relative one with a slash is resolved from cwd.
                execvp(args[0], args.data());
                err = errno;
            }
            (void)!write(pipe_fds[1], &err, sizeof err);
            // _exit skips exit handlers and stdio flushing, so test output buffered before the
            // fork is not written twice.
            _exit(127);
        }
        // The parent has to drop its own write end first, or the read below would never see end of
        // file.
        close(pipe_fds[1]);
        int err = 0;
        const ssize_t got = read(pipe_fds[0], &err, sizeof err);
        close(pipe_fds[0]);
        // A whole int means the program never ran. The child is reaped here, so it needs no
        // polling and is not counted as running.
        if (got == static_cast<ssize_t>(sizeof err)) {
            waitpid(pid, nullptr, 0);
            child.error = argv.front() + ": " + std::strerror(err);
            return child;
        }
        child.id = pid;
        child.started = true;
        ++children_running;
        return child;
    }
    // Does not block: waitpid returns 0 while the child runs, and the status goes back untouched.
    // The poll that finds the child ended also reaps it and lowers the count, so a finished child
    // must not be polled again.
    ChildStatus poll_process(const ChildProcess& child) override {
        ChildStatus s;
        int wstatus = 0;
        const pid_t r = waitpid(static_cast<pid_t>(child.id), &wstatus, WNOHANG);
        if (r == 0) {
            return s;
        }
        --children_running;
        if (r < 0) {
            s.state = ChildState::failed;
        } else if (WIFEXITED(wstatus)) {
            s.state = ChildState::exited;
            s.exit_code = WEXITSTATUS(wstatus);
        } else {
            // Ended by a signal, for instance the SIGTERM from terminate_process, so there is no
            // exit code to report.
            s.state = ChildState::failed;
        }
        return s;
    }
    // Only requests the end. The child stays counted until poll_process has reaped it.
    void terminate_process(const ChildProcess& child) override {
        calls.push_back("terminate");
        kill(static_cast<pid_t>(child.id), SIGTERM);
    }
    // The count rises before the hook runs, so on_pump can read pumps as the number of the current
    // call and act at, say, the third one.
    void pump_events() override {
        ++pumps;
        if (on_pump) {
            on_pump();
        }
    }
    // Takes a non-negative time. Sleeping 50 ms with a child running adds 50 to clock_ms and
    // child_wait_ms but costs only about 1 ms of real time, enough to let the child proceed. With
    // no child it costs none, so long waits pass at once.
    void sleep_ms(int ms) override {
        clock_ms += static_cast<std::uint64_t>(ms);
        if (children_running > 0) {
            child_wait_ms += static_cast<std::uint64_t>(ms);
            usleep(1000);
        }
    }
    std::uint64_t tick_ms() override { return clock_ms; }

    bool well_log_exists() override { return well_log_present; }
    bool well_log_visible() override { return well_log_present && well_log_shown; }
    // Marks the strip as existing and shown. The size goes only into the recorded line;
    // well_log_width and well_log_height follow well_log_resize.
    void well_log_show(const std::string& t, int x, int y, int width, int height) override {
        well_log_present = true;
        well_log_shown = true;
        well_log_title_text = t;
        calls.push_back("well_log_show " + t + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                        std::to_string(width) + " " + std::to_string(height));
    }
    void well_log_set_title(const std::string& t) override {
        well_log_title_text = t;
        calls.push_back("well_log_title " + t);
    }
    void well_log_resize(int width, int height) override {
        well_log_width = width;
        well_log_height = height;
        calls.push_back("well_log_resize " + std::to_string(width) + " " + std::to_string(height));
    }
    void well_log_invalidate() override { calls.push_back("well_log_invalidate"); }
    bool layer_table_visible() override { return layer_window_visible; }
    void layer_table_show(bool visible) override {
        layer_window_visible = visible;
        calls.push_back(std::string("layer_table ") + (visible ? "1" : "0"));
    }
    // Fills the image with one colour, 12 pixels at the default 4 by 3. When snapshot_ok is false
    // the caller's arguments stay as they were.
    bool snapshot_client(std::vector<std::uint32_t>& pixels, int& width, int& height) override {
        calls.push_back("snapshot");
        if (!snapshot_ok) {
            return false;
        }
        width = snapshot_width;
        height = snapshot_height;
        pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0x00112233u);
        return true;
    }

    // Did any recorded call start with prefix?
    bool called(const std::string& prefix) const {
        // A recorded line shorter than prefix does not match. Include the last argument where it
        // matters: "check 32962" matches both the ticking and the clearing.
        for (const std::string& c : calls) {
            if (c.compare(0, prefix.size(), prefix) == 0) {
                return true;
            }
        }
        return false;
    }

    int children_running = 0;
};
