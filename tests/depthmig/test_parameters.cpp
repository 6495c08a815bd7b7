// Parameter file reading, flags, the string-to-number conversions and the parameter checks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "depthmig/parameter_checks.h"
#include "depthmig/parameters.h"
#include "test_support.h"

using namespace tessik;

namespace {

// Follows parameters from text to usable values: lines become a map of strings,
// take_migration_parameters converts them or fills in defaults, and separate checks refuse values
// that parse but cannot be used. Tests therefore distinguish errors thrown during conversion from
// those thrown by the checks. Most cases build a small map in memory, leaving the other keys at
// their defaults so that a failure points to the key under test. Error messages are compared too,
// since their wording is part of the expected behaviour.
std::string data(const char* name) { return std::string(TESSIK_DEPTHMIG_DATA) + "/" + name; }

// The message of the exception that f throws, or "" when it throws none.
template <typename F>
std::string thrown_text(F f) {
    // Turning the exception into text lets one comparison check both that f throws and what it
    // says; an expected "" states that nothing is thrown.
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(DepthmigParameters, TrimRemovesOnlyTheFourBlankCharacters) {
    EXPECT_EQ(trim_blanks(" \t\r\n DX = 1 \r\n\t "), "DX = 1");
    // Vertical tab and form feed stay, although std::isspace counts them as blanks, so that
    // function could not replace the trimming rule.
    EXPECT_EQ(trim_blanks("\v x \f"), "\v x \f");
    EXPECT_EQ(trim_blanks(" \t "), "");
}

TEST(DepthmigParameters, ReaderKeepsOnlyExactKeyLines) {
    // The map holds raw text, so a unit suffix such as the "m" in 12.5m survives until conversion.
    const ParameterMap map = read_key_values(data("seisparams_odd.txt"));
    // Blanks around key and value are trimmed; comments, lines without "=" and other spellings
    // of the key do not count.
    EXPECT_EQ(map.at("DZ"), "12.5m");
    // Keys are case-sensitive: dz is stored as a separate entry and does not affect DZ, which
    // still converts to 12.5 below.
    EXPECT_EQ(map.at("dz"), "77");
    EXPECT_EQ(map.count("DZ 55"), 0u);
    EXPECT_EQ(map.at("f0"), "30");
    const MigrationParameters p = take_migration_parameters(map);
    EXPECT_DOUBLE_EQ(p.DZ, 12.5);
    EXPECT_EQ(p.nt, 999);
    EXPECT_EQ(p.n_ref, 1); // conversion stops at the first non-digit
    EXPECT_TRUE(p.add_noise);
    EXPECT_FALSE(p.add_noise2);
    EXPECT_DOUBLE_EQ(p.f0, 30.0);
}

TEST(DepthmigParameters, LastLineWithoutLineEndAndLaterDuplicatesCount) {
    TempDir dir;
    // The carriage returns must be trimmed from the values, and DT must be stored although no line
    // end follows it. For DX the second assignment replaces the first.
    write_text(dir.file("p.txt"), "DX = 1\r\nDX = 2\r\nDT = 0.002");
    const ParameterMap map = read_key_values(dir.file("p.txt"));
    EXPECT_EQ(map.at("DX"), "2");
    EXPECT_EQ(map.at("DT"), "0.002");
}

TEST(DepthmigParameters, MissingFileGivesTheProgramDefaults) {
    // A path that cannot be opened raises no error here; each parameter then falls back to its
    // default.
    const MigrationParameters p = take_migration_parameters(read_key_values("/nonexistent/seisparams.txt"));
    EXPECT_EQ(p.DX, 15.0);
    EXPECT_EQ(p.DZ, 15.0);
    EXPECT_EQ(p.DT, 0.004);
    EXPECT_EQ(p.f0, 20.0);
    EXPECT_EQ(p.nt, 700);
    EXPECT_EQ(p.n_ref, 5);
    EXPECT_EQ(p.pad_x, 150);
    EXPECT_EQ(p.V, 3000.0);
    EXPECT_EQ(p.AP, 90.0);
    EXPECT_EQ(p.noise_db, 20.0);
    EXPECT_EQ(p.noise_db2, 20.0);
    EXPECT_TRUE(p.add_noise);
    EXPECT_TRUE(p.add_noise2);
}

TEST(DepthmigParameters, FlagSpellings) {
    // Spellings are matched as text, not as numbers: "1.00" is true but "1.0" is false. Unknown
    // words give false without an error, and " yes" fails because parse_flag does not trim.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"true", true}, {"TRUE", true},   {"1", true},     {"1.00", true}, {"t", true},
                 {"YES", true},  {"y", true},      {"0.00", false}, {"1.0", false}, {"on", false},
                 {"", false},    {"false", false}, {" yes", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(parse_flag(c.text), c.expected) << "'" << c.text << "'";
    }
}

TEST(DepthmigParameters, NumberConversions) {
    EXPECT_DOUBLE_EQ(convert_double("12.5m"), 12.5);
    // Conversion takes the longest numeric prefix, exponent included, and ignores what follows.
    EXPECT_DOUBLE_EQ(convert_double("-1e3x"), -1000.0);
    EXPECT_EQ(convert_int("150.7"), 150);
    // Integer conversion stops at the point, so the exponent is not seen and the result is 1, not
    // 150.
    EXPECT_EQ(convert_int("1.5e2"), 1);
    // The smallest 32-bit value is accepted; 2147483648, one above the largest, is among the
    // errors below.
    EXPECT_EQ(convert_int("-2147483648"), INT32_MIN);
    const struct {
        const char* text;
        bool integer;
        const char* message;
    } errors[] = {{"abc", false, "invalid stod argument"},
                  {"", false, "invalid stod argument"},
                  {"1e999", false, "stod argument out of range"},
                  {"x1", true, "invalid stoi argument"},
                  {"", true, "invalid stoi argument"},
                  {"2147483648", true, "stoi argument out of range"},
                  {"-99999999999999999999", true, "stoi argument out of range"}};
    for (const auto& e : errors) {
        const std::string text = e.text;
        const std::string got =
            e.integer ? thrown_text([&] { convert_int(text); }) : thrown_text([&] { convert_double(text); });
        EXPECT_EQ(got, e.message) << "'" << e.text << "'";
    }
}

TEST(DepthmigParameters, MalformedUnusedPadKeysStillStopTheRun) {
    for (const char* key : {"pad_vel", "pad_dens", "DX", "noise_db2"}) {
        // With a single key in the map, the exception can come from no other value.
        ParameterMap map{{key, "abc"}};
        EXPECT_EQ(thrown_text([&] { take_migration_parameters(map); }), "invalid stod argument") << key;
    }
    // This key is not converted at all, so malformed text under it goes unnoticed.
    ParameterMap not_read{{"bottom_vel", "abc"}};
    EXPECT_EQ(thrown_text([&] { take_migration_parameters(not_read); }), "");
}

TEST(DepthmigParameters, ChecksNameTheUnusableValue) {
    const struct {
        const char* key;
        const char* value;
        const char* message;
    } cases[] = {{"nt", "0", "nt must be at least 1, not 0"},
                 {"DT", "0", "DT must be a positive number, not 0"},
                 {"DX", "-15", "DX must be a positive number, not -15"},
                 {"DZ", "nan", "DZ must be a positive number, not nan"},
                 {"DZ", "inf", "DZ must be a positive number, not inf"},
                 {"pad_x", "-1", "pad_x must not be negative, not -1"},
                 {"f0", "inf", "f0 must be a finite number, not inf"},
                 // Beyond the float range the depth step makes every phase infinite (images of NaN).
                 {"DZ", "1e39", "DZ must be at most 3.40282e+38 m, not 1e+39"},
                 // Noise 10^10 times the signal and more overflows the single-precision transforms.
                 {"noise_db", "-250", "noise_db must be at least -200 dB, not -250"},
                 {"noise_db2", "-800", "noise_db2 must be at least -200 dB, not -800"}};
    for (const auto& c : cases) {
        // Conversion runs outside thrown_text: nan, inf and 1e39 are valid doubles and must pass
        // this step, leaving the refusal to the check.
        const MigrationParameters p = take_migration_parameters(ParameterMap{{c.key, c.value}});
        EXPECT_EQ(thrown_text([&] { check_migration_parameters(p); }), c.message);
    }
    EXPECT_EQ(thrown_text([] { check_migration_parameters(MigrationParameters()); }), "");
    // A ratio only counts when its noise is added; -200 dB itself is accepted.
    const MigrationParameters quiet = take_migration_parameters(
        ParameterMap{{"noise_db", "-800"}, {"add_noise", "0"}, {"noise_db2", "-200"}, {"add_noise2", "1"}});
    EXPECT_EQ(thrown_text([&] { check_migration_parameters(quiet); }), "");
}

TEST(DepthmigParameters, NormalisingRaisesReferenceCountsBelowOneAndKeepsTheGeometry) {
    // Zero or negative counts mean one reference velocity (the row minimum); others stay.
    const struct { int32_t given, taken; } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {7, 7}};
    for (const auto& c : cases) {
        MigrationParameters p = take_migration_parameters(
            ParameterMap{{"n_ref", std::to_string(c.given)}, {"pad_x", "12"}, {"DX", "12.5"}, {"DT", "0.002"}});
        // Changes the parameters in place. The assertions after it confirm that padding and
        // sampling steps come through untouched.
        normalise_migration_parameters(p);
        EXPECT_EQ(p.n_ref, c.taken) << c.given;
        EXPECT_EQ(p.pad_x, 12);
        const WaveGeometry g = wave_geometry(p);
        EXPECT_EQ(g.DX, 12.5);
        // DZ is absent from the map, so this is the default of 15 reaching the geometry.
        EXPECT_EQ(g.DZ, 15.0);
        EXPECT_EQ(g.DT, 0.002);
        EXPECT_EQ(g.pad_x, 12u);
    }
}

TEST(DepthmigParameters, RecordShorterThanTheDeepestTwoWayTimeIsRefused) {
    // Two columns: 100 rows of 10 m at 2000 and at 4000 m/s: 1.0 and 0.5 s two-way.
    std::vector<double> velocity(200);
    // Row-major with two columns, so elements 2r and 2r + 1 are the two traces at depth row r.
    for (std::size_t r = 0; r < 100; ++r) {
        velocity[2 * r] = 2000.0;
        velocity[2 * r + 1] = 4000.0;
    }
    // The slowest column decides: 2 x 100 x 10 / 2000 = 1.0 s against 0.5 s for the other.
    // Averaging the columns would understate the record length needed.
    const double deepest = deepest_two_way_time(velocity.data(), 100, 2, 10.0);
    EXPECT_NEAR(deepest, 1.0, 1e-12);
    MigrationParameters p;
    p.DT = 0.004;
    // 250 x 0.004 s equals the deepest time, so the limit itself must be accepted despite rounding
    // in the summed time.
    p.nt = 250; // exactly 1 s: held
    EXPECT_NO_THROW(check_record_length(p, deepest));
    // 200 x 0.004 = 0.8 s is too short, and the message must name 250, the smallest sufficient
    // count.
    p.nt = 200;
    try {
        check_record_length(p, deepest);
        // Reached only when nothing was thrown. FAIL records the failure without throwing, so the
        // handler below does not catch it.
        FAIL() << "a record of 0.8 s was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("nt = 250 would hold it"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("wrap round"), std::string::npos) << e.what();
    }
}

TEST(DepthmigParameters, LateralFftWordAndModelReferenceCount) {
    const std::string path = "seisparams.txt";
    ParameterMap map;
    MigrationParameters p = take_migration_parameters(map);
    EXPECT_FALSE(p.smooth_lateral_fft);
    EXPECT_EQ(p.model_n_ref, 1);
    // 673 + 2 x 150 = 973 = 7 x 139, and the exact setting keeps that width despite its large
    // prime factor.
    EXPECT_EQ(wave_geometry(p, 673).extra_x, 0u); // exact: 973 traces stay 973
    map["lateral_fft"] = "smooth";
    map["model_n_ref"] = "5";
    p = take_migration_parameters(map);
    EXPECT_TRUE(p.smooth_lateral_fft);
    EXPECT_EQ(p.model_n_ref, 5);
    EXPECT_NO_THROW(check_parameter_ranges(p, map, path));
    // 980 = 2^2 x 5 x 7^2 has only small factors; the 7 added traces are counted in extra_x,
    // separately from the padding.
    EXPECT_EQ(wave_geometry(p, 673).extra_x, 7u); // 973 -> 980
    EXPECT_EQ(lateral_width_line(p, 673),
              "Lateral transform width: 980 traces (673 + 2 x 150 padding + 7, lateral_fft = smooth)");
    const struct {
        const char* key;
        const char* value;
        const char* expected;
    } refused[] = {{"lateral_fft", "fast", "lateral_fft = fast is refused: lateral_fft must be exact or smooth"},
                   {"model_n_ref", "0", "model_n_ref = 0 is refused"},
                   {"model_n_ref", "1001", "model_n_ref = 1001 is refused"}};
    // The accepted value 5 above and the refused 0 and 1001 here put the valid range of
    // model_n_ref between these ends.
    for (const auto& c : refused) {
        ParameterMap bad;
        bad[c.key] = c.value;
        // Conversion must not throw even for "fast"; the range check receives the raw map as well,
        // and its message quotes the word as written.
        const MigrationParameters q = take_migration_parameters(bad);
        try {
            check_parameter_ranges(q, bad, path);
            // Unlike FAIL, ADD_FAILURE does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.key << " = " << c.value << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}
