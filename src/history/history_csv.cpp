/*
 * Writes sessions and shots as comma-separated rows to a stream the caller supplies. Each writer
 * sends its header and then one row per record through row(), which passes header names and values
 * alike through csv_field. Columns match the header by position alone, so a new column needs the
 * same place in both lists. Missing optional values become empty fields, so the columns after them
 * do not shift.
 */
#include "history/history_csv.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

namespace halvik {
namespace {

// The shortest text that reads back as the same number.
std::string number(double value) {
    // The longest shortest-form double has 24 characters, as in -2.2250738585072014e-308, so 32
    // are enough. to_chars writes no terminating zero, hence the string is built from both
    // pointers.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

template <typename T>
std::string optional_number(const std::optional<T>& value) {
    if (!value) return {};
    if constexpr (std::is_integral_v<T>) {
        return std::to_string(*value);
    } else {
        return number(*value);
    }
}

// A total as the station shows it: one decimal for decimal scoring, whole points otherwise.
std::string total_text(const HistorySession& s) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, s.decimals ? "%.1f" : "%.0f", s.total);
    return buffer;
}

void row(std::ostream& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out << ',';
        out << csv_field(fields[i]);
    }
    out << "\r\n";
}

}  // namespace

std::string csv_field(std::string_view text) {
    // Text without a special character passes unchanged; otherwise a,"b" becomes "a,""b""".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

std::string session_date_text(const HistorySession& session) {
    if (!session.start_time) return session.date;
    // floor rounds down where a bare cast would round towards zero: -0.5 gives -1, the second that
    // contains it, not 0.
    const auto when = static_cast<std::time_t>(std::floor(*session.start_time));
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

void write_sessions_csv(std::ostream& out, const std::vector<HistorySession>& sessions) {
    row(out, {"id", "date", "shooter", "discipline", "kind", "shots", "total", "inner tens",
              "mean radius"});
    for (const HistorySession& s : sessions) {
        // Stays empty when the session has no mean radius, which leaves the last field blank.
        char radius[32] = "";
        if (s.mean_radius) std::snprintf(radius, sizeof radius, "%.2f", *s.mean_radius);
        row(out, {std::to_string(s.id), session_date_text(s), s.shooter, s.discipline,
                  std::string(session_kind_text(s.kind)), std::to_string(s.shots_counted),
                  total_text(s), std::to_string(s.inner_tens), radius});
    }
}

void write_shots_csv(std::ostream& out,
                     const std::vector<std::pair<std::int64_t, HistoryShot>>& shots) {
    row(out, {"session id", "seq", "number", "kind", "x", "y", "score", "inner ten", "string",
              "time", "uncertainty xx", "uncertainty yy", "uncertainty xy", "raw1", "raw2", "raw3",
              "raw4", "temperature"});
    for (const auto& [session_id, s] : shots) {
        // Ten fixed fields, then three, four and one make the 18 of the header.
        std::vector<std::string> fields{std::to_string(session_id),
                                        std::to_string(s.seq),
                                        std::to_string(s.number),
                                        s.kind,
                                        optional_number(s.x),
                                        optional_number(s.y),
                                        number(s.score),
                                        s.inner_ten ? "1" : "0",
                                        std::to_string(s.string),
                                        number(s.time)};
        // Blanks are pushed for a missing uncertainty, as for missing raw values below, to keep
        // temperature under its heading.
        for (int i = 0; i < 3; ++i) {
            fields.push_back(s.uncertainty ? number((*s.uncertainty)[i]) : std::string());
        }
        for (int i = 0; i < 4; ++i) {
            fields.push_back(s.raw ? std::to_string((*s.raw)[i]) : std::string());
        }
        fields.push_back(optional_number(s.temperature));
        row(out, fields);
    }
}

}  // namespace halvik
