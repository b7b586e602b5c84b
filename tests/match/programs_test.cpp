/*
 * Pins the program lists offered per firmware version and the settings a chosen program writes.
 * match_programs picks a list by version, apply_match_program writes one entry into Settings_data,
 * and timer_programs returns a separate list that takes no version. Texts, order and sizes are
 * expected literally, so a reworded or reordered list must be changed here too.
 */
#include "match/programs.h"

#include <gtest/gtest.h>

#include "core/settings_data.h"
#include "support/temp_data_dir.h"

namespace halvik::testing {
namespace {

std::vector<std::string> texts(const std::vector<MatchProgram>& programs) {
    std::vector<std::string> out;
    for (const auto& p : programs) out.push_back(p.text);
    return out;
}

TEST(MatchPrograms, lists_by_firmware_family) {
    const auto family0 = match_programs(5);
    ASSERT_EQ(family0.size(), 12u);
    EXPECT_EQ(family0.front().text, "AIRPISTOL 60 shots - 1h 15min");
    EXPECT_EQ(family0[6].text, "50m Rifle 60 shots - 50min");
    EXPECT_EQ(family0.back().text, "TEST USE ONLY, 5 shots 1 min");
    EXPECT_EQ(family0.back().sighter_time, 20);

    const auto family1 = texts(match_programs(1500));
    ASSERT_EQ(family1.size(), 12u);
    // rfind with start position 0 can match at the front alone, so a result of 0 means the text
    // begins with the prefix.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(family1[i].rfind("50m Rifle", 0), 0u) << family1[i];
    }
    EXPECT_EQ(family1[5], "25m Precision Stage (SP) 30 shots");
    EXPECT_EQ(family1[9], "25m Standard Pistol");
    EXPECT_EQ(family1[11], "50m Pistol 30 shots - 50min");

    // 1000 and 2000 lie between families; 2500 and 3500 belong to families 2 and 3, which have no
    // match programs and give an empty list, not an error.
    for (int version : {1000, 2000, 2500, 3500}) {
        EXPECT_TRUE(match_programs(static_cast<std::uint16_t>(version)).empty()) << version;
    }
}

TEST(MatchPrograms, selecting_a_program_writes_its_four_settings) {
    TempDataDir dir;
    Settings_data settings(dir.data_dir());
    for (const auto& program : match_programs(5)) {
        if (program.text != "50m Rifle 3x20 shots - 1h 30min") continue;
        apply_match_program(program, settings);
    }
    EXPECT_EQ(settings.match_discipline, "50m_3positions");
    EXPECT_EQ(settings.match_shots, 60);
    EXPECT_EQ(settings.match_time, 5400);
    EXPECT_EQ(settings.sighter_time, 900);

    const auto pistol = match_programs(1500)[10];
    EXPECT_EQ(pistol.discipline, "50m_pistol");
    EXPECT_EQ(pistol.match_time, 5400);
}

TEST(TimerPrograms, list_order_and_numbers) {
    const auto& programs = timer_programs();
    ASSERT_EQ(programs.size(), 11u);
    EXPECT_EQ(programs.front().text, "Rapid series (5x3s)");
    EXPECT_EQ(programs.front().number, 1);
    std::vector<int> numbers;
    for (const auto& p : programs) numbers.push_back(p.number);
    // The numbers skip 3, 5, 7 and 9, so position can't stand in for number: the third entry is
    // number 4.
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 4, 6, 8, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(programs.back().text, "Standard pistol series 10s");
}

}  // namespace
}  // namespace halvik::testing
