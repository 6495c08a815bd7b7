// Median filter, reflectivity, wavelet, trace convolution, edge taper, normalisation and crops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "depthmig/conditioning.h"
#include "test_support.h"

using namespace tessik;

namespace {

// rows x cols grid with value top in rows above boundary and bottom from it on.
Grid<double> two_layers(uint32_t rows, uint32_t cols, uint32_t boundary, double top, double bottom) {
    Grid<double> g(rows, cols, top);
    for (std::size_t r = boundary; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) {
            g.values[r * cols + c] = bottom;
        }
    }
    return g;
}

} // namespace

TEST(DepthmigConditioning, TwoLayersReflectOnlyAtTheirBoundary) {
    const Grid<double> imp = two_layers(8, 5, 3, 4e6, 6e6);
    const Grid<double> filtered = median_filter_3x3(imp);
    EXPECT_EQ(filtered.values, imp.values);
    const Grid<double> r = migration_reflectivity(filtered);
    for (std::size_t i = 0; i < r.rows; ++i) {
        for (std::size_t j = 0; j < r.cols; ++j) {
            const double expected = i == 2 ? (6e6 - 4e6) / (6e6 + 4e6 + 1e-10) : 0.0;
            EXPECT_DOUBLE_EQ(r.values[i * r.cols + j], expected) << i << "," << j;
        }
    }
}

TEST(DepthmigConditioning, MedianRemovesThinLayersAndSpikes) {
    Grid<double> thin(7, 6, 5e6);
    for (std::size_t c = 0; c < 6; ++c) {
        thin.values[3 * 6 + c] = 9e6; // one row thick
    }
    Grid<double> spike(5, 5, 5e6);
    spike.values[2 * 5 + 2] = 1e9;
    for (const Grid<double>* g : {&thin, &spike}) {
        const Grid<double> r = migration_reflectivity(median_filter_3x3(*g));
        for (double v : r.values) {
            EXPECT_EQ(v, 0.0);
        }
    }
}

