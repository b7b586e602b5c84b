#include "core/safe_file_name.h"

#include <cstdint>

namespace halvik {
namespace {

constexpr char kReplacement = '_';

// Length of the well-formed UTF-8 sequence starting at `at` (1 for ASCII), 0 when there is
// none; `code` receives its code point.
std::size_t utf8_sequence(std::string_view text, std::size_t at, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

bool forbidden(char32_t code) {
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return true;  // control characters
    switch (code) {
        case U'/':
        case U'\\':
        case U':':
        case U'*':
        case U'?':
        case U'"':
        case U'<':
        case U'>':
        case U'|':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string safe_file_name(std::string_view text) {
    std::string name;
    name.reserve(text.size());
    bool leading = true;  // still among the dots that open the name
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = utf8_sequence(text, at, code);
        if (length == 0) {  // a stray byte: one replacement for it
            name += kReplacement;
            ++at;
            leading = false;
            continue;
        }
        if (forbidden(code) || (leading && code == U'.')) {
            name += kReplacement;
        } else {
            name.append(text.substr(at, length));
            leading = false;
        }
        at += length;
    }
    if (name.empty()) name += kReplacement;
    return name;
}

}  // namespace halvik
