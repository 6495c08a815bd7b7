// Small text helpers shared by the readers and message writers of every program:
//   general_text(2.5)                  -> "2.5"  (printf "%g" in the C locale, whatever the locale)
//   trim_text(" \tDX \r\n")            -> "DX"   (C-locale white space off both ends)
//   trim_text("\v DX \n", " \t\r\n")   -> "\v DX" (only the characters given)
//   split_key_value(" DX = 15 ", k, v) -> true, k "DX", v "15"
//   classify_flag_word("Yes")          -> FlagWord::yes; "off" -> FlagWord::unknown
// A reader decides itself what an unknown flag word means (rastermodel: set, depthmig: clear).
#pragma once

#include <string>

namespace tessik {

// Appends text with &, <, > and " written as XML entities (attribute values and element text).
void append_xml_escaped(std::string& out, const std::string& text);

// v as printf("%g") writes it in the C locale (six significant digits).
std::string general_text(double v);

// The white space of the C locale: blank, tab, line feed, carriage return, vertical tab, form feed.
inline constexpr const char* kCWhiteSpace = " \t\n\r\v\f";

// text without the characters of blanks (a nul-terminated set) at its start and end.
std::string trim_text(const std::string& text, const char* blanks = kCWhiteSpace);

// One line of a parameter file: false for a line that is empty or starts with "#" once trimmed,
// or that holds no "="; else true with the text before the first "=" as key and the text after it
// as value, each trimmed. Trimming takes the characters of blanks off both ends.
[[nodiscard]] bool split_key_value(const std::string& line, std::string& key, std::string& value,
                                   const char* blanks = kCWhiteSpace);

// The words a parameter file may give for a flag, compared without regard to ASCII letter case.
inline constexpr const char* kFlagWordsSet[] = {"true", "1.00", "1", "t", "yes", "y"};
inline constexpr const char* kFlagWordsClear[] = {"false", "0.00", "0", "f", "no", "n"};

enum class FlagWord { yes, no, unknown };

// yes for a word of kFlagWordsSet, no for one of kFlagWordsClear, else unknown. The whole word
// must match (no trimming).
FlagWord classify_flag_word(const std::string& word);

} // namespace tessik
