// A temporary working directory for a test: created empty, entered, and removed afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

struct TempWorkDir {
    std::string path;
    std::string previous;

    explicit TempWorkDir(bool enter = true) {
        char pattern[] = "/tmp/tessik_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) throw std::runtime_error("cannot create a temporary directory under /tmp");
        path = made;
        previous = std::filesystem::current_path().string();
        if (enter) std::filesystem::current_path(path);
    }
    ~TempWorkDir() {
        std::error_code ec;
        std::filesystem::current_path(previous, ec);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        for (auto& entry : std::filesystem::recursive_directory_iterator(path, ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& relative) const { return path + "/" + relative; }
    void write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(file(relative)).parent_path());
        std::ofstream(file(relative), std::ios::binary) << bytes;
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(file(relative), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};
