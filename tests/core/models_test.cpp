/*
 * Pins the parts of the core model types that other code relies on by exact value: status texts,
 * the position of values in the flat calibration array, and the temperature scale. The status test
 * walks the enumeration by number, so the enumerators must run from 0 up to kAppStatusCount
 * without gaps.
 */
#include "core/models.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace halvik {
namespace {

TEST(AppStatus, values_are_the_strings_sent_to_the_range_master) {
    EXPECT_EQ(to_string(AppStatus::IP_MATCH_WAIT_SIGHTERS), "ip_match_wait_sighters");
    EXPECT_EQ(to_string(AppStatus::MATCH_ENDED_STANDALONE), "match_ended_standalone");
    EXPECT_EQ(to_string(AppStatus::HALT), "halt");
    std::set<std::string> seen;
    for (int i = 0; i < kAppStatusCount; ++i) {
        const auto status = static_cast<AppStatus>(i);
        const std::string value(to_string(status));
        EXPECT_FALSE(value.empty());
        // insert reports false for a text already in the set, so two statuses sharing one string
        // fail here.
        EXPECT_TRUE(seen.insert(value).second) << value;
        const bool remote =
            status >= AppStatus::IP_MATCH_WAIT_SIGHTERS && status <= AppStatus::IP_MATCH_ENDED;
        EXPECT_EQ(is_remote_match(status), remote) << value;
    }
}

TEST(CalibrationRecord, keeps_the_fixed_order_and_defaults) {
    const CalibrationRecord defaults;
    const auto values = defaults.values();
    EXPECT_DOUBLE_EQ(values[0], -100.12);
    EXPECT_DOUBLE_EQ(values[3], -115.21);
    EXPECT_DOUBLE_EQ(values[8], 344);
    EXPECT_DOUBLE_EQ(values[13], 175);
    EXPECT_EQ(CalibrationRecord::from_values(values), defaults);
}

TEST(TemperatureScale, reads_22_and_45_degrees_with_the_defaults) {
    EXPECT_DOUBLE_EQ(temperature_celsius(175, 175), 22.0);
    // 272 - 175 = 97 counts above the reference reading, which must add 23 degrees to 22.
    EXPECT_NEAR(temperature_celsius(272, 175), 45.0, 1e-12);
}

}  // namespace
}  // namespace halvik
