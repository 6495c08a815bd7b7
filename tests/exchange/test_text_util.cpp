// The shared "%g" text, trimming and flag words.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "exchange/text_util.h"
#include "tests/support/file_test_support.h"

using namespace tessik;

TEST(TextUtil, GeneralTextIsPrintfG) {
    // The cases lie on both sides of the switch to an exponent: 123456 keeps its six digits,
    // 1234567 becomes 1.23457e+06 and 1e-5 becomes 1e-05.
    const double cases[] = {0.0, 15.0, 2.5, 0.004, 1e-5, 123456.0, 1234567.0, -3.25, 1.0 / 3.0};
    for (double v : cases) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g", v);
        EXPECT_EQ(general_text(v), expected) << v;
    }
}

TEST(TextUtil, GeneralTextKeepsThePointUnderACommaLocale) {
    // The locale holds for the whole process until this object is destroyed. It must stay local to
    // the test, or later comparisons with snprintf would expect commas.
    CommaLocale comma;
    if (!comma.active()) {
        GTEST_SKIP() << "no locale with a decimal comma";
    }
    EXPECT_EQ(general_text(2.5), "2.5");
}

TEST(TextUtil, TrimsCLocaleWhiteSpace) {
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {{"", ""}, {" \t\r\n\v\f", ""}, {"DX", "DX"}, {"  DX = 15 \r\n", "DX = 15"}, {"\va b\f", "a b"}};
    for (const auto& c : cases) {
        EXPECT_EQ(trim_text(c.text), c.trimmed) << '"' << c.text << '"';
    }
    // With a set of its own only those characters go, from both ends, even when nothing is left.
    EXPECT_EQ(trim_text("\v a b\f \n", " \t\r\n"), "\v a b\f");
    EXPECT_EQ(trim_text(" \t\r\n", " \t\r\n"), "");
    // A set passed by the caller replaces the white space rather than adding to it.
    EXPECT_EQ(trim_text("xxaxx", "x"), "a");
}

// The first "=" splits the line, so a=b=c gives the value b=c, and an empty key is still taken. A
// "#" makes a comment only as the first character left after trimming: with a blank set that lacks
// \v, the text "\v# DX = 2" is an ordinary key line.
TEST(TextUtil, SplitsKeyValueLines) {
    const struct {
        const char* line;
        const char* blanks;
        bool taken;
        const char* key;
        const char* value;
    } cases[] = {{" DX = 15 m\r", kCWhiteSpace, true, "DX", "15 m"},
                 {"a=b=c", kCWhiteSpace, true, "a", "b=c"},
                 {"= 3", kCWhiteSpace, true, "", "3"},
                 {"\vDX = 2\f", " \t\r\n", true, "\vDX", "2\f"},
                 {"\v# DX = 2", " \t\r\n", true, "\v# DX", "2"},
                 {"  # DX = 2", kCWhiteSpace, false, "old", "old"},
                 {"DX 15", kCWhiteSpace, false, "old", "old"},
                 {" \t ", kCWhiteSpace, false, "old", "old"}};
    for (const auto& c : cases) {
        // The preset text shows that a refused line leaves both outputs as they were.
        std::string key = "old";
        std::string value = "old";
        EXPECT_EQ(split_key_value(c.line, key, value, c.blanks), c.taken) << '"' << c.line << '"';
        EXPECT_EQ(key, c.key) << '"' << c.line << '"';
        EXPECT_EQ(value, c.value) << '"' << c.line << '"';
    }
}

TEST(TextUtil, ClassifiesFlagWords) {
    const struct {
        const char* word;
        FlagWord kind;
    } cases[] = {
        {"true", FlagWord::yes},     {"TRUE", FlagWord::yes},     {"1", FlagWord::yes},      {"1.00", FlagWord::yes},
        {"t", FlagWord::yes},        {"Yes", FlagWord::yes},      {"y", FlagWord::yes},      {"false", FlagWord::no},
        {"0", FlagWord::no},         {"0.00", FlagWord::no},      {"F", FlagWord::no},       {"No", FlagWord::no},
        {"n", FlagWord::no},         {"", FlagWord::unknown},     {"on", FlagWord::unknown}, {"1.0", FlagWord::unknown},
        {"yess", FlagWord::unknown}, {" yes", FlagWord::unknown}, {"tr", FlagWord::unknown}};
    for (const auto& c : cases) {
        EXPECT_EQ(classify_flag_word(c.word), c.kind) << '"' << c.word << '"';
    }
}
