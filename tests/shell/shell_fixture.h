// A viewer in a temporary working directory: parameter file, two small example models and the
// recording platform.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "exchange/seismic_parameters.h"
#include "tests/shell/recording_platform.h"
#include "tests/support/temp_dir.h"
#include "viewer/shell/pipeline.h"
#include "viewer/shell/viewer_app.h"

// 16 discs across 1500 m in three layers, plus a box wall that is never exported.
using namespace tessik;

inline std::string small_model_text(double shift = 0.0) {
    std::string s = "17\n";
    for (int i = 0; i < 16; ++i) {
        const double x = i * 100.0 + shift;
        const double y = (i % 3) * 50.0;
        s += std::to_string(x) + " " + std::to_string(y) + " 20.0 " + std::to_string(1 + i % 3) + "\n";
    }
    s += "-50.0 0.0 20.0 -15\n";
    return s;
}

class ShellTest : public testing::Test {
protected:
    TempWorkDir dir;
    RecordingPlatform platform;
    ViewerApp app;

    void SetUp() override {
        dir.write("seismicprocessing/.keep", "");
        ASSERT_EQ(write_seismic_parameters(SeismicParameters{}), "");
        dir.write("seismicprocessing/modelresults263.txt", small_model_text());
        dir.write("seismicprocessing/modelresults65.txt", small_model_text(30.0));
        // The PSF imaging stage after the migration: a 3 x 4 image and a 3 x 5 PSF, as the real one.
        write_stage("psfimage",
                    "cd seismicprocessing || exit 9\n"
                    "printf '3 4\\n' > psf_image_dim.txt; head -c 48 /dev/zero > psf_image.bin\n"
                    "printf '3 5\\n' > psf_dim.txt; head -c 60 /dev/zero > psf.bin\n"
                    "echo 'PSF imaging running (pocketfft double precision / OpenMP, max threads = 1)...'\n"
                    "echo 'Tuning thickness v sqrt(6) / (4 pi f0 cos(incidence)): 21.1 m'\n"
                    "echo 'PSF imaging complete in 0.1 s.'\n");
    }

    // Start-up as the window layer runs it.
    void start() {
        ASSERT_TRUE(load_startup_parameters(app));
        init_main_window(app, platform);
        load_startup_model(app, platform);
        app.view.plot_left = 140;
        app.view.plot_top = 60;
        app.view.plot_width = 1000;
        app.view.plot_height = 500;
        platform.calls.clear();
        platform.messages.clear();
    }

    // A stage program of the working directory: a small script run from its argument vector.
    void write_stage(const std::string& name, const std::string& body) {
        dir.write(name, "#!/bin/sh\n" + body);
        chmod(dir.file(name).c_str(), 0755);
    }

    int count_calls(const std::string& prefix) const {
        return static_cast<int>(std::count_if(platform.calls.begin(), platform.calls.end(), [&](const std::string& c) {
            return c.compare(0, prefix.size(), prefix) == 0;
        }));
    }
};
