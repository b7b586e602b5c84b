// The live group statistics against hand-computed groups, the quantiles of the intervals
// against table values, the panel's text for misses and sighters, and the window's statistics
// as shots are removed, sighters kept and the session replayed.

#include "session/group_statistics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "session/distribution_quantiles.h"
#include "session/general_match_fakes.h"
#include "session/statistics_text.h"

namespace halvik::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Both quantile functions are checked at the two tails that a 95 % interval needs, over degrees of
// freedom from 1, where the distributions are most skewed or heavy-tailed, up to 100.
TEST(Quantiles, match_the_printed_tables) {
    struct Case {
        int dof;
        double t975, chi025, chi975;
    };
    // Student's t and chi-square tables, to the digits they print.
    for (const Case& c :
         {Case{1, 12.706205, 0.000982069, 5.023886}, Case{2, 4.302653, 0.0506356, 7.377759},
          Case{4, 2.776445, 0.4844186, 11.143287}, Case{9, 2.262157, 2.700389, 19.022768},
          Case{29, 2.045230, 16.047072, 45.722286}, Case{100, 1.983972, 74.22193, 129.5612}}) {
        SCOPED_TRACE(c.dof);
        EXPECT_NEAR(student_t_quantile(0.975, c.dof), c.t975, 2e-6);
        // Student's t is symmetric about zero, so the lower quantile must be the upper one with
        // its sign changed. The chi-square has no such symmetry and needs two table columns.
        EXPECT_NEAR(student_t_quantile(0.025, c.dof), -c.t975, 2e-6);
        // The tolerance is relative but has a floor. At one degree of freedom 2e-6 times 0.000982
        // would ask for about 2e-9, so values below 1 are held to 2e-6 itself.
        EXPECT_NEAR(chi_square_quantile(0.025, c.dof), c.chi025, 2e-6 * std::max(1.0, c.chi025));
        EXPECT_NEAR(chi_square_quantile(0.975, c.dof), c.chi975, 2e-6 * c.chi975);
    }
    // At probability 1 the quantile would be infinite, and a chi-square with no degrees of freedom
    // has no spread to invert. Both are refused by exception instead of returning a number.
    EXPECT_THROW(student_t_quantile(1.0, 3), std::invalid_argument);
    EXPECT_THROW(chi_square_quantile(0.5, 0), std::invalid_argument);
}

