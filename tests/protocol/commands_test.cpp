/*
 * Pins the bytes of the commands sent to the target, the decoding of its version and diagnostic
 * replies, and the rules drawn from the firmware version. The version links the three:
 * decode_version_reply yields the number, firmware_family and timer_rate_for_version interpret it,
 * and the band commands change their bytes with it. Commands are compared as whole byte vectors,
 * so a parameter split off into another write would fail here.
 */
#include "protocol/commands.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/firmware.h"
#include "protocol/replies.h"

namespace halvik {
namespace {

using B = std::vector<std::uint8_t>;

// Turns a string into the byte vector the command builders return, one byte per character with no
// terminator.
B text(const std::string& s) {
    return B(s.begin(), s.end());
}

TEST(Commands, single_characters_and_texts) {
    EXPECT_EQ(query_command(), text("q"));
    EXPECT_EQ(acknowledge_command(), text("e"));
    EXPECT_EQ(read_calibration_command(), text("c"));
    EXPECT_EQ(version_command(), text("g"));
    EXPECT_EQ(blink_command(), text("a"));
    EXPECT_EQ(diagnostic_command(), text("d"));
    EXPECT_EQ(reset_command(), text("f"));
    EXPECT_EQ(window_open_command(), text("x"));
    EXPECT_EQ(random_shot_command(), text("r"));
    // The entering sequence has no line feed, while the three other Bluetooth commands end in one.
    EXPECT_EQ(bluetooth_enter_command(), text("$$$"));
    EXPECT_EQ(bluetooth_settings_command(), text("O\n"));
    EXPECT_EQ(bluetooth_set_power_command(), text("SY,0010\n"));
    EXPECT_EQ(bluetooth_leave_command(), text("---\n"));
}

// The parameter is one raw byte, not decimal text: 128 is sent as the byte 0x80. Values outside 0
// to 255 throw instead of wrapping, since 256 would otherwise go out as 0.
TEST(Commands, parameter_byte_travels_in_the_same_write) {
    EXPECT_EQ(light_command(128), (B{'b', 128}));
    EXPECT_EQ(light_command(0), (B{'b', 0}));
    EXPECT_EQ(detection_threshold_command(155), (B{'k', 155}));
    EXPECT_EQ(timer_program_command(255), (B{'l', 255}));
    for (int bad : {-1, 256, 1000}) {
        EXPECT_THROW(light_command(bad), CommandParameterError) << bad;
        EXPECT_THROW(detection_threshold_command(bad), CommandParameterError) << bad;
        EXPECT_THROW(timer_program_command(bad), CommandParameterError) << bad;
    }
}

// The amount is sent as its ASCII digit, so 10 and -1 can't be expressed and throw. Version 0
// alone turns 8 and 9 into '7' without an error; version 1 already sends '8' as asked.
TEST(Commands, band_advance_is_one_digit_capped_at_seven_for_version_zero) {
    struct Case {
        int amount;
        std::uint16_t version;
        char sent;
    };
    for (const Case& c : {Case{0, 0, '0'}, Case{2, 0, '2'}, Case{7, 0, '7'}, Case{8, 0, '7'},
                          Case{9, 0, '7'}, Case{8, 1, '8'}, Case{9, 1001, '9'}, Case{9, 12, '9'}}) {
        EXPECT_EQ(band_advance_command(c.amount, c.version), B{static_cast<std::uint8_t>(c.sent)})
            << c.amount << " v" << c.version;
    }
    EXPECT_THROW(band_advance_command(10, 5), CommandParameterError);
    EXPECT_THROW(band_advance_command(-1, 5), CommandParameterError);
}

// The feed is the highest digit the version takes, '7' for version 0 and '9' from version 2 on.
// Version 1 has no manual feed, so callers must handle an empty result.
TEST(Commands, manual_feed_depends_on_the_version) {
    EXPECT_EQ(manual_feed_command(0), text("7"));
    EXPECT_EQ(manual_feed_command(1), std::nullopt);
    EXPECT_EQ(manual_feed_command(2), text("9"));
    EXPECT_EQ(manual_feed_command(3001), text("9"));
}

// The number is low byte first: E9 03 is 0x03E9 = 1001. A reply of another size gives 0 and
// doesn't throw; as 0 is also a version in family 0, is_version_reply is what tells the two apart
// by size.
TEST(Replies, version_needs_exactly_two_bytes) {
    EXPECT_EQ(decode_version_reply(B{0xE9, 0x03}), 1001);
    EXPECT_EQ(decode_version_reply(B{0xCF, 0x07}), 1999);
    EXPECT_EQ(decode_version_reply(B{}), 0);
    EXPECT_EQ(decode_version_reply(B{0xE9}), 0);
    EXPECT_EQ(decode_version_reply(B{0xE9, 0x03, 0x00}), 0);
    EXPECT_TRUE(is_version_reply(2));
    EXPECT_FALSE(is_version_reply(1));
    EXPECT_FALSE(is_version_reply(3));
}

// Four state bytes are followed by a temperature, low byte first: 10 01 is 0x0110 = 272. A state
// other than zero counts as on, as the 7 shows, and microphones are numbered from 1. Twelve bytes,
// two records' worth, are refused like five.
TEST(Replies, diagnostic_record_holds_four_mic_states_and_a_temperature) {
    const auto record = decode_diagnostic_record(B{1, 0, 7, 0, 0x10, 0x01});
    EXPECT_TRUE(record.mic_on(1));
    EXPECT_FALSE(record.mic_on(2));
    EXPECT_TRUE(record.mic_on(3));
    EXPECT_FALSE(record.mic_on(4));
    EXPECT_EQ(record.temp, 272);
    EXPECT_THROW(decode_diagnostic_record(B(5, 0)), std::invalid_argument);
    EXPECT_THROW(decode_diagnostic_record(B(12, 0)), std::invalid_argument);
}

// Multiples of 1000 from 1000 to 4000 belong to no family, so 1999 is in family 1, 2000 in none
// and 2001 in family 2. Callers must expect an empty result for these.
TEST(Firmware, families_have_exclusive_boundaries) {
    struct Case {
        std::uint16_t version;
        int family;  // -1: none
    };
    for (const Case& c :
         {Case{0, 0}, Case{5, 0}, Case{999, 0}, Case{1000, -1}, Case{1001, 1}, Case{1999, 1},
          Case{2000, -1}, Case{2001, 2}, Case{2999, 2}, Case{3000, -1}, Case{3001, 3},
          Case{3999, 3}, Case{4000, -1}, Case{65535, -1}}) {
        const auto family = firmware_family(c.version);
        EXPECT_EQ(family ? family->number : -1, c.family) << c.version;
    }
    const auto first = firmware_family(decode_version_reply(B{0xE9, 0x03}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->number, 1);
}

// The versions used here lie inside a family, which makes it valid to dereference the result
// without a check.
TEST(Firmware, family_rules) {
    const auto pica = *firmware_family(12);
    EXPECT_EQ(pica.model_label, "Halvik Pica");
    EXPECT_EQ(pica.timer_rate, 16'000'000.0);
    EXPECT_EQ(pica.limit_side, 180.0);
    EXPECT_EQ(pica.limit_diagonal, 200.0);
    EXPECT_EQ(pica.search_tolerance, 0.05);
    EXPECT_TRUE(pica.side_crossings);

    const auto vireo = *firmware_family(1500);
    EXPECT_EQ(vireo.model_label, "Halvik Vireo");
    EXPECT_EQ(vireo.timer_rate, 2'000'000.0);
    EXPECT_EQ(vireo.limit_side, 600.0);
    EXPECT_EQ(vireo.limit_diagonal, 600.0);
    EXPECT_EQ(vireo.search_tolerance, 0.1);

    const auto wren = *firmware_family(2500);
    EXPECT_EQ(wren.model_label, "Halvik Wren");
    EXPECT_EQ(wren.limit_side, 2000.0);
    EXPECT_EQ(wren.search_tolerance, 0.2);
    EXPECT_TRUE(wren.side_crossings);

    const auto skua = *firmware_family(3500);
    EXPECT_EQ(skua.model_label, "Halvik Skua");
    EXPECT_EQ(skua.timer_rate, 2'000'000.0);
    // Family 3 has no limits at all, so code using them must test for their presence first.
    EXPECT_FALSE(skua.limit_side);
    EXPECT_FALSE(skua.limit_diagonal);
    EXPECT_EQ(skua.search_tolerance, 0.2);
    EXPECT_FALSE(skua.side_crossings);
}

// Versions 1001 to 3999 select 2 MHz, including 2000 and 3000, which have no family; the rate is
// therefore not simply looked up in the family. Outside that range the current rate is returned
// unchanged.
TEST(Firmware, timer_rate_after_a_version_query) {
    struct Case {
        std::uint16_t version;
        double current;
        double rate;
    };
    for (const Case& c : {Case{500, 16e6, 16e6}, Case{1000, 16e6, 16e6}, Case{1001, 16e6, 2e6},
                          Case{2000, 16e6, 2e6}, Case{3000, 16e6, 2e6}, Case{3999, 16e6, 2e6},
                          Case{4000, 16e6, 16e6}, Case{4000, 2e6, 2e6},
                          // nothing sets the slow rate back during a run
                          Case{500, 2e6, 2e6}}) {
        EXPECT_EQ(timer_rate_for_version(c.version, c.current), c.rate) << c.version;
    }
}

}  // namespace
}  // namespace halvik
