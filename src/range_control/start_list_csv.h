#pragma once
// A start list written back as the CSV it is read from, so that what the officer edits is
// checked by the same reader as an imported file.

#include <string>
#include <vector>

#include "range_control/start_list.h"

namespace halvik::range {

inline constexpr const char* kStartListColumns =
    "relay,lane,shooter,club,discipline,series,decimals,shots";

// One record: a field with a comma, a double quote or spaces at its ends is quoted.
std::string csv_record(const std::vector<std::string>& fields);
// The eight fields of an entry, in the columns' order.
std::vector<std::string> start_list_fields(const StartEntry& entry);
// The column names and one record a line.
std::string start_list_csv(const std::vector<std::vector<std::string>>& records);
std::string start_list_csv(const StartList& list);

}  // namespace halvik::range