TEST(GroupStatistics, hand_computed_groups) {
    const GroupStatistics none = group_statistics({});
    EXPECT_EQ(none.count, 0);

    const GroupStatistics one = group_statistics({{3, 4}});
    EXPECT_EQ(one.count, 1);
    EXPECT_DOUBLE_EQ(one.mean[0], 3);
    EXPECT_DOUBLE_EQ(one.mean[1], 4);
    EXPECT_DOUBLE_EQ(one.mean_radius, 0);
    EXPECT_DOUBLE_EQ(one.extreme_spread, 0);
    // With one shot the divisor n - 1 is zero, so the deviation and the intervals are left empty,
    // while the mean and the two spreads still have values.
    EXPECT_FALSE(one.sd_x);
    EXPECT_FALSE(one.mean_x_interval);

    const GroupStatistics two = group_statistics({{-5, 0}, {5, 0}});
    EXPECT_DOUBLE_EQ(two.mean_radius, 5);
    EXPECT_DOUBLE_EQ(two.extreme_spread, 10);
    EXPECT_NEAR(*two.sd_x, std::sqrt(50.0), 1e-12);  // sample form: divided by n - 1
    EXPECT_DOUBLE_EQ(*two.sd_y, 0);
    // Two shots already give a deviation but no interval yet; the third shot is the first to bring
    // them.
    EXPECT_FALSE(two.mean_x_interval);
    EXPECT_FALSE(two.sd_x_interval);

    // (0, 0), (6, 0), (0, 8): mean (2, 8/3); distances 10/3, 4.8074, 5.6960.
    const GroupStatistics three = group_statistics({{0, 0}, {6, 0}, {0, 8}});
    EXPECT_DOUBLE_EQ(three.mean[0], 2);
    EXPECT_NEAR(three.mean[1], 8.0 / 3, 1e-12);
    // The three distances add up to 13.8367, and a third of that is 4.6122.
    EXPECT_NEAR(three.mean_radius, 4.612246, 1e-6);
    EXPECT_DOUBLE_EQ(three.extreme_spread, 10);
    // The x deviations from 2 are -2, 4 and -2. Their squares add up to 24, and 24 / 2 = 12 has
    // the root 3.4641.
    EXPECT_NEAR(*three.sd_x, 3.464102, 1e-6);
    EXPECT_NEAR(*three.sd_y, 4.618802, 1e-6);
    ASSERT_TRUE(three.mean_x_interval && three.mean_y_interval);
    EXPECT_NEAR(three.mean_x_interval->low, 2 - 8.605305, 1e-5);  // t(0.975, 2) sd / sqrt(3)
    EXPECT_NEAR(three.mean_x_interval->high, 2 + 8.605305, 1e-5);
    EXPECT_NEAR(three.mean_y_interval->high, 8.0 / 3 + 11.473741, 1e-5);
    ASSERT_TRUE(three.mean_radius_interval);
    // This half width is 1.96 times the population deviation of the three distances, 0.974377,
    // over sqrt(3). Student's t with two degrees of freedom would make it more than twice as wide.
    EXPECT_NEAR(three.mean_radius_interval->high - three.mean_radius, 1.102611, 1e-6);
    ASSERT_TRUE(three.sd_x_interval && three.sd_y_interval);
    // The ends are sd * sqrt((n - 1) / chi-square quantile), so the upper quantile gives the low
    // end: 3.464102 * sqrt(2 / 7.377759) = 1.8036. The lower quantile 0.0506356 gives the high
    // end.
    EXPECT_NEAR(three.sd_x_interval->low, 1.803613, 1e-5);
    EXPECT_NEAR(three.sd_x_interval->high, 21.770960, 1e-4);
    EXPECT_NEAR(three.sd_y_interval->low, 2.404818, 1e-5);

    // The largest distance of any two shots, not the report's spread from the shot farthest
    // from the centre: (-10, 0) and (10, 0) lie 20 mm apart.
    ShotList wide = {{-10, 0}, {10, 0}, {0, 12}};
    // Ten shots at (0, -5) pull the centre down to (0, -2.92). That makes (0, 12) the shot
    // farthest from the centre, although it does not belong to the widest pair.
    for (int i = 0; i < 10; ++i) wide.push_back({0, -5});
    EXPECT_DOUBLE_EQ(group_statistics(wide).extreme_spread, 20);
    // From (0, 12) the farthest other shot is (0, -5), 17 mm away, so the two measures differ on
    // this group.
    EXPECT_DOUBLE_EQ(calc_group_size(center_shots(wide), 0), 17);
}

TEST(GroupStatistics, the_report_mean_radius_interval_is_the_panel_one) {
    const ShotList group = {{1, 2}, {-3, 0.5}, {2, -1}, {0.2, 0.1}};
    const GroupStatistics stats = group_statistics(group);
    const std::vector<double> dists = calc_dists(group);
    EXPECT_DOUBLE_EQ(stats.mean_radius, mean_of(dists));
    // The shared formula takes the population deviation, divided by n, unlike sd_x and sd_y.
    // Changing it on one side only would make the report and the panel disagree.
    EXPECT_DOUBLE_EQ(stats.mean_radius_interval->high - stats.mean_radius,
                     confidence_half_width(population_deviation(dists), dists.size()));
}

