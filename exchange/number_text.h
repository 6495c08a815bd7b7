// Locale-independent number texts: printf-style conversions with "." as the decimal point, and
// scanf/strtod parsing under the C locale, whatever locale the process runs in.
#pragma once

#include <clocale>
#include <locale.h>
#include <string>

namespace tessik {

// Appends v as printf("%.<decimals>f") would in the C locale.
void append_fixed(std::string& out, double v, int decimals);

// Appends v as printf("%.<decimals>e") would in the C locale.
void append_scientific(std::string& out, double v, int decimals);

// Appends v as printf("%g") would in the C locale (six significant digits).
void append_general(std::string& out, double v);

// v rounded to the nearest single-precision float, as IEEE-754 rounds: values beyond the float
// range become infinity (values up to half a step above the largest float round to it), NaN stays
// NaN. Defined for every double, unlike a plain conversion of an out-of-range value.
float round_to_float(double v);

// What truncate_to_int gives for a value outside the int range; not a number is 0 under every rule.
enum class OutOfIntRange {
    saturate,        // INT_MIN or INT_MAX, infinities too
    saturate_finite, // INT_MIN or INT_MAX for a finite value, 0 for an infinity
    zero,            // 0
};

// v truncated toward zero to an int, defined for every double (a plain conversion of a value
// outside the int range is not): outside says what such a value gives.
int truncate_to_int(double v, OutOfIntRange outside);

// Appends a decimal integer.
void append_int(std::string& out, long long v);

// While alive, the calling thread's locale is "C", so sscanf and strtod read "." as the decimal
// point; the previous thread locale comes back on destruction.
struct ScopedCNumericLocale {
    ScopedCNumericLocale();
    ~ScopedCNumericLocale();
    ScopedCNumericLocale(const ScopedCNumericLocale&) = delete;
    ScopedCNumericLocale& operator=(const ScopedCNumericLocale&) = delete;
    locale_t previous;
};

// strtod in the C locale: the longest numeric prefix of text; *end (when given) points past it,
// or at text when there is no number (the result is then 0).
double parse_c_double(const char* text, const char** end = nullptr);

} // namespace tessik
