// The table of accepted parameter values: bounds, messages for files and dialog fields, and the
// finite-grid check.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "exchange/parameter_ranges.h"
#include "exchange/seismic_parameters.h"

using namespace tessik;

// The checks pass through the range table by key, and the label given first only opens the
// message. Bounds belong to the range: 1e4 for f0 and -200 for noise_db are accepted, -200.5 is
// not. A whole number is judged after its fraction is dropped, so nt = 999.9 passes and 0.5 fails
// as 0. Blanks around the number are allowed, a unit behind it is not.
TEST(ParameterRanges, DialogTextIsCheckedAgainstTheKeysRange) {
    const struct {
        const char* key;
        const char* text;
        const char* message; // "" when accepted, else the start of the refusal after "field: "
    } cases[] = {
        {"f0", "25", ""},
        {"f0", " 1e4 ", ""},
        {"f0", "1e200", "f0 = 1e200 is refused: f0 must be a number from 0.01 to 10000 Hz ("},
        {"pad_vel", "nan", "pad_vel = nan is refused: pad_vel must be a number from 0.01 to 100000 m/s ("},
        {"pad_dens", "inf", "pad_dens = inf is refused: pad_dens must be"},
        {"bottom_dens", "-inf", "bottom_dens = -inf is refused"},
        {"bottom_vel", "2300 m/s", "bottom_vel = 2300 m/s is refused"},
        {"DX", "", "DX = (no number) is refused"},
        {"nt", "999.9", ""},
        {"nt", "0.5", "nt = 0.5 is refused: nt must be a whole number from 1 to 1e+06"},
        {"pad_x", "0", ""},
        {"pad_x", "-1", "pad_x = -1 is refused"},
        {"n_ref", "1000", ""},
        {"DT", "0.004", ""},
        {"DT", "0", "DT = 0 is refused"},
        {"noise_db", "-200", ""},
        {"noise_db", "-200.5", "noise_db = -200.5 is refused"},
        {"add_noise", "1", ""},
        {"add_noise", "yes", "add_noise = yes is refused: it is not a number"},
    };
    for (const auto& c : cases) {
        const std::string message = check_parameter_text("field", c.key, c.text);
        if (c.message[0] == '\0') {
            EXPECT_EQ(message, "") << c.key << " = " << c.text;
        } else {
            // rfind with position 0 can match only at the start, so this is a prefix test; the
            // wording after the listed part may change without breaking it.
            EXPECT_EQ(message.rfind(std::string("field: ") + c.message, 0), 0u) << message;
        }
    }
}

// Every viewer default lies inside its range, so a fresh parameter file is never refused; and at
// the extremes of the velocity and density ranges the impedance stays a finite single-precision
// number and the Ricker wavelet's argument a finite double.
TEST(ParameterRanges, DefaultsAreAcceptedAndExtremesStayFinite) {
    const SeismicParameters p;
    const struct {
        const char* key;
        // The int fields are cast in the table because brace initialisation refuses the narrowing
        // from a run-time int to double.
        double value;
    } defaults[] = {{"DX", p.DX},
                    {"DZ", p.DZ},
                    {"V", p.V},
                    {"AP", p.AP},
                    {"f0", p.f0},
                    {"n_ref", double(p.n_ref)},
                    {"pad_x", double(p.pad_x)},
                    {"nt", double(p.nt)},
                    {"noise_db", p.noise_db},
                    {"noise_db2", p.noise_db2},
                    {"pad_vel", p.pad_vel},
                    {"pad_dens", p.pad_dens},
                    {"bottom_vel", p.bottom_vel},
                    {"bottom_dens", p.bottom_dens},
                    {"DT", double(p.DT)}};
    for (const auto& d : defaults) {
        const ParameterRange* range = find_parameter_range(d.key);
        // This has to stop the test, since the next line dereferences the pointer.
        ASSERT_NE(range, nullptr) << d.key;
        EXPECT_TRUE(value_in_range(*range, d.value)) << d.key;
        // Comparisons with NaN are false, so a check that only looks for values below the lowest
        // or above the highest bound would let it through.
        EXPECT_FALSE(value_in_range(*range, std::nan(""))) << d.key;
    }
    // A flag has no row in the table; for such a key the dialog check asks only that the text is a
    // number.
    EXPECT_EQ(find_parameter_range("add_noise"), nullptr);
    const ParameterRange& v = *find_parameter_range("velocity");
    const ParameterRange& rho = *find_parameter_range("density");
    // Widening either range can break this: the product of the two upper bounds has to stay at or
    // below about 3.4e38.
    EXPECT_LE(v.highest * rho.highest, double(std::numeric_limits<float>::max()));
    EXPECT_GT(v.lowest * rho.lowest, 0.0);
    // rastermodel's wavelet: dt = 2 DZ / v, delay 2 / f0, argument pi^2 f0^2 tau^2 over at most 2^31 rows.
    const ParameterRange& dz = *find_parameter_range("DZ");
    const ParameterRange& f0 = *find_parameter_range("f0");
    // The coarsest DZ over the slowest velocity gives the longest time step.
    const double dt = 2.0 * dz.highest / v.lowest;
    const double tau = 2147483648.0 * dt + 2.0 / f0.lowest;
    // The highest f0 is combined with a delay taken from the lowest, 2 / 0.01 = 200 s. No single
    // file can hold both, so the bound lies above any real argument.
    EXPECT_TRUE(std::isfinite(9.8696 * f0.highest * f0.highest * tau * tau));
}

TEST(ParameterRanges, FiniteGridCheckNamesTheFirstBadCell) {
    const double nan = std::nan("");
    // The values are read row by row: as 2 rows of 3, index 4 is row 1, column 1. The infinity
    // behind it goes unreported because the check names one cell. As 1 row of 4, both bad values
    // lie outside the grid.
    const double grid[6] = {1.0, 2.0, 3.0, 4.0, nan, -INFINITY};
    EXPECT_EQ(check_finite_grid("reflect.bin", {grid, 1, 4}), "");
    EXPECT_EQ(check_finite_grid("reflect.bin", {grid, 2, 3}),
              "reflect.bin: the value nan at row 1, column 1 (counted from 0 at the top left) is not finite; the "
              "grid is not written");
    // 1e39 is a finite double but exceeds the largest float, about 3.4e38. It is therefore
    // accepted by default and refused only when the last argument asks for single precision.
    const double big[2] = {1.0, 1e39};
    EXPECT_EQ(check_finite_grid("impedance.txt", {big, 1, 2}), "");
    EXPECT_EQ(check_finite_grid("impedance.bin", {big, 1, 2}, true),
              "impedance.bin: the value 1e+39 at row 0, column 1 (counted from 0 at the top left) is not finite "
              "as a single-precision float; the grid is not written");
}
