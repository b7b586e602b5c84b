// The journal's line format: an event as tab-separated key=value fields behind a checksum.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>

#include "session/session_journal.h"

namespace halvik {
namespace {

// Turns journal events into checksummed text lines and back. Encoding visits the event, collects
// its fields as escaped key=value text and puts the CRC-32 of that text in front. Decoding goes
// the other way: checksum first, then splitting and unescaping, then building the event from the
// fields by key. The keys and words written by the encoder must match those the decoder looks up,
// and a line that fails at some step yields no event rather than a partial one.
std::uint32_t crc32(std::string_view text) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : text) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) {
            // Zero minus the low bit is all ones when that bit is set and zero otherwise, so the
            // polynomial is mixed in without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Texts may hold anything but the separators of a line.
std::string escape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The percent sign is escaped too, or unescape would take a literal one for a code. A tab
        // becomes "%09" and a newline "%0A", which keeps an event on one line. Bytes from 0x80 up
        // pass through, so UTF-8 text stays as it is. An equals sign needs no escape because the
        // decoder splits at the first one.
        if (c == '%' || c == '\t' || byte < 0x20 || byte == 0x7F) {
            // Room for the percent sign, two hex digits and the terminating null.
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", byte);
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

// Reverses escape. A percent sign without two hex digits after it makes the whole text invalid, so
// damaged text is not passed on half decoded.
std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2, and 0 + 2 >= 2 rejects it, while
        // "%41" has size 3 and passes.
        if (i + 2 >= text.size()) return std::nullopt;
        unsigned value = 0;
        const auto [end, error] =
            std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        // from_chars also succeeds when it stops early, as on "4G", so the end pointer must show
        // that both digits were used.
        if (error != std::errc() || end != text.data() + i + 3) return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

// Seventeen significant digits are enough for a double to read back as the same value. 0.1 is
// written as 0.10000000000000001.
std::string number(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// These words are stored in journals and compared literally in decode_event, so changing one makes
// existing lines with it unreadable.
const char* kind_name(JournalShotKind kind) {
    switch (kind) {
        case JournalShotKind::counted:
            return "counted";
        case JournalShotKind::sighter:
            return "sighter";
        case JournalShotKind::miss:
            return "miss";
    }
    return "counted";
}

// decode_event matches against these same words through this function, so a renamed word changes
// both directions but no longer matches older lines.
const char* end_name(SessionEnd how) {
    switch (how) {
        case SessionEnd::kept:
            return "kept";
        case SessionEnd::cleared:
            return "cleared";
        case SessionEnd::archived:
            return "archived";
        case SessionEnd::discarded:
            return "discarded";
    }
    return "kept";
}

// Builds one line's text, starting with the event name. Each add returns the object so that calls
// can be chained, and line() leaves the text unchanged.
class Fields {
  public:
    explicit Fields(const char* event) : text_(event) {}
    Fields& add(const char* key, std::string_view value) {
        text_ += '\t';
        text_ += key;
        text_ += '=';
        text_ += escape(value);
        return *this;
    }
    // Needed because a string literal would otherwise prefer the bool overload: pointer to bool is
    // a built-in conversion and beats the one to string_view. The text would then be written as
    // "1".
    Fields& add(const char* key, const char* value) { return add(key, std::string_view(value)); }
    Fields& add(const char* key, double value) { return add(key, number(value)); }
    Fields& add(const char* key, int value) { return add(key, std::to_string(value)); }
    Fields& add(const char* key, bool value) { return add(key, value ? "1" : "0"); }
    // The checksum covers the escaped text after the first tab, without the newline. It is padded
    // to eight digits because the decoder expects the tab at index 8.
    std::string line() const {
        char sum[12];
        std::snprintf(sum, sizeof sum, "%08x", crc32(text_));
        return std::string(sum) + '\t' + text_ + '\n';
    }

  private:
    std::string text_;
};

// One overload for each kind of event. A new kind needs one here and a matching branch in
// decode_event, and the compiler asks only for the first.
struct Encoder {
    std::string operator()(const JournalStart& s) const {
        Fields fields("start");
        // Left out when unset. The decoder tests for this key, as for "started" and "master", and
        // otherwise keeps the default of the struct.
        if (!s.id.empty()) fields.add("id", s.id);
        if (s.started > 0) fields.add("started", s.started);
        fields.add("discipline", s.discipline)
            .add("decimals", s.decimals)
            .add("shooter", s.shooter)
            .add("club", s.club)
            .add("series", s.series)
            .add("date", s.date)
            .add("phase", to_string(s.phase))
            .add("bullet_test_mode", s.bullet_test_mode)
            .add("match_discipline", s.match_discipline)
            .add("match_shots", s.match_shots)
            .add("match_time", s.match_time)
            .add("sighter_time", s.sighter_time);
        if (!s.master_address.empty()) fields.add("master", s.master_address);
        return fields.line();
    }
    std::string operator()(const JournalShot& s) const {
        Fields fields("shot");
        fields.add("kind", kind_name(s.kind))
            .add("n", s.number)
            .add("x", s.x)
            .add("y", s.y)
            .add("score", s.score)
            .add("decimal", s.decimal_score)
            .add("inner", s.inner)
            .add("kept_sighter", s.kept_sighter)
            .add("string", s.string)
            .add("time", s.time);
        // An absent reading has no key at all, so the decoder can tell it from four zeros.
        if (s.raw) {
            const auto& r = *s.raw;
            fields.add("raw", std::to_string(r[0]) + "," + std::to_string(r[1]) + "," +
                                  std::to_string(r[2]) + "," + std::to_string(r[3]));
        }
        fields.add("temp", s.temp).add("target", s.target);
        if (s.covariance) {
            const auto& c = *s.covariance;
            fields.add("cov", number(c[0]) + "," + number(c[1]) + "," + number(c[2]));
        }
        return fields.line();
    }
    std::string operator()(const JournalRemoval& r) const {
        return Fields("remove").add("n", r.number).line();
    }
    std::string operator()(const JournalClear&) const { return Fields("clear").line(); }
    std::string operator()(const JournalPhase& p) const {
        return Fields("phase")
            .add("phase", to_string(p.phase))
            .add("elapsed", p.elapsed)
            .add("sighters", p.sighters_practise)
            .line();
    }
    std::string operator()(const JournalResume&) const { return Fields("resume").line(); }
    std::string operator()(const JournalEnd& e) const {
        return Fields("end").add("how", end_name(e.how)).line();
    }
};

// The fields of a decoded line; a missing or malformed field makes the line unreadable.
class Reader {
  public:
    // Errors are collected in ok_ instead of being returned, so decode_event can read its fields
    // in a row and the caller checks ok() once afterwards. Values returned after a failure are
    // placeholders.
    explicit Reader(std::map<std::string, std::string> fields) : fields_(std::move(fields)) {}
    std::string text(const char* key) {
        auto found = fields_.find(key);
        if (found == fields_.end()) {
            ok_ = false;
            return {};
        }
        return found->second;
    }
    bool has(const char* key) const { return fields_.count(key) > 0; }
    // The whole text must be used up: "1.5x" parses as 1.5 but leaves the "x", which marks the
    // line as bad. An empty text fails as well.
    double real(const char* key) {
        const std::string t = text(key);
        double value = 0;
        const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
        if (error != std::errc() || end != t.data() + t.size()) ok_ = false;
        return value;
    }
    int integer(const char* key) {
        const std::string t = text(key);
        int value = 0;
        const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
        if (error != std::errc() || end != t.data() + t.size()) ok_ = false;
        return value;
    }
    // Nonzero counts as true; a missing or non-numeric field still clears ok_ through integer().
    bool flag(const char* key) { return integer(key) != 0; }
    AppStatus status(const char* key) {
        const std::string t = text(key);
        // Relies on the status values running from 0 to kAppStatusCount - 1 without gaps, as the
        // loop casts each index to a status.
        for (int i = 0; i < kAppStatusCount; ++i) {
            const auto candidate = static_cast<AppStatus>(i);
            if (to_string(candidate) == t) return candidate;
        }
        ok_ = false;
        return AppStatus::PRACTISE;
    }
    bool ok() const { return ok_; }

  private:
    std::map<std::string, std::string> fields_;
    bool ok_ = true;
};

// "xx,yy,xy": three numbers ("nan" where a term is unknown).
std::optional<CovarianceRow> covariance_field(const std::string& text) {
    CovarianceRow row{};
    std::size_t begin = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        // The last part runs to the end of the text, so a fourth number is not ignored: in
        // "1,2,3,4" the third part is "3,4", and parsing stops at its comma.
        const std::size_t comma = i < 2 ? text.find(',', begin) : text.size();
        if (comma == std::string::npos) return std::nullopt;
        const std::string part = text.substr(begin, comma - begin);
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), row[i]);
        if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
        begin = comma + 1;
    }
    return row;
}

