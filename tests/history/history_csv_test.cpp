// The history's CSV fields and a shooter's personal bests.

#include "history/history_csv.h"

#include <gtest/gtest.h>

#include "history/personal_bests.h"

namespace halvik::testing {
namespace {

// Pins down how a text becomes one CSV field and how a list of sessions is reduced to personal
// bests. The first test gives pairs of text and expected field straight to csv_field; the second
// builds sessions in memory with scored and checks the list that personal_bests returns, so
// neither touches a file.
TEST(HistoryCsv, a_field_is_quoted_only_when_it_holds_a_separator_a_quote_or_a_line_break) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Ada Lind", "Ada Lind"},         {"", ""},
        {"Lind, Ada", "\"Lind, Ada\""},   {"Bo \"Bullseye\" Ek", "\"Bo \"\"Bullseye\"\" Ek\""},
        {"two\nlines", "\"two\nlines\""}, {"cr\r", "\"cr\r\""},
        {"it's; fine", "it's; fine"},
    };
    for (const auto& [text, field] : cases) EXPECT_EQ(csv_field(text), field) << text;
}

// The date is derived from the id, so id 3 gives "3-Jan-2027" and a check on a best's date also
// tells which session it came from.
HistorySession scored(std::int64_t id, const std::string& discipline, int shots, double total,
                      int inner, std::optional<double> radius) {
    HistorySession s;
    s.id = id;
    s.discipline = discipline;
    s.shots_counted = shots;
    s.total = total;
    s.inner_tens = inner;
    s.mean_radius = radius;
    s.date = std::to_string(id) + "-Jan-2027";
    return s;
}

TEST(PersonalBests, the_best_total_per_discipline_and_length_with_inner_tens_breaking_a_tie) {
    const auto bests = personal_bests({
        scored(1, "10m_air_rifle", 60, 610.2, 40, 2.5),
        scored(2, "10m_air_rifle", 60, 612.0, 41, 2.9),
        scored(3, "10m_air_rifle", 60, 612.0, 45, 2.2),  // the tie goes to the inner tens
        scored(4, "10m_air_rifle", 60, 612.0, 45, 3.0),  // an equal later one does not
        scored(5, "10m_air_rifle", 10, 104.1, 7, 1.1),   // a shorter session: apart
        scored(6, "10m_air_pistol", 60, 560, 9, std::nullopt),
        scored(7, "10m_air_pistol", 0, 0, 0, std::nullopt),  // nothing counted: left out
    });
    ASSERT_EQ(bests.size(), 3u);
    // The indexed checks depend on the order of the result: 10m_air_pistol before 10m_air_rifle,
    // and within the rifle 10 shots before 60.
    EXPECT_EQ(bests[0].discipline, "10m_air_pistol");
    EXPECT_EQ(bests[0].session_id, 6);
    EXPECT_EQ(bests[0].smallest_mean_radius, std::nullopt);
    EXPECT_EQ(bests[1].shots, 10);
    EXPECT_EQ(bests[1].session_id, 5);
    EXPECT_EQ(bests[2].shots, 60);
    EXPECT_EQ(bests[2].session_id, 3);
    EXPECT_EQ(bests[2].inner_tens, 45);
    EXPECT_EQ(bests[2].date, "3-Jan-2027");
    // Among the radii 2.5, 2.9, 2.2 and 3.0 of the four 60-shot rifle sessions.
    EXPECT_EQ(bests[2].smallest_mean_radius, 2.2);
}

}  // namespace
}  // namespace halvik::testing
