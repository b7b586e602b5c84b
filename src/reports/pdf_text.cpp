#include "reports/pdf_document.h"

namespace halvik {

// Shooter and club names come as UTF-8; the base-14 fonts take single bytes. Latin-1 letters
// (the Nordic and German ones among them) are the same code points in WinAnsi.
std::string to_win_ansi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 1;
        char32_t code = lead;
        if (lead >= 0xF0) {
            length = 4;
            code = lead & 0x07u;
        } else if (lead >= 0xE0) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xC0) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0x80) {
            code = 0xFFFD;  // a stray continuation byte
        }
        bool valid = i + length <= utf8.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0u) == 0x80u;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (!valid) {
            code = 0xFFFD;
            length = 1;
        }
        const bool latin1 = code < 0x80 || (code >= 0xA0 && code <= 0xFF);
        out.push_back(latin1 ? static_cast<char>(code) : '?');
        i += length;
    }
    return out;
}

}  // namespace halvik