// Returns nothing for an unknown event name or word, but a missing or malformed field may only
// show in the reader. The result therefore counts only if r.ok() still holds.
std::optional<JournalEvent> decode_event(std::string_view event, Reader& r) {
    if (event == "start") {
        JournalStart s;
        if (r.has("id")) s.id = r.text("id");
        if (r.has("started")) s.started = r.real("started");
        s.discipline = r.text("discipline");
        s.decimals = r.flag("decimals");
        s.shooter = r.text("shooter");
        s.club = r.text("club");
        s.series = r.text("series");
        s.date = r.text("date");
        s.phase = r.status("phase");
        s.bullet_test_mode = r.flag("bullet_test_mode");
        s.match_discipline = r.text("match_discipline");
        s.match_shots = r.integer("match_shots");
        s.match_time = r.integer("match_time");
        s.sighter_time = r.integer("sighter_time");
        if (r.has("master")) s.master_address = r.text("master");
        return s;
    }
    if (event == "shot") {
        JournalShot s;
        const std::string kind = r.text("kind");
        if (kind == "counted") {
            s.kind = JournalShotKind::counted;
        } else if (kind == "sighter") {
            s.kind = JournalShotKind::sighter;
        } else if (kind == "miss") {
            s.kind = JournalShotKind::miss;
        } else {
            return std::nullopt;
        }
        s.number = r.integer("n");
        s.x = r.real("x");
        s.y = r.real("y");
        s.score = r.real("score");
        s.decimal_score = r.real("decimal");
        s.inner = r.flag("inner");
        // Journals written before sighters were kept mark only the uncounted ones.
        s.kept_sighter =
            r.has("kept_sighter") ? r.flag("kept_sighter") : s.kind == JournalShotKind::sighter;
        s.string = r.integer("string");
        s.time = r.real("time");
        if (r.has("raw")) {
            std::array<int, 4> raw{};
            const std::string t = r.text("raw");
            const char* p = t.data();
            const char* end = t.data() + t.size();
            for (int i = 0; i < 4; ++i) {
                // Each number starts where the last one stopped. In "10,20,30,40" the first read
                // stops at the comma, which is checked and skipped before the next.
                const auto [next, error] = std::from_chars(p, end, raw[i]);
                if (error != std::errc()) return std::nullopt;
                p = next;
                if (i < 3) {
                    if (p == end || *p != ',') return std::nullopt;
                    ++p;
                }
            }
            // Text left after the fourth number, such as a fifth value, rejects the line.
            if (p != end) return std::nullopt;
            s.raw = raw;
        }
        s.temp = r.integer("temp");
        s.target = r.integer("target");
        if (r.has("cov")) {
            s.covariance = covariance_field(r.text("cov"));
            if (!s.covariance) return std::nullopt;
        }
        return s;
    }
    if (event == "remove") return JournalRemoval{r.integer("n")};
    if (event == "clear") return JournalClear{};
    if (event == "phase") {
        JournalPhase p;
        p.phase = r.status("phase");
        p.elapsed = r.real("elapsed");
        p.sighters_practise = r.flag("sighters");
        return p;
    }
    if (event == "resume") return JournalResume{};
    if (event == "end") {
        const std::string how = r.text("how");
        // A word that matches none of these falls through to the empty result below.
        for (SessionEnd e :
             {SessionEnd::kept, SessionEnd::cleared, SessionEnd::archived, SessionEnd::discarded}) {
            if (how == end_name(e)) return JournalEnd{e};
        }
    }
    return std::nullopt;
}

}  // namespace

