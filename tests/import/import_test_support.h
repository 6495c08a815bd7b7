// Helpers of the import tests: a private temporary directory, whole-file reads and the fixtures.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

inline std::string import_fixture(const std::string& name) {
    return std::string(TESSIK_IMPORT_DATA_DIR) + "/" + name;
}

inline std::string read_text_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void write_text_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline bool file_exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// A fresh directory under the system's temporary directory, removed with its contents at the end.
struct TempDir {
    std::string path;
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/tessik_import_XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed for " << pattern;
        }
        path = pattern;
    }
    ~TempDir() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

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
