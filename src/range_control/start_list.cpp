/*
 * Turns CSV text into a checked start list, looks entries up in it and builds the "init" lines for
 * a lane. read_start_list loads the bytes and parse_start_list walks them line by line:
 * split_record cuts a line into fields, the helpers check them, and the first error throws, so a
 * partly read list is never returned. These checks belong to the parser alone; a StartList built
 * through its constructor takes its entries as given.
 */
#include "range_control/start_list.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "range_link/message_parser.h"
#include "session/discipline_catalogue.h"

namespace halvik::range {
namespace {

// The header is compared with these names position by position, and parse_start_list then reads
// fields[0] to fields[7] by the same positions, so a change of order here must be made there too.
constexpr std::string_view kColumns[] = {"relay",      "lane",   "shooter",  "club",
                                         "discipline", "series", "decimals", "shots"};

// The carriage return counts as a blank because getline leaves it on lines that end in CR LF: "
// 12\r" becomes "12". Text of blanks alone gives an empty string.
std::string trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

// One CSV record: fields split at commas, a field in double quotes may hold commas and doubled
// quotes. A record never spans lines: every field becomes one line of the "init" message.
std::vector<std::string> split_record(std::string_view line, int number) {
    std::vector<std::string> fields;
    std::string field;
    // quoted is true only between the quotes; was_quoted lasts until the next comma, so that
    // spaces written inside quotes survive instead of being trimmed.
    bool quoted = false;
    bool was_quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // The doubled quote has to be tested before the closing one, or its first half would
            // end the field. In "A ""B""" the pairs each add one quote and the last, single one
            // closes.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && trimmed(field).empty()) {
            // A quote opens a field only when nothing but blanks came before it; these are
            // dropped. Later in an unquoted field, as in 5" it is an ordinary character.
            quoted = true;
            was_quoted = true;
            field.clear();
        } else if (c == ',') {
            fields.push_back(was_quoted ? field : trimmed(field));
            field.clear();
            was_quoted = false;
        } else {
            field += c;
        }
    }
    if (quoted) throw StartListError(number, "a quoted field is not closed");
    // The last field has no comma after it. A line ending in a comma therefore gives an empty last
    // field, which counts as a column.
    fields.push_back(was_quoted ? field : trimmed(field));
    return fields;
}

// Accepts 1 to 100000, both included, which also makes the cast to int fit. Text that does not
// parse and a number out of range share one message.
int whole_number(const std::string& text, std::string_view column, int number) {
    const auto value = parse_decimal_integer(text);
    if (!value || *value < 1 || *value > 100000) {
        throw StartListError(
            number, std::string(column) + " is not a whole number above 0: \"" + text + "\"");
    }
    return static_cast<int>(*value);
}

bool has_control_character(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Without the cast, a platform with signed char would see the bytes of UTF-8 letters as
        // negative, below 0x20, and refuse a name with an accent.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

}  // namespace

// The order is that of the message body. Nothing is checked here: a field with a line feed would
// shift the lines after it, which the parser's control character check prevents for entries read
// from CSV.
std::vector<std::string> init_body(const StartEntry& entry) {
    return {entry.shooter,
            entry.club,
            entry.discipline,
            entry.series,
            entry.decimals ? "ON" : "OFF",
            std::to_string(entry.shots)};
}

std::vector<StartEntry> StartList::relay(int relay) const {
    std::vector<StartEntry> found;
    std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(found),
                 [relay](const StartEntry& e) { return e.relay == relay; });
    std::sort(found.begin(), found.end(),
              [](const StartEntry& a, const StartEntry& b) { return a.lane < b.lane; });
    return found;
}

// The pointer leads into this list's own vector, so it is valid only while the list lives and is
// not assigned to. Do not keep one from a temporary list.
const StartEntry* StartList::find(int relay, int lane) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const StartEntry& e) {
        return e.relay == relay && e.lane == lane;
    });
    return it != entries_.end() ? &*it : nullptr;
}

bool StartList::has_lane(int lane) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [lane](const StartEntry& e) { return e.lane == lane; });
}

StartList parse_start_list(std::string_view csv) {
    std::vector<StartEntry> entries;
    std::set<std::pair<int, int>> taken;  // (relay, lane)
    bool header_seen = false;
    int number = 0;
    std::istringstream in{std::string(csv)};
    std::string line;
    while (std::getline(in, line)) {
        ++number;
        // Left in place, the mark would become part of the first column name and "relay" would not
        // match.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // a BOM
        // Blank lines are skipped before and after the header but still counted, so an error names
        // the line as an editor shows it.
        if (trimmed(line).empty()) continue;
        std::vector<std::string> fields = split_record(line, number);
        // Comes before any access by index: everything below relies on exactly eight fields.
        if (fields.size() != std::size(kColumns)) {
            throw StartListError(number, "expected " + std::to_string(std::size(kColumns)) +
                                             " columns, found " + std::to_string(fields.size()));
        }
        if (!header_seen) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                std::string name = fields[i];
                // Column names match in any ASCII case, so "Relay" passes. The lambda takes
                // unsigned char because tolower is undefined for negative values.
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (name != kColumns[i]) {
                    throw StartListError(number, "column " + std::to_string(i + 1) + " must be \"" +
                                                     std::string(kColumns[i]) + "\", found \"" +
                                                     fields[i] + "\"");
                }
            }
            header_seen = true;
            continue;
        }
        for (const std::string& field : fields) {
            if (has_control_character(field)) {
                throw StartListError(number, "a field holds a control character");
            }
        }
        StartEntry entry;
        entry.relay = whole_number(fields[0], "relay", number);
        entry.lane = whole_number(fields[1], "lane", number);
        entry.shooter = fields[2];
        entry.club = fields[3];
        entry.discipline = fields[4];
        entry.series = fields[5];
        entry.shots = whole_number(fields[7], "shots", number);
        if (entry.shooter.empty()) throw StartListError(number, "the shooter is empty");
        // Stops an unknown identifier while the list is read, rather than when ShotScorer is first
        // asked to score a shot with it.
        if (find_discipline(entry.discipline) == nullptr) {
            throw StartListError(number, "unknown discipline \"" + entry.discipline + "\"");
        }
        // Exact, unlike the column names: "on" is refused.
        if (fields[6] == "ON" || fields[6] == "OFF") {
            entry.decimals = fields[6] == "ON";
        } else {
            throw StartListError(number, "decimals must be ON or OFF, found \"" + fields[6] + "\"");
        }
        // insert reports false for a pair already present. Lane 3 may stand in relays 1 and 2, but
        // not twice in relay 1.
        if (!taken.insert({entry.relay, entry.lane}).second) {
            throw StartListError(number, "lane " + std::to_string(entry.lane) +
                                             " is named twice in relay " +
                                             std::to_string(entry.relay));
        }
        entries.push_back(std::move(entry));
    }
    // An empty text ends here with line number 0. A header with no entries below it is accepted
    // and gives an empty list.
    if (!header_seen) throw StartListError(number, "no column line");
    return StartList(std::move(entries));
}

StartList read_start_list(const std::string& path) {
    // Binary mode passes the bytes on unchanged; carriage returns are dealt with by the parser.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return parse_start_list(text.str());
}

}  // namespace halvik::range
