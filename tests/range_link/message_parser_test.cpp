/*
 * Calls parse_message with a text and the station's lane and checks the result it returns: an
 * outcome, the actions in order, and the final status with its wait. No socket, thread or settings
 * object is involved. Most texts come from message(), which builds a well-formed message; raw
 * strings are used where the line structure itself is under test. An unknown type is still
 * HANDLED, with no actions, whereas a wrong lane or a malformed message is expected to carry none
 * either but has an outcome of its own.
 */
#include "range_link/message_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace halvik {
namespace {

using Outcome = ParsedMessage::Outcome;

// Each body line gets its line feed, and "message end" gets none. For example, lane "3", type
// "light" and body {"50"} give "3\nlight\n50\nmessage end"; an empty body puts "message end"
// straight after the type.
std::string message(const std::string& lane, const std::string& type,
                    const std::vector<std::string>& body = {}) {
    std::string text = lane + "\n" + type + "\n";
    for (const auto& line : body) text += line + "\n";
    return text + "message end";
}

TEST(MessageParser, every_command_type_sets_its_slot_value) {
    struct Case {
        const char* type;
        ListenerCommand command;
    };
    const Case cases[] = {
        {"start sighters", ListenerCommand::START_SIGHTERS},
        {"stop sighters", ListenerCommand::STOP_SIGHTERS},
        {"start match", ListenerCommand::START_MATCH},
        {"stop match", ListenerCommand::STOP_MATCH},
        {"reset", ListenerCommand::RESET},
        {"default", ListenerCommand::DEFAULT},
        {"debug", ListenerCommand::DEBUG},
        {"blink", ListenerCommand::BLINK},
        {"ack", ListenerCommand::ACK},
        {"halt", ListenerCommand::HALT},
        {"continue", ListenerCommand::CONTINUE},
        {"continue_clock_reset", ListenerCommand::CONTINUE_CLOCK_RESET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const auto parsed = parse_message(message("3", c.type), 3);
        EXPECT_EQ(parsed.outcome, Outcome::HANDLED);
        ASSERT_EQ(parsed.actions.size(), 1u);
        // std::get throws if the action holds another alternative, so a wrong kind of action fails
        // the test as well.
        EXPECT_EQ(std::get<ListenerCommand>(parsed.actions[0]), c.command);
        EXPECT_EQ(parsed.final_status_wait_s, 1.0);
        // Written as 0.1 * 3 because the replies are compared with ==: in double arithmetic the
        // product is slightly more than the literal 0.3.
        EXPECT_EQ(parsed.final_status, (Reply{ReplyKind::STATUS, 0.1 * 3}));
    }
}

TEST(MessageParser, lane_check) {
    struct Case {
        const char* name;
        std::string text;
        Outcome outcome;
    };
    // A lane that is a whole number but not this station's gives WRONG_LANE; a lane line that is
    // no whole number gives DROPPED, even "3.0". Text without any line feed counts as a wrong
    // lane, although it begins with the right digit.
    const Case cases[] = {
        {"own lane", message("3", "start match"), Outcome::HANDLED},
        {"lane 0 is every station", message("0", "start match"), Outcome::HANDLED},
        {"blanks around the lane", message(" 3\t", "start match"), Outcome::HANDLED},
        {"another lane", message("7", "start match"), Outcome::WRONG_LANE},
        {"no line feed at all", "3start match", Outcome::WRONG_LANE},
        {"lane not a number", message("three", "start match"), Outcome::DROPPED},
        {"empty lane line", message("", "start match"), Outcome::DROPPED},
        {"lane with a fraction", message("3.0", "start match"), Outcome::DROPPED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parse_message(c.text, 3);
        EXPECT_EQ(parsed.outcome, c.outcome);
        if (c.outcome != Outcome::HANDLED) {
            EXPECT_TRUE(parsed.actions.empty());
        }
    }
}

TEST(MessageParser, replies_with_lane_scaled_delays) {
    // The message says lane 0 but the station is 3, and the delays follow the station: with the
    // lane from the message they would all be 0. Stations addressed together therefore answer at
    // different times.
    const auto ping = parse_message(message("0", "ping"), 3);
    ASSERT_EQ(ping.actions.size(), 2u);
    const auto call_in = std::get<Reply>(ping.actions[0]);
    EXPECT_EQ(call_in.kind, ReplyKind::CALL_IN);
    EXPECT_DOUBLE_EQ(call_in.delay_s, 0.15);
    EXPECT_EQ(std::get<ListenerCommand>(ping.actions[1]), ListenerCommand::ACK);
    EXPECT_DOUBLE_EQ(ping.final_status.delay_s, 0.3);

    const auto status = parse_message(message("5", "status?"), 5);
    ASSERT_EQ(status.actions.size(), 1u);
    EXPECT_EQ(std::get<Reply>(status.actions[0]).kind, ReplyKind::STATUS);
    // 0.1 s times lane 5.
    EXPECT_DOUBLE_EQ(std::get<Reply>(status.actions[0]).delay_s, 0.5);

    const auto all = parse_message(message("2", "send all shots"), 2);
    ASSERT_EQ(all.actions.size(), 1u);
    EXPECT_EQ(std::get<Reply>(all.actions[0]).kind, ReplyKind::ALL_SHOTS);
    // The shot list waits twice as long per lane as a status: 0.2 s times lane 2.
    EXPECT_DOUBLE_EQ(std::get<Reply>(all.actions[0]).delay_s, 0.4);
}

TEST(MessageParser, unknown_types_have_no_effect_but_the_final_status) {
    // Types are matched exactly: a trailing carriage return, other capitals or the missing
    // question mark of "status?" make them unknown.
    for (const std::string type : {"start match\r", "Start Match", "", "status"}) {
        SCOPED_TRACE(type);
        const auto parsed = parse_message(message("3", type), 3);
        EXPECT_EQ(parsed.outcome, Outcome::HANDLED);
        EXPECT_TRUE(parsed.actions.empty());
    }
    // Without a line feed after it the whole rest is the type.
    const auto bare = parse_message("3\nstart match", 3);
    ASSERT_EQ(bare.actions.size(), 1u);
    EXPECT_EQ(std::get<ListenerCommand>(bare.actions[0]), ListenerCommand::START_MATCH);
}

// A carriage return would split a line of the settings file, an escape sequence would drive the
// console; other text, letters outside ASCII included, stays as it was.
TEST(MessageParser, init_fields_lose_their_control_characters) {
    const std::string r = "\xEF\xBF\xBD";
    // Tab, DEL and the other control bytes are each replaced by one U+FFFD. The bytes C3 B6 lie
    // above the ASCII range and form one letter, so they stay.
    const auto parsed = parse_message(
        message("3", "init",
                {"An\rna\x1b[2J", "Cl\tub\x7f", "air\x01rifle", "J\xC3\xB6rg\x1f", "ON\x0b", "60"}),
        3);
    ASSERT_EQ(parsed.outcome, Outcome::HANDLED);
    ASSERT_EQ(parsed.actions.size(), 1u);
    // The discipline and the decimals word are passed on without a check: both contain a
    // replacement character here, and the message is still HANDLED.
    EXPECT_EQ(std::get<InitData>(parsed.actions[0]),
              (InitData{"An" + r + "na" + r + "[2J", "Cl" + r + "ub" + r, "air" + r + "rifle",
                        "J\xC3\xB6rg" + r, "ON" + r, 60}));
}

TEST(MessageParser, init_message) {
    // The body order is shooter, club, discipline, series, decimals word, number of shots.
    const auto parsed =
        parse_message(message("3", "init", {"Anna", "Club", "airrifle", "M", "OFF", "60"}), 3);
    ASSERT_EQ(parsed.outcome, Outcome::HANDLED);
    ASSERT_EQ(parsed.actions.size(), 1u);
    EXPECT_EQ(std::get<InitData>(parsed.actions[0]),
              (InitData{"Anna", "Club", "airrifle", "M", "OFF", 60}));

    struct Bad {
        const char* name;
        std::vector<std::string> body;
    };
    // With five lines, "message end" stands where the number of shots belongs, and it is not an
    // integer.
    const Bad bad[] = {
        {"shots not an integer", {"Anna", "Club", "airrifle", "M", "OFF", "sixty"}},
        {"shots with a fraction", {"Anna", "Club", "airrifle", "M", "OFF", "60.5"}},
        {"five lines", {"Anna", "Club", "airrifle", "M", "OFF"}},
        {"no body", {}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        const auto dropped = parse_message(message("3", "init", b.body), 3);
        EXPECT_EQ(dropped.outcome, Outcome::DROPPED);
        EXPECT_TRUE(dropped.actions.empty());
    }
    // The shots line must end with its line feed; "60message end" is not an integer.
    EXPECT_EQ(parse_message("3\ninit\nA\nB\nairrifle\nM\nON\n60message end", 3).outcome,
              Outcome::DROPPED);
}

TEST(MessageParser, light_message) {
    struct Case {
        const char* value;
        // No value means that the message must be dropped.
        std::optional<int> percent;
    };
    // Both ends of the range, 0 and 100, are accepted and their neighbours -1 and 101 are not.
    // Blanks around the number are ignored, but a fraction is refused, not rounded.
    for (const Case& c :
         {Case{"50", 50}, Case{"0", 0}, Case{"100", 100}, Case{" 7 ", 7}, Case{"101", std::nullopt},
          Case{"-1", std::nullopt}, Case{"50.5", std::nullopt}, Case{"bright", std::nullopt}}) {
        SCOPED_TRACE(c.value);
        const auto parsed = parse_message(message("3", "light", {c.value}), 3);
        if (c.percent) {
            ASSERT_EQ(parsed.outcome, Outcome::HANDLED);
            ASSERT_EQ(parsed.actions.size(), 1u);
            EXPECT_EQ(std::get<LightRequest>(parsed.actions[0]).percent, *c.percent);
        } else {
            EXPECT_EQ(parsed.outcome, Outcome::DROPPED);
            EXPECT_TRUE(parsed.actions.empty());
        }
    }
}

// Whatever bytes arrive, the parser answers with an outcome and never crashes.
TEST(MessageParser, arbitrary_bytes_never_crash_it) {
    // The fixed seed yields the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(46);
    // Fragments of real messages are mixed in because purely random bytes would seldom get past
    // the lane line to the code for types and bodies.
    const std::vector<std::string> pieces = {"3\n",  "0\n",  "init\n", "light\n",
                                             "\xFF", "\xC3", "\n",     "message end",
                                             "ping", "60\n", "\0"};
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        // Between 0 and 11 parts, so the empty text occurs too.
        const int count = static_cast<int>(random() % 12);
        for (int k = 0; k < count; ++k) {
            if (random() % 2) {
                text += pieces[random() % pieces.size()];
            } else {
                text += static_cast<char>(random() % 256);
            }
        }
        const auto parsed = parse_message(text, 3);
        // Any outcome is acceptable for such input; what must hold is that a message not handled
        // leaves no action behind for the caller to carry out.
        if (parsed.outcome != Outcome::HANDLED) {
            EXPECT_TRUE(parsed.actions.empty()) << text;
        }
    }
}

}  // namespace
}  // namespace halvik
