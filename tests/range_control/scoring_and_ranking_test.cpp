/*
 * Pins exact results for two independent steps: turning a reported score and position into a
 * counted value with inner-ten and doubtful marks, and placing a relay's competitors. Ranking
 * compares totals, then inner tens, then ten-shot strings and single shots from the last back.
 * Values are compared without tolerance.
 */
#include <gtest/gtest.h>

#include "range_control/ranking.h"
#include "range_control/shot_scorer.h"

namespace halvik::range {
namespace {

// The air rifle face: 11 - 0.4 r, an inner ten within 2.0 mm of the centre.
TEST(ShotScorer, counts_as_the_station_and_marks_shots_at_the_inner_ten_line) {
    ShotScorer scorer;
    // Positions come rounded to 0.1 mm, so each coordinate may be off by 0.05; a shot is doubtful
    // when that span reaches both sides of 2.0 mm. For 1.4, 1.4 it runs from r 1.91 to 2.05, yet
    // the shot stays inner because 1.98 is within the line.
    const struct {
        bool decimals;
        double score, x, y;
        double counted;
        bool inner, doubtful;
    } cases[] = {
        {false, 10.7, 0.6, 0.0, 10, true, false},
        {false, 10.2, 0.0, -1.9, 10, true, false},  // 1.85..1.95: inside the line
        {false, 10.2, 1.4, 1.4, 10, true, true},    // r 1.98: either side
        {false, 10.2, 0.0, 2.0, 10, true, true},    // on the line
        {false, 10.1, 2.1, 0.0, 10, false, false},  // 2.05..2.15: outside
        {false, 9.8, 0.0, 3.0, 9, false, false},
        {true, 10.7, 0.6, 0.0, 10.7, false, false},  // decimal scoring counts no inner tens
        {true, 10.2, 0.0, 2.0, 10.2, false, true},
        {false, 0.0, 0.0, 0.5, 0, false, false},  // a miss keeps the position before it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.score << " at " << c.x << ", " << c.y);
        const ScoredShot s = scorer.score("airrifle", c.decimals, c.score, c.x, c.y);
        // Whole-ring scoring cuts the decimal off and does not round: 9.8 counts 9.
        EXPECT_EQ(s.counted, c.counted);
        EXPECT_EQ(s.inner, c.inner);
        EXPECT_EQ(s.doubtful, c.doubtful);
    }
    EXPECT_THROW(scorer.score("AirRifle", false, 10, 0, 0), std::invalid_argument);
}

std::vector<double> repeated(double score, int count) {
    return std::vector<double>(static_cast<std::size_t>(count), score);
}

std::vector<double> joined(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Ranking, total_then_inner_tens_then_strings_backwards_then_shots_backwards) {
    const std::vector<double> string_a = joined(repeated(10, 5), repeated(9, 5));  // 95
    const std::vector<double> string_b = joined(repeated(9, 5), repeated(10, 5));  // 95, ends high
    const std::vector<double> string_c = joined(repeated(10, 6), repeated(8, 4));  // 92
    const std::vector<double> string_d = joined(repeated(9, 8), repeated(10, 2));  // 92
    // Lanes 4 to 8 tie on 187 and one inner ten. Lane 5 comes last of them, its second string
    // being 92 against 95. Lane 6 leads with a closing 10 against 9. Lanes 4 and 7 share their
    // last ten shots, so shot 10 decides: 8 against 10.
    std::vector<Competitor> relay{
        {1, "low total", 184, 9, joined(string_c, string_d)},
        {2, "fewer inner", 190, 2, joined(string_a, string_a)},
        {3, "more inner", 190, 5, joined(string_a, string_a)},
        {4, "shots before lower", 187, 1, joined(string_c, string_a)},
        {5, "last string lower", 187, 1, joined(string_a, string_c)},
        {6, "last shot higher", 187, 1, joined(string_d, string_b)},
        {7, "shots before higher", 187, 1, joined(string_d, string_a)},
        {8, "tied with 7", 187, 1, joined(string_d, string_a)},
    };
    const auto ranked = rank_relay(relay);
    std::vector<std::pair<int, int>> order;  // (place, lane)
    for (const auto& r : ranked) order.emplace_back(r.place, r.competitor.lane);
    // Equal competitors share a place and the next one is skipped: 4, 4, then 6.
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{
                         {1, 3}, {2, 2}, {3, 6}, {4, 7}, {4, 8}, {6, 4}, {7, 5}, {8, 1}}));
}

TEST(Ranking, strings_are_tens_from_the_first_shot_the_last_may_be_short) {
    EXPECT_EQ(string_totals(joined(repeated(9, 10), repeated(10, 3)), false),
              (std::vector<double>{90, 30}));
    // Doubling 10.4 is exact in binary, so the sum equals the literal 20.8.
    EXPECT_EQ(string_totals(repeated(10.4, 2), true), (std::vector<double>{20.8}));
    EXPECT_TRUE(string_totals({}, false).empty());
}

}  // namespace
}  // namespace halvik::range