TEST(StatisticsPanel, leaves_misses_out_of_the_group_and_keeps_sighters_apart) {
    // An entry without a position is a miss. It has a score of 0 but must not pull the mean point
    // or the spread.
    std::vector<ShotSnapshotEntry> counted = {
        {10.0, std::array{-5.0, 0.0}}, {0.0, std::nullopt}, {10.0, std::array{5.0, 0.0}}};
    const std::string text = statistics_panel_text(counted, counted.size(), {{30, 30}}, 4.5);
    EXPECT_THAT(text, HasSubstr("SESSION: 2 shots (+1 miss)"));
    // Edge to edge adds the 4.5 passed as the last argument to the 10.00 between the centres. The
    // miss leaves two located shots, one too few for an interval.
    EXPECT_THAT(text, HasSubstr("Extreme spread 10.00 mm (edge to edge 14.50), no interval"));
    EXPECT_THAT(text, HasSubstr("95% intervals from 3 shots"));
    EXPECT_THAT(text, HasSubstr("SIGHTERS (not counted): 1 shot"));
    // Up to shot 1 only.
    EXPECT_THAT(statistics_panel_text(counted, 1, {}, 4.5), HasSubstr("SESSION: 1 shot\n"));
    // An empty sighter list drops the whole section, not just its count.
    EXPECT_THAT(statistics_panel_text(counted, 1, {}, 4.5), Not(HasSubstr("SIGHTERS")));
}

TEST(StatisticsPanel, the_last_string_is_the_current_string_of_ten) {
    std::vector<ShotSnapshotEntry> counted;
    // The x values run from 0 to 11, so the second string holds 10 and 11 and its mean is 10.5.
    for (int i = 0; i < 12; ++i) counted.push_back({9.0, std::array{double(i), 0.0}});
    const std::string text = statistics_panel_text(counted, 12, {}, 4.5);
    EXPECT_THAT(text, HasSubstr("STRING 2: 2 shots"));
    EXPECT_THAT(text, HasSubstr("Mean point x +10.50  y +0.00 mm  (3 o'clock, 10.50 mm)"));
    EXPECT_THAT(text, HasSubstr("SESSION: 12 shots"));
    // Exactly ten shots still show the full first string; the second begins with shot 11, not as
    // an empty one.
    EXPECT_THAT(statistics_panel_text(counted, 10, {}, 4.5), HasSubstr("STRING 1: 10 shots"));
}

TEST(WindowStatistics, follow_removals_sighters_and_replay) {
    ShootingStation station;
    general_match& window = station.open();
    window.on_key("G");
    EXPECT_TRUE(station.view().shown(Element::StatisticsPanel));
    // The same call switches sighter shooting on and, further down, off again. Only the shot
    // between the two calls is kept apart.
    window.practise_sighter();
    station.shoot(9, 9);  // a sighter: kept, never counted
    window.practise_sighter();
    station.shoot(-5, 0);
    station.shoot(5, 0);
    station.shoot(50, 0);
    EXPECT_EQ(window.kept_sighters().size(), 1U);
    EXPECT_THAT(station.view().text(Element::StatisticsPanel), HasSubstr("SESSION: 3 shots"));
    EXPECT_THAT(station.view().text(Element::StatisticsPanel), HasSubstr("SIGHTERS"));

    // The answer is queued before the key press, because removing a shot asks for its number. With
    // the shot at x = 50 the spread was 55 mm, so 10.00 shows that it is gone.
    station.prompter.texts.push_back("3");
    window.on_key("X");  // shot 3 goes: the group is the first two again
    EXPECT_THAT(station.view().text(Element::StatisticsPanel),
                HasSubstr("Extreme spread 10.00 mm"));

    window.on_key("Left");
    EXPECT_EQ(window.replay_position(), 1);
    // The line feed in the expected text matters: without it the text would also match a longer
    // line such as "1 shots" or one with a miss count.
    EXPECT_THAT(station.view().text(Element::StatisticsPanel), HasSubstr("SESSION: 1 shot\n"));
    window.on_key("Right");
    window.on_key("Right");
    EXPECT_EQ(window.replay_position(), std::nullopt);  // past the newest shot is live
    EXPECT_EQ(station.session().shot_counter, 2);       // nothing counted changed
}

}  // namespace
}  // namespace halvik::testing
