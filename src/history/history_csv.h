#pragma once
// The history as comma-separated values (RFC 4180: a header row, CRLF line ends, a field in
// double quotes when it holds a comma, a quote or a line break, a quote doubled inside).

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "history/history_records.h"

namespace halvik {

std::string csv_field(std::string_view text);

// The session's date and start as "2027-01-04 09:30:12" local time, or the session's date text
// when its start time is not known.
std::string session_date_text(const HistorySession& session);

// id, date, shooter, discipline, kind, shots, total, inner tens, mean radius: one row each.
void write_sessions_csv(std::ostream& out, const std::vector<HistorySession>& sessions);
// One row per shot with its session id.
void write_shots_csv(std::ostream& out,
                     const std::vector<std::pair<std::int64_t, HistoryShot>>& shots);

}  // namespace halvik
