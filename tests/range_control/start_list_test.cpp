/*
 * Feeds CSV text to the start list parser and checks the entries, the lookups by relay and lane,
 * and the errors for bad input. Parsing is all or nothing: one bad row throws an error that
 * carries its line number, and no list is returned.
 */
#include "range_control/start_list.h"

#include <gtest/gtest.h>

namespace halvik::range {
namespace {

constexpr const char* kHeader = "relay,lane,shooter,club,discipline,series,decimals,shots\n";

TEST(StartList, reads_entries_with_quoted_fields_and_gives_each_its_init_lines) {
    // The text starts with a UTF-8 byte order mark and holds a blank line, a lane padded with
    // spaces and a CRLF ending; none of these may reach the entries.
    const StartList list =
        parse_start_list(std::string("\xEF\xBB\xBF") + kHeader +
                         "1,3,Anna Berg,Club,airrifle,M,OFF,60\n"
                         "\n"
                         "1, 4 ,\"Lind, Per\",\"The \"\"Old\"\" Club\",airpistol,W,ON,40\r\n"
                         "2,3,Cai,Club,50m_rifle,M,ON,10\n");
    ASSERT_EQ(list.entries().size(), 3U);
    const StartEntry* per = list.find(1, 4);
    ASSERT_NE(per, nullptr);
    EXPECT_EQ(per->shooter, "Lind, Per");
    EXPECT_EQ(per->club, "The \"Old\" Club");
    EXPECT_TRUE(per->decimals);
    EXPECT_EQ(per->shots, 40);
    // Relay and lane are left out here: the body holds the other six columns in file order, all as
    // text.
    EXPECT_EQ(init_body(*list.find(1, 3)),
              (std::vector<std::string>{"Anna Berg", "Club", "airrifle", "M", "OFF", "60"}));
    EXPECT_EQ(list.relay(1).size(), 2U);
    EXPECT_EQ(list.relay(2).at(0).shooter, "Cai");
    EXPECT_TRUE(list.has_lane(4));
    EXPECT_FALSE(list.has_lane(5));
    // Lane 4 shoots in relay 1 only, so has_lane finds it while a search in relay 2 gives null.
    EXPECT_EQ(list.find(2, 4), nullptr);
}

TEST(StartList, refuses_a_bad_file_with_the_line_number) {
    const struct {
        std::string body;  // after the column line
        int line;
        std::string told;
    } cases[] = {
        {"1,3,A,C,airrifle,M,OFF,60\n1,3,B,C,airrifle,M,OFF,60\n", 3,
         "lane 3 is named twice in relay 1"},
        {"1,3,A,C,AirRifle,M,OFF,60\n", 2, "unknown discipline \"AirRifle\""},
        {"1,x,A,C,airrifle,M,OFF,60\n", 2, "lane is not a whole number"},
        {"1,3,A,C,airrifle,M,OFF,0\n", 2, "shots is not a whole number"},
        {"1.5,3,A,C,airrifle,M,OFF,60\n", 2, "relay is not a whole number"},
        {"\n1,3,A,C,airrifle,M,yes,60\n", 3, "decimals must be ON or OFF"},
        {"1,3,A,C,airrifle,M,OFF\n", 2, "expected 8 columns, found 7"},
        {"1,3,\"A,C,airrifle,M,OFF,60\n", 2, "not closed"},
        {"1,3,A\x1B[2J,C,airrifle,M,OFF,60\n", 2, "control character"},
        {"1,3,,C,airrifle,M,OFF,60\n", 2, "the shooter is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        try {
            parse_start_list(kHeader + c.body);
            // Reached only when nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "accepted";
        } catch (const StartListError& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_NE(std::string(e.what()).find(c.told), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("line " + std::to_string(c.line)),
                      std::string::npos);
        }
    }
    // Column names must match too: eight columns with "name" for "shooter" are refused.
    EXPECT_THROW(parse_start_list("relay,lane,name,club,discipline,series,decimals,shots\n"),
                 StartListError);
    EXPECT_THROW(parse_start_list(""), StartListError);
}

}  // namespace
}  // namespace halvik::range