TEST(DepthmigConditioning, MedianAtEdgesTakesTheUpperMiddleValue) {
    // Corner (0,0) sees 1 2 4 5: index 2 of the sorted four is 4. Edge (0,1) sees 1 2 3 4 5 6:
    // index 3 is 4. Corner (2,2) sees 5 6 8 9: 8.
    const Grid<double> g = make_grid({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    const Grid<double> m = median_filter_3x3(g);
    EXPECT_EQ(m.values[0], 4.0);
    EXPECT_EQ(m.values[1], 4.0);
    EXPECT_EQ(m.values[4], 5.0);
    EXPECT_EQ(m.values[8], 8.0);
}

TEST(DepthmigConditioning, ZeroImpedanceAndSingleRowGiveZeroReflectivity) {
    EXPECT_EQ(migration_reflectivity(Grid<double>(3, 2, 0.0)).values, std::vector<double>(6, 0.0));
    EXPECT_EQ(migration_reflectivity(make_grid({{1, 5, 9}})).values, std::vector<double>(3, 0.0));
}

TEST(DepthmigConditioning, WaveletLengthFollowsTheAccumulatedTime) {
    const struct {
        double dt;
        std::size_t length;
    } cases[] = {{0.004, 25}, {0.002, 50}, {0.001, 100}, {0.008, 13}};
    for (const auto& c : cases) {
        EXPECT_EQ(stack_wavelet(20.0, c.dt).size(), c.length) << c.dt;
    }
    // Samples at -0.05 + 0.004 k: the two largest at +-0.002 s, (1 - 2a^2) e^(-a^2) with a = pi 20 0.002.
    const std::vector<double> w = stack_wavelet(20.0, 0.004);
    const double a = 3.14159265358979 * 20.0 * 0.002;
    EXPECT_NEAR(w[12], (1 - 2 * a * a) * std::exp(-a * a), 1e-12);
    EXPECT_NEAR(w[12], 0.953, 1e-3);
    EXPECT_NEAR(w[13], w[12], 1e-12);
    EXPECT_LT(*std::max_element(w.begin(), w.begin() + 12), w[12]);
}

TEST(DepthmigConditioning, WaveletWindowIsAtLeastOnePeriodEachSide) {
    // From 20 Hz on the window is +-0.05 s; below it +-1 / f0, so that the wavelet ends near zero
    // (a +-0.05 s window cuts a 10 Hz Ricker at 0.39 of its peak).
    const struct {
        double f0;
        std::size_t length;
    } cases[] = {{20.0, 25}, {40.0, 25}, {10.0, 50}, {6.0, 84}};
    for (const auto& c : cases) {
        const std::vector<double> w = stack_wavelet(c.f0, 0.004);
        EXPECT_EQ(w.size(), c.length) << c.f0;
        if (c.f0 < 20.0) {
            EXPECT_LT(std::fabs(w.front()), 3e-3) << c.f0;
            EXPECT_LT(std::fabs(w.back()), 3e-3) << c.f0;
        }
    }
}

TEST(DepthmigConditioning, ConvolutionPutsTheWaveletMiddleAtEachSpike) {
    const std::vector<double> w = {1, 2, 3, 4, 5}; // h = 2
    Grid<double> stack(9, 2);
    stack.values[4 * 2 + 0] = 1.0; // spike in trace 0 at sample 4
    stack.values[0 * 2 + 1] = 1.0; // spike in trace 1 at sample 0: the wavelet's start is cut
    convolve_traces(stack, w);
    const double trace0[9] = {0, 0, 1, 2, 3, 4, 5, 0, 0};
    const double trace1[9] = {3, 4, 5, 0, 0, 0, 0, 0, 0};
    for (std::size_t t = 0; t < 9; ++t) {
        EXPECT_EQ(stack.values[t * 2], trace0[t]) << t;
        EXPECT_EQ(stack.values[t * 2 + 1], trace1[t]) << t;
    }
}

TEST(DepthmigConditioning, EdgeTaperNeedsTwentyTraces) {
    Grid<double> narrow(2, 19, 1.0);
    edge_taper_traces(narrow);
    EXPECT_EQ(narrow.values, std::vector<double>(38, 1.0));

    Grid<double> wide(3, 100, 2.0);
    edge_taper_traces(wide);
    const double pi = 3.14159265358979323846;
    for (std::size_t j = 0; j < 100; ++j) {
        const std::size_t i = std::min(j, 99 - j);
        const double factor = i < 5 ? 0.5 * (1 - std::cos(pi * double(i) / 5.0)) : 1.0;
        EXPECT_DOUBLE_EQ(wide.values[2 * 100 + j], 2.0 * factor) << j;
    }
    EXPECT_EQ(wide.values[0], 0.0);
    EXPECT_EQ(wide.values[99], 0.0);
}

TEST(DepthmigConditioning, NormalisationByThe99thPercentile) {
    Grid<double> zeros(10, 10);
    normalise_image(zeros);
    EXPECT_EQ(zeros.values, std::vector<double>(100, 0.0));

    Grid<double> single(11, 11); // one sample in 121: the 99th percentile is 0
    single.values[60] = 5.0;
    normalise_image(single);
    EXPECT_EQ(single.values[60], 5.0);

    // |values| 1 .. 200 in a shuffled order: k = trunc(200 * 0.99) = 198, p = 199.
    Grid<double> ramp(10, 20);
    for (std::size_t i = 0; i < 200; ++i) {
        ramp.values[i] = double((i * 37) % 200 + 1) * (i % 2 ? -1.0 : 1.0);
    }
    const Grid<double> before = ramp;
    normalise_image(ramp);
    for (std::size_t i = 0; i < 200; ++i) {
        EXPECT_DOUBLE_EQ(ramp.values[i], before.values[i] * (1.0 / 199.0));
    }
}

TEST(DepthmigConditioning, CropsReachThe3500MetreDepth) {
    const struct {
        double dz;
        uint32_t nz;
        uint32_t ncrop;
    } cases[] = {{15.0, 300, 233}, {5000.0, 40, 1}, {1.0, 400, 400}, {15.0, 100, 100}};
    for (const auto& c : cases) {
        const Grid<double> migrated(c.nz, 4);
        const Grid<double> imp(c.nz, 4, 7.0);
        const Grid<double> vel(c.nz, 3, 2.0);
        const CroppedOutputs out = crop_outputs(c.dz, migrated, imp, vel);
        EXPECT_EQ(out.ncrop, c.ncrop);
        EXPECT_EQ(out.impedance.rows, c.ncrop);
        EXPECT_EQ(out.impedance.cols, 4u);
        EXPECT_EQ(out.velocity.cols, 3u); // min of the two widths
        EXPECT_EQ(out.impedance.values, std::vector<double>(std::size_t(c.ncrop) * 4, 7.0));
    }
    // Rows the inputs do not have stay zero instead of being read past their end.
    const CroppedOutputs short_inputs =
        crop_outputs(1.0, Grid<double>(10, 2), Grid<double>(4, 2, 3.0), Grid<double>(6, 2, 2.0));
    EXPECT_EQ(short_inputs.ncrop, 10u);
    EXPECT_EQ(short_inputs.impedance.values[3 * 2], 3.0);
    EXPECT_EQ(short_inputs.impedance.values[4 * 2], 0.0);
    EXPECT_EQ(short_inputs.velocity.values[5 * 2], 2.0);
    EXPECT_EQ(short_inputs.velocity.values[6 * 2], 0.0);
}
