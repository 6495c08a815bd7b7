// The one temporary directory of the tests: a fresh, private directory under the system's
// temporary folder ($TMPDIR or /tmp), removed with its contents (even read-only ones) at the end.
//   TempDir dir;                       // not entered: name files with dir.file("a/b.txt")
//   TempWorkDir work;                  // entered: the current directory until it goes away
//   dir.write("seismicprocessing/x.txt", "text");   dir.read("seismicprocessing/x.txt");
//   ProcessingDir work;                // not entered, with seismicprocessing/ in it:
//   work.file("stack.bin")             // "<work.dir.path>/seismicprocessing/stack.bin"
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

struct TempWorkDir {
    std::string path;     // the directory, without a trailing "/"
    std::string previous; // the current directory before, restored at the end

    explicit TempWorkDir(bool enter = true) {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec || base.empty()) {
            base = "/tmp";
        }
        std::string pattern = (base / "tessik_test_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary directory under " + base.string());
        }
        path = pattern;
        previous = std::filesystem::current_path().string();
        if (enter) {
            std::filesystem::current_path(path);
        }
    }
    ~TempWorkDir() {
        std::error_code ec;
        std::filesystem::current_path(previous, ec);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        for (auto& entry : std::filesystem::recursive_directory_iterator(path, ec)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ec);
        }
        std::filesystem::remove_all(path, ec);
    }
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    // "<path>/<relative>".
    std::string file(const std::string& relative) const { return path + "/" + relative; }
    // Writes bytes to a file below the directory, creating its folders.
    void write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(file(relative)).parent_path());
        std::ofstream(file(relative), std::ios::binary) << bytes;
    }
    // The bytes of a file below the directory ("" when it is missing).
    std::string read(const std::string& relative) const {
        std::ifstream in(file(relative), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

// A fresh directory that the test does not enter.
struct TempDir : TempWorkDir {
    TempDir() : TempWorkDir(false) {}
};

// A processing program's working directory: a fresh directory, not entered, with seismicprocessing/
// in it; file(name) names a file of seismicprocessing/.
struct ProcessingDir {
    TempDir dir;
    ProcessingDir() { std::filesystem::create_directory(dir.file("seismicprocessing")); }
    std::string file(const std::string& name) const { return dir.file("seismicprocessing/" + name); }
};
