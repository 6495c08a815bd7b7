// Helpers of the file-format tests: private temporary directories, whole-file reads and writes, a
// working-directory switch, a locale with a decimal comma, binary grid bytes and program runs.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

inline std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_text_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline bool file_exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Makes dir the working directory for the life of the object.
struct ScopedWorkingDirectory {
    std::string previous;
    explicit ScopedWorkingDirectory(const std::string& dir) {
        char buffer[4096];
        previous = ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : ".";
        EXPECT_EQ(::chdir(dir.c_str()), 0) << dir;
    }
    ~ScopedWorkingDirectory() {
        if (::chdir(previous.c_str()) != 0) {
            ADD_FAILURE() << "could not return to " << previous;
        }
    }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;
};

// Makes a locale with "," as the decimal point the process locale for its lifetime. Uses an installed
// German, French or Dutch locale, else compiles one from the system's locale sources into a temporary
// directory. active() is false when neither works; the previous locale and LOCPATH come back at the end.
struct CommaLocale {
    TempDir compiled;
    std::string previous;
    bool had_locpath = false;
    std::string previous_locpath;
    bool ok = false;

    CommaLocale() {
        previous = std::setlocale(LC_ALL, nullptr);
        if (const char* locpath = std::getenv("LOCPATH")) {
            had_locpath = true;
            previous_locpath = locpath;
        }
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
            if (activate(name)) {
                return;
            }
        }
        const std::string target = compiled.file("de_DE.UTF-8");
        const std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0 && ::setenv("LOCPATH", compiled.path.c_str(), 1) == 0) {
            activate("de_DE.UTF-8");
        }
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, previous.c_str());
        if (had_locpath) {
            ::setenv("LOCPATH", previous_locpath.c_str(), 1);
        } else {
            ::unsetenv("LOCPATH");
        }
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool activate(const char* name) {
        if (std::setlocale(LC_ALL, name) == nullptr) {
            return false;
        }
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        ok = std::string(text) == "1,5";
        return ok;
    }
    bool active() const { return ok; }
};

// Names parameterised cases after the name field of their case record.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param_info) const {
        return param_info.param.name;
    }
};

// The little-endian 32-bit floats of a binary grid's bytes.
inline std::vector<float> little_endian_floats(const std::string& bytes) {
    std::vector<float> values(bytes.size() / 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + 4 * i);
        const std::uint32_t bits = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                                   (std::uint32_t(b[3]) << 24);
        std::memcpy(&values[i], &bits, 4);
    }
    return values;
}

// The numbers of a text matrix, one vector per line that holds any.
inline std::vector<std::vector<double>> read_text_matrix(const std::string& path) {
    std::vector<std::vector<double>> rows;
    std::istringstream lines(read_whole_file(path));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<double> row;
        double v = 0.0;
        while (words >> v) {
            row.push_back(v);
        }
        if (!row.empty()) {
            rows.push_back(row);
        }
    }
    return rows;
}

// What a program or driver run gives: its exit code and what it wrote on its two streams.
struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs a program's in-process entry, entry(root, out, err), and gathers its exit code and streams.
template <typename Entry>
RunResult run_entry(const Entry& entry, const std::string& root) {
    std::ostringstream out;
    std::ostringstream err;
    RunResult r;
    r.code = entry(root, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Runs program without arguments in dir, its standard output into dir/out_name and its standard
// error into dir/err_name (the same name gathers both). Returns the exit code, or -1 when the
// program could not be started or did not exit normally.
inline int run_program_in(const std::string& program, const std::string& dir, const std::string& out_name,
                          const std::string& err_name) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) {
            ::_exit(126);
        }
        const int out = ::open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = err_name == out_name ? out : ::open(err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) {
            ::_exit(126);
        }
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}
