/*
 * Checks that writing a start list as CSV and parsing it gives equal entries, even with commas,
 * quotes and outer spaces in the names.
 */
#include "range_control/start_list_csv.h"

#include <gtest/gtest.h>

namespace halvik::range {
namespace {

TEST(StartListCsv, what_is_written_reads_back_the_same_whatever_the_names_hold) {
    const StartList list({
        {1, 3, "O'Brien, Anna", "Club \"North\"", "airrifle", "M", true, 60},
        {1, 4, " Per ", "", "airpistol", "A, B", false, 40},
        {2, 3, "Cai", "\"", "airrifle", "W", false, 10},
    });
    const std::string csv = start_list_csv(list);
    EXPECT_TRUE(csv.starts_with(std::string(kStartListColumns) + "\n"));
    EXPECT_EQ(parse_start_list(csv).entries(), list.entries());
}

TEST(StartListCsv, only_fields_that_need_it_are_quoted) {
    // A leading space earns quotes, an inner one does not, and an empty last field still leaves
    // its comma.
    EXPECT_EQ(csv_record({"1", "a b", "x,y", "say \"hi\"", " pad", ""}),
              "1,a b,\"x,y\",\"say \"\"hi\"\"\",\" pad\",");
}

}  // namespace
}  // namespace halvik::range
