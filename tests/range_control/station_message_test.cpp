/*
 * Checks how text from a station becomes a typed message. The lane, the type and the closing line
 * frame each message, and the type decides how the body lines are read. The result holds either a
 * message or a reason for dropping it, so bad input is reported without an exception.
 */
#include "range_control/station_message.h"

#include <gtest/gtest.h>

#include "range_link/message_format.h"

namespace halvik::range {
namespace {

using Kind = StationMessage::Kind;

TEST(StationMessage, reads_every_message_the_station_sends) {
    // The station's own builders, so both sides agree on the format.
    auto status = parse_station_message(status_message(3, AppStatus::IP_MATCH));
    // An assertion that ends the test, since the lines after it dereference the message.
    ASSERT_TRUE(status.message);
    EXPECT_EQ(status.message->kind, Kind::STATUS);
    EXPECT_EQ(status.message->lane, 3);
    EXPECT_EQ(status.message->status, "ip_match");

    EXPECT_EQ(parse_station_message(call_in_message(12)).message->kind, Kind::CALL_IN);

    auto shot = parse_station_message(shot_message(2, "10.4", 5, {-3.24, 41.06}));
    ASSERT_TRUE(shot.message);
    EXPECT_EQ(shot.message->kind, Kind::SHOT);
    EXPECT_EQ(shot.message->shot_number, 5);
    // The wire carries one decimal: -3.24 arrives as -3.2 and 41.06 as 41.1, so the values sent
    // cannot be compared directly.
    EXPECT_EQ(shot.message->shot, (WireShot{"10.4", 10.4, -3.2, 41.1}));

    ShotSnapshot snapshot;
    // The second shot has no position and arrives with the one before it, which keeps three lines
    // for each shot.
    snapshot.shots = {{10.4, std::array{-3.24, 41.06}}, {0.0, std::nullopt}};
    auto all = parse_station_message(all_shots_message(4, snapshot));
    ASSERT_TRUE(all.message);
    EXPECT_EQ(all.message->kind, Kind::ALL_SHOTS);
    EXPECT_EQ(all.message->shots,
              (std::vector<WireShot>{{"10.4", 10.4, -3.2, 41.1}, {"0.0", 0.0, -3.2, 41.1}}));
    // No shots is a valid message with an empty list, not a dropped one.
    EXPECT_TRUE(parse_station_message(all_shots_message(4, {})).message->shots.empty());

    auto note = parse_station_message(note_message(4, "sighters started"));
    ASSERT_TRUE(note.message);
    EXPECT_EQ(note.message->kind, Kind::NOTE);
    EXPECT_EQ(note.message->note, "sighters started");
}

TEST(StationMessage, drops_what_does_not_read_with_a_reason) {
    // Lanes and shot numbers start at 1, so 0 is refused for both. Numbers must be finite: "nan"
    // is turned down, and so is 1e999, which is beyond the range of a double. Two lines under "all
    // shots" cannot make a group of three.
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"3\nstatus\nip_match\n", "no closing"},
        {"3\nmessage end", "no lane and type lines"},
        {"x\ncall in\nmessage end", "no lane number"},
        {"0\ncall in\nmessage end", "no lane number"},
        {"-2\ncall in\nmessage end", "no lane number"},
        {"3\nstatus\nmessage end", "status reply without"},
        {"3\nshot\n10.4\n5\n-3.2\nmessage end", "four lines"},
        {"3\nshot\nten\n5\n-3.2\n1.0\nmessage end", "does not read"},
        {"3\nshot\n10.4\n0\n-3.2\n1.0\nmessage end", "does not read"},
        {"3\nshot\n10.4\n5\nnan\n1.0\nmessage end", "does not read"},
        {"3\nall shots\n10.4\n1.0\nmessage end", "not in threes"},
        {"3\nall shots\n10.4\n1.0\n1e999\nmessage end", "does not read"},
        {"3\nsomething\nwith a body\nmessage end", "unknown message type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_station_message(c.text);
        EXPECT_FALSE(parsed.message);
        // Only a part of the reason is compared, so its wording may grow around these words.
        EXPECT_NE(parsed.reason.find(c.reason), std::string::npos) << parsed.reason;
    }
}

}  // namespace
}  // namespace halvik::range
