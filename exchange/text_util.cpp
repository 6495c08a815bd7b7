// "%g" texts, trimming and the flag-word table.
#include "exchange/text_util.h"

#include "exchange/number_text.h"

namespace tessik {

namespace {

// word equals table_word when ASCII capitals are taken as small letters.
bool same_word_ignoring_case(const std::string& word, const char* table_word) {
    // Only word is converted to small letters, so the entries of the flag tables must themselves
    // be in small letters.
    std::size_t i = 0;
    for (; i < word.size() && table_word[i] != '\0'; ++i) {
        char c = word[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != table_word[i]) {
            return false;
        }
    }
    // Both texts must end together: "ye" against "yes" leaves the loop at 2 with 's' still to
    // come, and is no match.
    return i == word.size() && table_word[i] == '\0';
}

} // namespace

std::string general_text(double v) {
    std::string out;
    append_general(out, v);
    return out;
}

std::string trim_text(const std::string& text, const char* blanks) {
    const std::size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos) {
        return std::string();
    }
    // A character outside blanks exists here, so the second search succeeds. In " \tDX \r\n" it
    // runs from 2 to 3, a length of 2.
    return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

bool split_key_value(const std::string& line, std::string& key, std::string& value, const char* blanks) {
    const std::string text = trim_text(line, blanks);
    if (text.empty() || text[0] == '#') {
        return false;
    }
    // Only the first "=" splits, so "a = b = c" gives the value "b = c". When the result is false,
    // key and value are untouched.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        return false;
    }
    key = trim_text(text.substr(0, equals), blanks);
    value = trim_text(text.substr(equals + 1), blanks);
    return true;
}

// Words are compared as text, not as numbers, so "1.0" is unknown although "1" and "1.00" are
// listed.
FlagWord classify_flag_word(const std::string& word) {
    for (const char* set : kFlagWordsSet) {
        if (same_word_ignoring_case(word, set)) {
            return FlagWord::yes;
        }
    }
    for (const char* clear : kFlagWordsClear) {
        if (same_word_ignoring_case(word, clear)) {
            return FlagWord::no;
        }
    }
    return FlagWord::unknown;
}

void append_xml_escaped(std::string& out, const std::string& text) {
    // Each source character is handled once, so the "&" of an entity just written is not escaped
    // again. Apostrophes pass unchanged, so an attribute value needs double quotes around it.
    for (char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += ch;
        }
    }
}

} // namespace tessik
