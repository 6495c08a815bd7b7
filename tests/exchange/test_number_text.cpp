// The locale-independent number texts against the C library's printf in the C locale.
#include "exchange/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace tessik;

namespace {

// Values of every magnitude and sign, rounding ties in decimal and the special values.
std::vector<double> awkward_values() {
    // 0.5, 1.5 and 2.5 are exact in binary and so true ties at 0 decimals, which printf rounds to
    // the even digit: 0, 2 and 2. With %g, 999999.5 carries over into 1e+06, and 1e-4 stays 0.0001
    // while 1e-5 becomes 1e-05.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  1.5,
                                  2.5,
                                  0.125,
                                  0.005,
                                  0.015,
                                  0.0625,
                                  12.345,
                                  999999.5,
                                  1e15,
                                  1e16,
                                  1e21,
                                  1e-5,
                                  1e-4,
                                  123456.5,
                                  1234567.0,
                                  5e-324,
                                  1.7976931348623157e308,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
    // The fixed seed gives the same 5000 values on each run, so a failure can be repeated. The
    // unsigned product wraps modulo 2^64, which the language defines.
    std::uint64_t state = 777;
    for (int i = 0; i < 5000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 53 bits, so the integer is below 2^53 = 9007199254740992 and converts
        // exactly; the mantissa lies in [0, 1).
        const double mantissa = static_cast<double>(state >> 11) / 9007199254740992.0;
        const int exponent = static_cast<int>((state >> 5) % 24) - 12;
        double v = (state & 1 ? -1.0 : 1.0) * mantissa * std::pow(10.0, exponent);
        // The two lowest bits run through 0, 3, 2, 1 and repeat, so both signs occur equally often
        // with and without this rounding.
        if (state & 2) {
            v = std::round(v * 1000.0) / 1000.0; // short decimals, near ties
        }
        values.push_back(v);
    }
    return values;
}

TEST(NumberText, FixedScientificAndGeneralMatchPrintf) {
    for (double v : awkward_values()) {
        // The longest text is a largest double with 6 decimals: at most a sign, 309 digits, the
        // point and 6 digits, 317 characters plus the terminator.
        char expected[512];
        for (int decimals : {0, 2, 4, 6}) {
            std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
            // The functions add to the string they are given, so each comparison needs a fresh
            // one.
            std::string text;
            append_fixed(text, v, decimals);
            ASSERT_EQ(text, expected) << v << " with " << decimals << " decimals";
        }
        std::snprintf(expected, sizeof expected, "%.10e", v);
        std::string scientific;
        append_scientific(scientific, v, 10);
        ASSERT_EQ(scientific, expected) << v;
        std::snprintf(expected, sizeof expected, "%g", v);
        std::string general;
        append_general(general, v);
        ASSERT_EQ(general, expected) << v;
    }
}

TEST(NumberText, RoundToFloatAsIeeeWithOverflowToInfinity) {
    const double largest = static_cast<double>(std::numeric_limits<float>::max());
    // The largest float is 2^128 - 2^104 and its step is 2^104, so the tie lies at 2^128 - 2^103,
    // which a double holds exactly.
    const double halfway = std::ldexp(2.0 - std::ldexp(1.0, -24), 127); // largest + half a step
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(round_to_float(0.1), 0.1f);
    EXPECT_EQ(round_to_float(0.00125), 0.00125f);
    EXPECT_EQ(round_to_float(-2.5), -2.5f);
    EXPECT_EQ(round_to_float(largest), std::numeric_limits<float>::max());
    // One double below the tie must still round down to the largest float; a simple comparison
    // with that float would give infinity too early.
    EXPECT_EQ(round_to_float(std::nextafter(halfway, 0.0)), std::numeric_limits<float>::max());
    EXPECT_EQ(round_to_float(-std::nextafter(halfway, 0.0)), -std::numeric_limits<float>::max());
    EXPECT_EQ(round_to_float(halfway), inf); // a tie goes to the even neighbour, infinity
    EXPECT_EQ(round_to_float(1e40), inf);
    EXPECT_EQ(round_to_float(-1e300), -inf);
    EXPECT_EQ(round_to_float(std::numeric_limits<double>::infinity()), inf);
    EXPECT_TRUE(std::isnan(round_to_float(std::nan(""))));
    // 1e-50 is less than half the smallest subnormal float, about 1.4e-45, so it rounds to zero.
    EXPECT_EQ(round_to_float(1e-50), 0.0f);
}

TEST(NumberText, IntegersAndParsing) {
    std::string text;
    append_int(text, -2147483648LL);
    text += ' ';
    append_int(text, 0);
    EXPECT_EQ(text, "-2147483648 0");
    const char* end = nullptr;
    const char* input = "12.5 m";
    EXPECT_EQ(parse_c_double(input, &end), 12.5);
    EXPECT_EQ(end, input + 4);
    const char* word = "fast";
    // Without a number the result is 0.0, the same as for a real zero; only the end pointer, left
    // at the start of the text, tells the two apart.
    EXPECT_EQ(parse_c_double(word, &end), 0.0);
    EXPECT_EQ(end, word);
}

// Truncation toward zero, and each rule for what lies outside the int range.
TEST(NumberText, TruncateToIntSaysWhatLiesOutsideTheRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // The range is judged after truncation: 2147483647.9 becomes the largest int under all three
    // rules, while 2147483648.0 is the first value outside. The rules differ only there: saturate
    // clamps infinities too, saturate_finite turns them into 0, and NaN gives 0 throughout.
    const struct {
        double v;
        int saturate, saturate_finite, zero;
    } cases[] = {
        {2.9, 2, 2, 2},
        {-2.9, -2, -2, -2},
        {-0.4, 0, 0, 0},
        {2147483647.9, hi, hi, hi},
        {-2147483648.9, lo, lo, lo},
        {2147483648.0, hi, hi, 0},
        {-3e9, lo, lo, 0},
        {1e300, hi, hi, 0},
        {inf, hi, 0, 0},
        {-inf, lo, 0, 0},
        {std::nan(""), 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(truncate_to_int(c.v, OutOfIntRange::saturate), c.saturate) << c.v;
        EXPECT_EQ(truncate_to_int(c.v, OutOfIntRange::saturate_finite), c.saturate_finite) << c.v;
        EXPECT_EQ(truncate_to_int(c.v, OutOfIntRange::zero), c.zero) << c.v;
    }
}

} // namespace
