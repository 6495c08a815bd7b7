// Locale-independent formatting through std::to_chars (defined as printf in the C locale) and
// parsing through a thread-local switch to the C locale.
#include "exchange/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <system_error>

namespace tessik {

namespace {

// Long enough for any fixed-point double with up to 17 decimals.
constexpr int kNumberBufferSize = 400;

// Needs decimals small enough for the buffer: std::to_chars reports a text that does not fit, and
// out then stays unchanged. The longest fixed double takes a sign, 309 digits and a point, which
// leaves room for 89 decimals.
void append_to_chars(std::string& out, double v, std::chars_format format, int precision) {
    char buffer[kNumberBufferSize];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, format, precision);
    if (result.ec == std::errc()) {
        out.append(buffer, result.ptr);
    }
}

// Created once on first use and kept for the life of the process, so threads can share it.
locale_t c_locale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

void append_fixed(std::string& out, double v, int decimals) {
    append_to_chars(out, v, std::chars_format::fixed, decimals);
}

void append_scientific(std::string& out, double v, int decimals) {
    append_to_chars(out, v, std::chars_format::scientific, decimals);
}

void append_general(std::string& out, double v) { append_to_chars(out, v, std::chars_format::general, 6); }

float round_to_float(double v) {
    const double largest = static_cast<double>(std::numeric_limits<float>::max());
    // Negated so that NaN, which fails every comparison, takes the plain conversion.
    if (!(std::fabs(v) > largest)) {
        return static_cast<float>(v); // within range, or NaN
    }
    // Halfway between the largest float and the next power of two: from there on, infinity.
    const double halfway = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
    // The strict comparison sends the exact halfway value to infinity: the largest float has an
    // odd last bit, and ties go to even.
    const float magnitude =
        std::fabs(v) < halfway ? std::numeric_limits<float>::max() : std::numeric_limits<float>::infinity();
    return std::signbit(v) ? -magnitude : magnitude;
}

int truncate_to_int(double v, OutOfIntRange outside) {
    if (std::isnan(v) || (std::isinf(v) && outside == OutOfIntRange::saturate_finite)) {
        return 0;
    }
    // Truncating before the range test keeps values such as 2147483647.9, which gives 2147483647.
    // An infinity passes through unchanged and is caught below.
    const double t = std::trunc(v);
    const bool below = t < static_cast<double>(std::numeric_limits<int>::min());
    const bool above = t > static_cast<double>(std::numeric_limits<int>::max());
    if (below || above) {
        if (outside == OutOfIntRange::zero) {
            return 0;
        }
        return below ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return static_cast<int>(t);
}

void append_int(std::string& out, long long v) {
    // The longest value, "-9223372036854775808", takes 20 characters, so the conversion cannot run
    // out of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, result.ptr);
}

// uselocale acts on the calling thread alone and returns the locale it replaces. Nested objects
// must end in reverse order, on the thread that made them.
ScopedCNumericLocale::ScopedCNumericLocale() : previous(uselocale(c_locale())) {}

ScopedCNumericLocale::~ScopedCNumericLocale() { uselocale(previous); }

double parse_c_double(const char* text, const char** end) {
    char* stop = nullptr;
    // The locale is passed with the call, so parallel loops can parse without a
    // ScopedCNumericLocale in each thread.
    const double value = strtod_l(text, &stop, c_locale());
    if (end != nullptr) {
        *end = stop;
    }
    return value;
}

} // namespace tessik
