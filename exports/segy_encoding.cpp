// SEG-Y headers and samples of the two layouts. Header fields are set by their standard byte
// positions and samples converted to IEEE or IBM big-endian words by segyio.
#include "exports/segy_encoding.h"

#include <segyio/segy.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tessik {

namespace {

// Both text builders start from a string of this many blanks, 40 cards of 80 characters, so a card
// that is not filled stays blank and the header keeps its fixed length.
constexpr int kTextHeaderBytes = 3200;

// One header field by its standard byte position. segyio fails only for a position that is not a
// field, and every position here is one of its own constants; a 2-byte field keeps the low 16 bits,
// which check_segy_section keeps within the signed range.
void set_trace_field(char* header, int field, std::int32_t value) { segy_set_field(header, field, value); }
// The counterpart of set_trace_field for the 400-byte binary header; the two take different field
// constants, so a trace field passed here would address the wrong header.
void set_binary_field(char* header, int field, std::int32_t value) { segy_set_bfield(header, field, value); }

// One 80-character card: the text cut at 80 and padded with blanks.
void put_card(std::string& header, int line, const std::string& text) {
    // Cards count from 1, so card 3 starts at character 160. The line must lie in 1 to 40: card 41
    // would start at the end of the header and lengthen it.
    const std::size_t at = static_cast<std::size_t>(line - 1) * 80;
    // As many characters are replaced as are inserted, so later cards keep their places. The
    // padding comes from the blank header, not from here: a short text put over a longer one would
    // leave the old tail behind.
    header.replace(at, std::min<std::size_t>(80, text.size()), text.substr(0, 80));
}

// The attribute makes the compiler check the arguments against the format. It needs a declaration
// of its own because GCC does not accept it on a function definition.
std::string printf_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printf_text(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    // vsnprintf ends the text within the buffer, so anything longer than 255 characters is cut.
    // Cards are cut at 80 anyway; the limit matters for the messages of check_segy_section.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

// A position of trace i: the given one, else i * 15 m across and 0 m along.
float position_x(const SegySection& s, int i) {
    const std::size_t k = static_cast<std::size_t>(i);
    // The choice is made per trace, so a short list serves the first traces and the rule takes
    // over after it: with two positions given, trace index 2 lies at 30 m.
    return k < s.x.size() ? s.x[k] : static_cast<float>(i) * 15.0f;
}
float position_y(const SegySection& s, int i) {
    const std::size_t k = static_cast<std::size_t>(i);
    return k < s.y.size() ? s.y[k] : 0.0f;
}

// The coordinate field of a position: whole metres (scalar 1) in the specified layout,
// centimetres rounded to the nearest (scalar -100) in the standard layout. May not fit 32 bits.
double coordinate_value(const SegySection& s, float position) {
    const double p = static_cast<double>(position);
    // Rounding matters for centimetres: 12.9 m is held in single precision as slightly less, and
    // cutting the product would give 1289 instead of 1290. Whole metres are cut towards zero, so
    // 12.9 gives 12 and -12.9 gives -12.
    return s.layout == SegyLayout::standard ? std::round(p * 100.0) : std::trunc(1.0 * p);
}

// A NaN fails both comparisons and counts as not fitting, which lets check_segy_section refuse it
// before any cast to an integer.
bool fits_int32(double v) { return v >= -2147483648.0 && v <= 2147483647.0; }

int format_of(const SegySection& s) { return segy_format_code(s.format); }

// The sizes of a checked section (check_segy_section refuses any that does not fit an int).
int samples_of(const SegySection& s) { return static_cast<int>(s.grid.rows); }
int traces_of(const SegySection& s) { return static_cast<int>(s.grid.cols); }

// The cast is defined only for a value that fits an int, so the section must have passed
// check_segy_section first; a NaN or huge step would make it undefined.
int interval_of(const SegySection& s) { return static_cast<int>(segy_interval_value(s.step, s.domain)); }

// Text for a card with room characters left: printable ASCII only, so the EBCDIC textual header
// holds no unmapped characters; a longer text keeps its end (the file name of a path).
std::string card_text(const std::string& text, std::size_t room) {
    // The dots take three of the characters: with room 67, a text of 100 becomes "..." and its
    // last 64. The room must be at least 3, or the subtraction wraps around.
    std::string out = text.size() > room ? "..." + text.substr(text.size() - (room - 3)) : text;
    for (char& c : out) {
        // Bytes from 0x80 up are caught on either kind of char: as negative values below 0x20
        // where char is signed, above 0x7E where it is not. Each byte is replaced singly, so a
        // two-byte UTF-8 letter becomes two question marks.
        if (c < 0x20 || c > 0x7E) {
            c = '?';
        }
    }
    return out;
}

const char* sample_format_text(int code) {
    return code == 1 ? "4-BYTE IBM FLOAT (CODE 1), BIG-ENDIAN" : "4-BYTE IEEE FLOAT (CODE 5), BIG-ENDIAN";
}

} // namespace

std::uint32_t ieee_to_ibm(float value) {
    unsigned char word[4];
    std::memcpy(word, &value, sizeof word);
    // segyio's converter works on a buffer of samples, here a single one, and is the same call
    // encode_segy_samples makes for a whole trace, so both give the same bits for a value.
    segy_from_native(SEGY_IBM_FLOAT_4_BYTE, 1, word); // in place, big-endian result
    // Assembling the word byte by byte, highest first, gives the same number on little-endian and
    // big-endian machines; copying the four bytes back would not.
    return (static_cast<std::uint32_t>(word[0]) << 24) | (static_cast<std::uint32_t>(word[1]) << 16) |
           (static_cast<std::uint32_t>(word[2]) << 8) | static_cast<std::uint32_t>(word[3]);
}

// Fills cards 1 to 4, and card 5 when there is a datum; the other cards stay entirely blank,
// without card numbers. The trailing blanks in the texts change nothing, since the header is blank
// already.
std::string segy_text_header(int traces, int samples, SegyDomain domain, SegyFormat format,
                             const SegyDescription& about) {
    std::string header(kTextHeaderBytes, ' ');
    put_card(header, 1, "C 1 CLIENT: INTERNAL MIGRATION PIPELINE                          ");
    put_card(
        header, 2,
        printf_text("C 2 FORMAT: %-48s", format == SegyFormat::ibm ? "IBM FLOAT (CODE 1)" : "IEEE FLOAT (CODE 5)"));
    put_card(header, 3,
             printf_text("C 3 DOMAIN: %s                                     ",
                         domain == SegyDomain::depth ? "DEPTH (m)" : "TIME (s)"));
    put_card(header, 4,
             printf_text("C 4 GRID: %d TRACES x %d SAMPLES                                 ", traces, samples));
    if (about.has_datum) {
        put_card(header, 5, printf_text("C 5 DATUM: FIRST SAMPLE AT MODEL ELEVATION %.2f m", about.datum_elevation));
    }
    return header;
}

// Collects the card texts in order, then numbers and places them in one loop. It reads sizes and
// interval through the int helpers, so it needs a checked section. A value that is not known is
// stated as such rather than dropped, which keeps the cards up to 21 at the same numbers in every
// file.
std::string segy_standard_text_header(const SegySection& s) {
    const bool depth = s.domain == SegyDomain::depth;
    const int code = format_of(s);
    const SegyDescription& a = s.about;
    // Each text has 76 characters, as the number "C01 " takes four of the 80. Hence the room of 67
    // after "PRODUCT: " (nine characters) and 69 after "MODEL: " (seven).
    std::vector<std::string> cards = {
        "TESSIKSEIS SYNTHETIC SEISMIC SECTION, ONE 2D LINE, SEG-Y REVISION 1",
        "PRODUCT: " + (a.product.empty() ? std::string("NOT KNOWN") : card_text(a.product, 67)),
        "MODEL: " + (a.model.empty() ? std::string("NOT KNOWN") : card_text(a.model, 69)),
        a.increment >= 0 ? printf_text("INCREMENT: %d", a.increment) : std::string("INCREMENT: NOT KNOWN"),
        depth ? "DOMAIN: DEPTH IN METRES, POSITIVE DOWN, FIRST SAMPLE AT 0 M"
              : "DOMAIN: TWO-WAY TIME IN SECONDS, FIRST SAMPLE AT 0 S",
        a.dx > 0.0 ? printf_text("DX: %.6g M TRACE SPACING", a.dx) : std::string("DX: NOT KNOWN"),
        depth ? printf_text("DZ: %.6g M DEPTH STEP", static_cast<double>(s.step))
              : printf_text("DT: %.6g S TIME STEP", static_cast<double>(s.step)),
        depth ? printf_text("SAMPLE INTERVAL: %d MILLIMETRES (DZ X 1000) IN BYTES 3217-3218, 117-118", interval_of(s))
              : printf_text("SAMPLE INTERVAL: %d MICROSECONDS IN BYTES 3217-3218, 117-118", interval_of(s)),
        printf_text("TRACES: %d, ONE PER CDP, TRACES PER ENSEMBLE 1 (BYTES 3213-3214)", traces_of(s)),
        printf_text("SAMPLES PER TRACE: %d IN BYTES 3221-3222, 115-116", samples_of(s)),
        printf_text("SAMPLE FORMAT: %s, BYTES 3225-3226", sample_format_text(code)),
        printf_text("COORDINATE SCALAR: %d IN BYTES 71-72, X AND Y IN CENTIMETRES", kSegyStandardCoordinateScalar),
        "MEASUREMENT SYSTEM 1 METRES (BYTES 3255-3256), COORDINATE UNITS 1 (89-90)",
        "CDP X, Y IN BYTES 181-188; SOURCE X, Y (73-80), RECEIVER X, Y (81-88) = CDP",
        "INLINE 1 IN BYTES 189-192, CROSSLINE = TRACE NUMBER IN BYTES 193-196",
        "CDP NUMBER = TRACE NUMBER IN BYTES 21-24, SHOTPOINT = TRACE IN 197-200",
        "TRACE SEQUENCE NUMBER FROM 1 IN LINE (BYTES 1-4) AND IN FILE (5-8)",
        "TRACE ID 1 SEISMIC (BYTES 29-30), SORTING CODE 4 STACKED (3229-3230)",
        "REVISION 0100 (3501-3502), FIXED LENGTH 1 (3503-3504), EXTENDED HEADERS 0",
        printf_text("X OF TRACE 1: %.2f M, THE LEAST X OF THE MODEL; TRACES DX APART", a.first_x),
        depth ? printf_text("LAST SAMPLE AT %.6g M; IMPEDANCE, VELOCITY CUT AT 3500 M, THE IMAGE IS NOT",
                            static_cast<double>(s.step) * (samples_of(s) - 1))
              : printf_text("LAST SAMPLE AT %.6g S", static_cast<double>(s.step) * (samples_of(s) - 1)),
    };
    // The datum cards come last, as 22 and 23, so their absence does not shift the others.
    if (a.has_datum) {
        cards.push_back(
            printf_text("DATUM: FIRST SAMPLE (DEPTH 0, TIME 0) AT MODEL ELEVATION %.2f M", a.datum_elevation));
        cards.push_back("ELEVATIONS AND DATUM IN BYTES 41-48, 53-60 IN CM, SCALAR -100 IN 69-70");
    }
    std::string header(kTextHeaderBytes, ' ');
    for (int n = 1; n <= 40; ++n) {
        std::string text;
        // Cards past the end of the list get their number and no text. A list grown beyond 38
        // entries would lose its cards 39 and 40 to the fixed texts below.
        if (n <= static_cast<int>(cards.size())) {
            text = cards[static_cast<std::size_t>(n - 1)];
        }
        // SEG-Y revision 1 prescribes the texts of cards 39 and 40, so they are set by number and
        // not by their place in the list.
        if (n == 39) {
            text = "SEG Y REV1";
        }
        if (n == 40) {
            text = "END TEXTUAL HEADER";
        }
        put_card(header, n, printf_text("C%02d %s", n, text.c_str()));
    }
    return header;
}

double segy_interval_value(float step, SegyDomain domain) {
    // The single-precision product absorbs the error of the stored step: 0.0025 s is held as about
    // 0.00249999994, which in double precision would give 2499.99994 and be cut to 2499; in single
    // precision the product rounds to 2500.
    const float product = domain == SegyDomain::depth ? step * 1000.0f : step * 1000000.0f;
    return std::trunc(static_cast<double>(product));
}

// Tests run from the sizes to the step, the datum and the positions, and the first failure is
// returned. The order matters: traces_of in the last loop casts the column count to int, which
// holds only once the size test has passed. write_segy calls this before either writer, and the
// fill functions repeat none of these tests.
std::string check_segy_section(const SegySection& s) {
    if (s.grid.rows > static_cast<std::size_t>(kSegyMaxSamples)) {
        return printf_text(
            "samples per trace (bytes 3221-3222 and 115-116): %zu is above %d, the largest "
            "the 16-bit field holds",
            s.grid.rows, kSegyMaxSamples);
    }
    // Trace numbers run from 1, so the last one equals the column count, and that must fit the
    // signed 32-bit fields.
    if (s.grid.cols > static_cast<std::size_t>(INT32_MAX)) {
        return printf_text("traces: %zu is above %d, the largest trace number the 32-bit fields hold", s.grid.cols,
                           INT32_MAX);
    }
    const bool depth = s.domain == SegyDomain::depth;
    const char* key = depth ? "DZ" : "DT";
    const char* unit = depth ? "mm" : "us";
    const double interval = segy_interval_value(s.step, s.domain);
    const double step = static_cast<double>(s.step);
    // Written as a negated range so that a NaN, for which every comparison is false, is refused
    // too.
    if (!(interval >= 1.0 && interval <= kSegyMaxInterval)) {
        // The largest step in the unit the user gives it: 32.767 m for depth, 0.032767 s for time.
        const double limit = depth ? kSegyMaxInterval / 1000.0 : kSegyMaxInterval / 1000000.0;
        // Separates a step that is too small, negative or not finite from one that is merely too
        // large, as only the latter is helped by naming an upper limit. A DT of 0.0000005 s gives
        // 0 us and lands here.
        if (!std::isfinite(step) || !(interval >= 1.0)) {
            return printf_text(
                "sample interval (bytes 3217-3218 and 117-118): %s %g %s gives %.0f %s; the "
                "field holds 1 to %d %s",
                key, step, depth ? "m" : "s", std::isfinite(interval) ? interval : 0.0, unit, kSegyMaxInterval, unit);
        }
        return printf_text(
            "sample interval (bytes 3217-3218 and 117-118): %s %g %s is %.0f %s, above the "
            "16-bit limit of %d %s (%s at most %g %s)",
            key, step, depth ? "m" : "s", interval, unit, kSegyMaxInterval, unit, key, limit, depth ? "m" : "s");
    }
    const bool standard = s.layout == SegyLayout::standard;
    // Only the standard layout puts the datum into number fields; the specified one prints it in
    // its text header, so its size does not matter there.
    if (standard && s.about.has_datum &&
        !(std::isfinite(s.about.datum_elevation) && fits_int32(s.about.datum_elevation * 100.0))) {
        return printf_text("datum elevation (bytes 53-56): %g m does not fit the 32-bit field in cm",
                           s.about.datum_elevation);
    }
    // Every trace is tested before anything is written, because fill_segy_trace_header casts these
    // same values to 32 bits without a test. The limit depends on the layout: centimetres run out
    // near 21 475 km, metres at a hundred times that.
    for (int i = 0; i < traces_of(s); ++i) {
        const double x = coordinate_value(s, position_x(s, i));
        const double y = coordinate_value(s, position_y(s, i));
        const char* unit_name = standard ? "cm" : "m";
        if (!fits_int32(x)) {
            return printf_text("%s of trace %d: x position %g m does not fit the 32-bit field in %s",
                               standard ? "CDP X (bytes 181-184)" : "source X (bytes 73-76)", i + 1,
                               static_cast<double>(position_x(s, i)), unit_name);
        }
        if (!fits_int32(y)) {
            return printf_text("%s of trace %d: y position %g m does not fit the 32-bit field in %s",
                               standard ? "CDP Y (bytes 185-188)" : "source Y (bytes 77-80)", i + 1,
                               static_cast<double>(position_y(s, i)), unit_name);
        }
    }
    return "";
}

// Clearing first gives every field not set here the value 0, whatever the buffer held. The
// specified layout gets just interval, sample count and format; the rest belongs to the standard
// layout.
void fill_segy_binary_header(const SegySection& s, char* h) {
    std::memset(h, 0, SEGY_BINARY_HEADER_SIZE);
    set_binary_field(h, SEGY_BIN_INTERVAL, interval_of(s));
    set_binary_field(h, SEGY_BIN_SAMPLES, samples_of(s));
    set_binary_field(h, SEGY_BIN_FORMAT, format_of(s));
    if (s.layout != SegyLayout::standard) {
        return;
    }
    set_binary_field(h, SEGY_BIN_LINE_NUMBER, 1);
    set_binary_field(h, SEGY_BIN_TRACES, 1); // traces per ensemble: one per CDP
    set_binary_field(h, SEGY_BIN_ENSEMBLE_FOLD, 1);
    set_binary_field(h, SEGY_BIN_SORTING_CODE, 4);       // horizontally stacked
    set_binary_field(h, SEGY_BIN_MEASUREMENT_SYSTEM, 1); // metres
    set_binary_field(h, SEGY_BIN_SEGY_REVISION, 0x0100);
    set_binary_field(h, SEGY_BIN_TRACE_FLAG, 1); // fixed-length traces
    set_binary_field(h, SEGY_BIN_EXT_HEADERS, 0);
}

// Trace i counts from 0 while the numbers in the header count from 1. The buffer is cleared on
// each call, so the writers can reuse one for all traces. Source, receiver and CDP share one
// position, as the section is zero-offset.
void fill_segy_trace_header(const SegySection& s, int i, char* h) {
    std::memset(h, 0, SEGY_TRACE_HEADER_SIZE);
    const std::int32_t n = i + 1;
    const auto X = static_cast<std::int32_t>(coordinate_value(s, position_x(s, i)));
    const auto Y = static_cast<std::int32_t>(coordinate_value(s, position_y(s, i)));
    const bool standard = s.layout == SegyLayout::standard;
    set_trace_field(h, SEGY_TR_SEQ_LINE, n);
    set_trace_field(h, SEGY_TR_SEQ_FILE, standard ? n : 1); // the specified layout: 1 in every trace
    set_trace_field(h, SEGY_TR_FIELD_RECORD, n);
    set_trace_field(h, SEGY_TR_ENSEMBLE, n);
    // A negative scalar divides in SEG-Y, so 1290 with -100 reads as 12.9 m. It has to match the
    // unit coordinate_value returns for the same layout.
    set_trace_field(h, SEGY_TR_SOURCE_GROUP_SCALAR, standard ? kSegyStandardCoordinateScalar : 1);
    set_trace_field(h, SEGY_TR_SOURCE_X, X);
    set_trace_field(h, SEGY_TR_SOURCE_Y, Y);
    set_trace_field(h, SEGY_TR_GROUP_X, X);
    set_trace_field(h, SEGY_TR_GROUP_Y, Y);
    set_trace_field(h, SEGY_TR_SAMPLE_COUNT, samples_of(s));
    set_trace_field(h, SEGY_TR_SAMPLE_INTER, interval_of(s));
    set_trace_field(h, SEGY_TR_CDP_X, X);
    set_trace_field(h, SEGY_TR_CDP_Y, Y);
    if (!standard) {
        return;
    }
    set_trace_field(h, SEGY_TR_NUMBER_ORIG_FIELD, 1);
    set_trace_field(h, SEGY_TR_NUM_IN_ENSEMBLE, 1);
    set_trace_field(h, SEGY_TR_TRACE_ID, 1); // seismic data
    set_trace_field(h, SEGY_TR_SUMMED_TRACES, 1);
    set_trace_field(h, SEGY_TR_STACKED_TRACES, 1);
    set_trace_field(h, SEGY_TR_DATA_USE, 1); // production
    // Without a datum the elevation fields stay 0 and the scalar is a neutral 1.
    set_trace_field(h, SEGY_TR_ELEV_SCALAR, s.about.has_datum ? kSegyStandardCoordinateScalar : 1);
    if (s.about.has_datum) {
        // The zero-offset section is recorded on the datum: surface and datum elevations agree.
        const auto datum = static_cast<std::int32_t>(std::lround(s.about.datum_elevation * 100.0));
        for (const SEGY_FIELD field :
             {SEGY_TR_RECV_GROUP_ELEV, SEGY_TR_SOURCE_SURF_ELEV, SEGY_TR_RECV_DATUM_ELEV, SEGY_TR_SOURCE_DATUM_ELEV}) {
            set_trace_field(h, field, datum);
        }
    }
    set_trace_field(h, SEGY_TR_COORD_UNITS, 1); // length (metres, scaled)
    set_trace_field(h, SEGY_TR_INLINE, 1);
    set_trace_field(h, SEGY_TR_CROSSLINE, n);
    set_trace_field(h, SEGY_TR_SHOT_POINT, n);
    set_trace_field(h, SEGY_TR_SHOT_POINT_SCALAR, 1);
}

// The grid is stored row by row, so one trace is a column: its samples lie a full row of traces
// apart and are gathered one by one. The buffer out must hold 4 bytes per sample.
void encode_segy_samples(const SegySection& s, int i, char* out) {
    const std::size_t traces = s.grid.cols;
    const int samples = samples_of(s);
    for (int j = 0; j < samples; ++j) {
        const float v = s.grid.values[static_cast<std::size_t>(j) * traces + static_cast<std::size_t>(i)];
        // Copying bytes avoids any demand on the alignment of out, which in write_specified points
        // into the middle of a char buffer, behind the trace header.
        std::memcpy(out + 4 * static_cast<std::size_t>(j), &v, sizeof v);
    }
    // Converts the gathered native floats in place, so it must follow the loop and run once per
    // filling; a second run would convert words already converted.
    segy_from_native(format_of(s), samples, out);
}

} // namespace tessik
