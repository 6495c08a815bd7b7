// Test helpers: a private temporary directory, whole-file reads and a comma-decimal locale.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <locale.h>

// A fresh directory under the system's temporary directory, removed with its contents at the end.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessik-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a temporary directory";
        }
        path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return (path / name).string(); }
};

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

// Makes a locale with "," as the decimal point the process locale for its lifetime. Uses an installed
// German locale, else compiles one from the system's locale sources into a temporary directory.
// active() is false when neither works.
struct CommaLocale {
    TempDir compiled;
    std::string previous;
    bool ok = false;

    CommaLocale() {
        previous = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
            if (activate(name)) {
                return;
            }
        }
        const std::string target = compiled.file("de_DE.UTF-8");
        const std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            setenv("LOCPATH", compiled.path.c_str(), 1);
            activate("de_DE.UTF-8");
        }
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, previous.c_str());
        unsetenv("LOCPATH");
    }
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
