/*
 * Writes start-list entries as CSV in the form parse_start_list reads: an entry becomes eight
 * strings, csv_record quotes and joins them, and the column line goes on top.
 */
#include "range_control/start_list_csv.h"

namespace halvik::range {

std::string csv_record(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& f = fields[i];
        if (i > 0) line += ',';
        // Unquoted, a comma would split the field and blanks at its ends would be trimmed by
        // split_record.
        const bool quote = f.find_first_of(",\"") != std::string::npos ||
                           (!f.empty() && (f.front() == ' ' || f.back() == ' ' ||
                                           f.front() == '\t' || f.back() == '\t'));
        if (!quote) {
            line += f;
            continue;
        }
        line += '"';
        for (char c : f) {
            // Doubles a quote inside the field: A "B" is written as "A ""B""".
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

std::vector<std::string> start_list_fields(const StartEntry& e) {
    return {std::to_string(e.relay),
            std::to_string(e.lane),
            e.shooter,
            e.club,
            e.discipline,
            e.series,
            e.decimals ? "ON" : "OFF",
            std::to_string(e.shots)};
}

// Takes the fields as plain text and checks none of them, so even a lane of "x" is written and
// left for the parser to refuse.
std::string start_list_csv(const std::vector<std::vector<std::string>>& records) {
    std::string text = std::string(kStartListColumns) + "\n";
    for (const auto& record : records) text += csv_record(record) + "\n";
    return text;
}

std::string start_list_csv(const StartList& list) {
    std::vector<std::vector<std::string>> records;
    for (const StartEntry& e : list.entries()) records.push_back(start_list_fields(e));
    return start_list_csv(records);
}

}  // namespace halvik::range
