/*
 * Compares whole strings, so a changed separator, a missing line or another rounding fails. The
 * expected messages share one frame: a number line, the text lines, then "message end" with no
 * line feed after it. Number and UTF-8 conversions have tables of their own, which tells a wrong
 * digit or byte from a wrong layout.
 */
#include "range_link/message_format.h"

#include <gtest/gtest.h>

#include "core/decimal_text.h"
#include "range_link/utf8_text.h"

namespace halvik {
namespace {

TEST(MessageFormat, replies_and_uploads_line_by_line) {
    EXPECT_EQ(status_message(3, AppStatus::IP_MATCH), "3\nstatus\nip_match\nmessage end");
    EXPECT_EQ(status_message(3, AppStatus::IP_MATCH_WAIT_SIGHTERS),
              "3\nstatus\nip_match_wait_sighters\nmessage end");
    EXPECT_EQ(call_in_message(12), "12\ncall in\nmessage end");
    // The score is passed as text and appears as given; the coordinates are rounded, -3.24 to -3.2
    // and 41.06 to 41.1.
    EXPECT_EQ(shot_message(2, "10.4", 5, {-3.24, 41.06}),
              "2\nshot\n10.4\n5\n-3.2\n41.1\nmessage end");
    EXPECT_EQ(note_message(4, "sighters started"), "4\nsighters started\nmessage end");
    EXPECT_EQ(build_message(1, "init", {"J\xC3\xB6rg", "Club"}),
              "1\ninit\nJ\xC3\xB6rg\nClub\nmessage end");
}

TEST(MessageFormat, all_shots_lists_score_x_y_oldest_first) {
    ShotSnapshot shots;
    shots.shots = {{10.4, std::array{-3.24, 41.06}},
                   {9.0, std::array{0.0, -12.0}},
                   {10.9, std::array{0.04, 0.05}}};
    EXPECT_EQ(all_shots_message(3, shots),
              "3\nall shots\n10.4\n-3.2\n41.1\n9.0\n0.0\n-12.0\n10.9\n0.0\n0.1\nmessage end");
    EXPECT_EQ(all_shots_message(3, {}), "3\nall shots\nmessage end");
}

TEST(MessageFormat, a_miss_repeats_the_position_before_it) {
    ShotSnapshot shots;
    shots.shots = {{0.0, std::nullopt},  // before any shot: 0.0, 0.0
                   {8.3, std::array{5.0, 6.0}},
                   {0.0, std::nullopt},
                   {0.0, std::nullopt}};
    // Every shot takes three lines, so both misses after 5.0, 6.0 send that position again.
    EXPECT_EQ(all_shots_message(1, shots),
              "1\nall shots\n0.0\n0.0\n0.0\n8.3\n5.0\n6.0\n0.0\n5.0\n6.0\n0.0\n5.0\n6.0\n"
              "message end");
}

TEST(DecimalText, shortest_text_with_a_decimal_part) {
    struct Case {
        double value;
        const char* shortest;
        const char* one_decimal;
    };
    // Rounding works on the stored binary value: 0.25 is an exact tie and goes to the even 0.2,
    // while 0.35 is stored slightly below and gives 0.3. A small negative keeps its sign as -0.0.
    const Case cases[] = {
        {10.4, "10.4", "10.4"},     {9.0, "9.0", "9.0"},
        {-3.24, "-3.24", "-3.2"},   {41.06, "41.06", "41.1"},
        {0.25, "0.25", "0.2"},      {0.35, "0.35", "0.3"},
        {-0.04, "-0.04", "-0.0"},   {100.0, "100.0", "100.0"},
        {1e16, "1e+16", "1e+16"},   {0.0001, "0.0001", "0.0"},
        {1.5e-5, "1.5e-05", "0.0"}, {123456.789, "123456.789", "123456.8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortest_decimal_text(c.value), c.shortest) << c.value;
        EXPECT_EQ(one_decimal_text(c.value), c.one_decimal) << c.value;
    }
}

TEST(Utf8Text, valid_text_passes_and_invalid_bytes_are_replaced) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string in;
        std::string out;
    };
    // Each invalid byte here gets its own replacement: two for the overlong form, three for the
    // surrogate. The literal after \xFF is split because b would be read as another hex digit; the
    // length 8 keeps the text behind the embedded NUL.
    const Case cases[] = {
        {"plain", "plain"},
        {"J\xC3\xB6rg \xF0\x9F\x8E\xAF", "J\xC3\xB6rg \xF0\x9F\x8E\xAF"},
        {"a\xFF"
         "b",
         "a" + replacement + "b"},
        {"cut \xC3", "cut " + replacement},                         // a character cut short
        {"\xC0\xAF", replacement + replacement},                    // overlong form
        {"\xED\xA0\x80", replacement + replacement + replacement},  // surrogate
        {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_or_replacement(c.in), c.out);
    }
}

}  // namespace
}  // namespace halvik