std::string encode_journal_line(const JournalEvent& event) {
    return std::visit(Encoder{}, event);
}

// Expects the line without its newline. One left on would become part of the body and fail the
// checksum.
std::optional<JournalEvent> decode_journal_line(std::string_view line) {
    const std::size_t tab = line.find('\t');
    // This also covers a line without a tab, since npos is not 8, and ensures that the eight
    // checksum characters read below exist.
    if (tab != 8) return std::nullopt;
    const std::string_view body = line.substr(tab + 1);
    std::uint32_t sum = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + 8, sum, 16);
    // Comparing before splitting means that a torn or altered line is normally dropped here,
    // before its fields are looked at.
    if (error != std::errc() || end != line.data() + 8 || sum != crc32(body)) {
        return std::nullopt;
    }
    std::map<std::string, std::string> fields;
    // A view into the caller's line, while the field values below are copies.
    std::string_view event;
    std::size_t start = 0;
    bool first = true;
    // The test is <= so that an empty field after a trailing tab is still seen and rejected for
    // having no equals sign. After the last field, start is size + 1 and the loop ends.
    while (start <= body.size()) {
        std::size_t stop = body.find('\t', start);
        if (stop == std::string_view::npos) stop = body.size();
        const std::string_view field = body.substr(start, stop - start);
        if (first) {
            event = field;
            first = false;
        } else {
            const std::size_t eq = field.find('=');
            if (eq == std::string_view::npos) return std::nullopt;
            auto value = unescape(field.substr(eq + 1));
            if (!value) return std::nullopt;
            // If a key occurs twice, the later value wins. Keys that decode_event does not ask for
            // are ignored.
            fields[std::string(field.substr(0, eq))] = *value;
        }
        start = stop + 1;
    }
    Reader reader(std::move(fields));
    auto decoded = decode_event(event, reader);
    // Both tests are needed: decode_event can return an event filled with placeholders after a
    // field failed to read.
    if (!decoded || !reader.ok()) return std::nullopt;
    return decoded;
}

}  // namespace halvik
