// Random and mutated range-master messages into the parser and the applier: nothing crashes or
// hangs, and a message that is not for this station (lane 3) has no effect at all. Whether a
// lane line addresses this station is decided here on its own terms, independent of the parser:
// optional blanks, an optional sign, decimal digits, value 3 or 0.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "range_link/message_parser.h"
#include "range_link/range_fakes.h"
#include "range_link/range_link.h"
#include "support/temp_data_dir.h"

namespace halvik {
namespace {

constexpr int kLane = 3;

enum class LaneVerdict { OURS, OTHER, NOT_A_NUMBER };

LaneVerdict lane_verdict(std::string_view text) {
    const auto feed = text.find('\n');
    if (feed == std::string_view::npos) return LaneVerdict::OTHER;  // no lane line at all
    std::string_view lane = text.substr(0, feed);
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = lane.find_first_not_of(blanks);
    if (first == std::string_view::npos) return LaneVerdict::NOT_A_NUMBER;
    lane = lane.substr(first, lane.find_last_not_of(blanks) - first + 1);
    bool negative = false;
    if (lane.front() == '+' || lane.front() == '-') {
        negative = lane.front() == '-';
        lane.remove_prefix(1);
    }
    if (lane.empty()) return LaneVerdict::NOT_A_NUMBER;
    for (const char c : lane) {
        if (c < '0' || c > '9') return LaneVerdict::NOT_A_NUMBER;
    }
    const auto nonzero = lane.find_first_not_of('0');
    const std::string_view digits =
        nonzero == std::string_view::npos ? std::string_view("0") : lane.substr(nonzero);
    if (digits.size() > 18) return LaneVerdict::NOT_A_NUMBER;  // too large to be any lane
    if (digits == "0") return LaneVerdict::OURS;
    return !negative && digits == std::to_string(kLane) ? LaneVerdict::OURS : LaneVerdict::OTHER;
}

std::string message(const std::string& lane, const std::string& type,
                    const std::vector<std::string>& body = {}) {
    std::string text = lane + "\n" + type + "\n";
    for (const auto& line : body) text += line + "\n";
    return text + "message end";
}

// One valid message of every type, to lane 3 and to lane 0.
std::vector<std::string> valid_messages() {
    std::vector<std::string> all;
    for (const std::string lane : {"3", "0"}) {
        for (const char* type :
             {"start sighters", "stop sighters", "start match", "stop match", "reset", "default",
              "debug", "blink", "ack", "status?", "send all shots", "ping", "halt", "continue",
              "continue_clock_reset"}) {
            all.push_back(message(lane, type));
        }
        all.push_back(message(lane, "init", {"Anna", "Club", "airrifle", "M", "OFF", "60"}));
        all.push_back(
            message(lane, "init", {"Jörg", "Schützen", "50m_3positions", "W", "ON", "3"}));
        all.push_back(message(lane, "light", {"50"}));
    }
    return all;
}

// Lane lines worth trying besides the valid ones: other lanes, signs, huge and broken numbers.
const std::vector<std::string> kOddLanes = {"7",
                                            "-3",
                                            "+3",
                                            " 3 ",
                                            "\t0\r",
                                            "03",
                                            "00",
                                            "-0",
                                            "+-0",
                                            "+-3",
                                            "--3",
                                            "3.0",
                                            "3x",
                                            "x3",
                                            "",
                                            " ",
                                            "+",
                                            "-",
                                            "4294967299",
                                            "4294967296",
                                            "-4294967293",
                                            "9223372036854775807",
                                            "9223372036854775808",
                                            "99999999999999999999999999",
                                            "1e400",
                                            "0x3",
                                            "3\x00",
                                            "\xEF\xBC\x93",
                                            "\xFF",
                                            "\xC3",
                                            "3\xED\xA0\x80"};

// Body values worth trying in init and light messages.
const std::vector<std::string> kOddNumbers = {
    "",      "-1",  "101",        "100",         "0",
    " 60 ",  "60x", "2147483648", "-2147483649", "99999999999999999999999999",
    "1e400", "NaN", "\xFF\xFE",   "6\r"};

const std::vector<std::string> kInvalidUtf8 = {
    "\xFF", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF8\x88\x80\x80\x80", "\x80", "\xE2\x82"};

class Mutator {
  public:
    explicit Mutator(std::uint32_t seed) : random_(seed) {}

    std::size_t below(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }
    template <class T>
    const T& pick(const std::vector<T>& from) {
        return from[below(from.size())];
    }

    std::string random_bytes() {
        std::string text(below(300), '\0');
        for (auto& c : text) c = static_cast<char>(below(256));
        return text;
    }

    // The text with its line at `index` (0: the lane line) replaced; a missing line is added.
    static std::string with_line(const std::string& text, std::size_t index,
                                 const std::string& line) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < index; ++i) {
            const auto feed = text.find('\n', start);
            if (feed == std::string::npos) return text + "\n" + line + "\n";
            start = feed + 1;
        }
        const auto end = text.find('\n', start);
        if (end == std::string::npos) return text.substr(0, start) + line + "\n";
        return text.substr(0, start) + line + text.substr(end);
    }

    std::string mutate(std::string text) {
        const std::size_t rounds = 1 + below(3);
        for (std::size_t r = 0; r < rounds; ++r) {
            const std::size_t at = below(text.size() + 1);
            switch (below(10)) {
                case 0:  // flip one bit
                    if (!text.empty()) {
                        text[below(text.size())] ^= static_cast<char>(1 << below(8));
                    }
                    break;
                case 1:  // cut short
                    text.resize(at);
                    break;
                case 2:
                    text.insert(at, pick(kInvalidUtf8));
                    break;
                case 3:  // an empty line
                    text.insert(at, "\n");
                    break;
                case 4:
                    text = with_line(text, 0, pick(kOddLanes));
                    break;
                case 5:  // a body line of init (2..7) or light (2) with an odd number
                    text = with_line(text, 2 + below(6), pick(kOddNumbers));
                    break;
                case 6:  // a line feed or a carriage return after "message end"
                    text += below(2) == 0 ? "\n" : "\r\n";
                    break;
                case 7:  // a stretch of the text repeated
                    text.insert(at, text.substr(below(text.size() + 1), below(40)));
                    break;
                case 8:  // a stretch removed
                    text.erase(at, below(20));
                    break;
                default:  // random bytes spliced in
                    text.insert(at, random_bytes().substr(0, below(12)));
                    break;
            }
        }
        return text;
    }

  private:
    std::mt19937 random_;
};

// Thousands of inputs: random bytes, mutations of valid messages, valid messages to odd lanes.
std::vector<std::string> fuzz_inputs(std::uint32_t seed, std::size_t count) {
    Mutator mutator(seed);
    const auto valid = valid_messages();
    std::vector<std::string> inputs;
    inputs.reserve(count + valid.size() * kOddLanes.size());
    for (const auto& v : valid) {
        for (const auto& lane : kOddLanes) inputs.push_back(Mutator::with_line(v, 0, lane));
    }
    for (std::size_t i = 0; i < count; ++i) {
        inputs.push_back(i % 10 == 0 ? mutator.random_bytes()
                                     : mutator.mutate(mutator.pick(valid)));
    }
    return inputs;
}

std::string printable(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

TEST(ParseMessageFuzz, only_messages_for_this_lane_have_effects) {
    const auto inputs = fuzz_inputs(20261218, 20000);
    int ours = 0;
    int handled = 0;
    for (const auto& text : inputs) {
        const ParsedMessage parsed = parse_message(text, kLane);
        const LaneVerdict verdict = lane_verdict(text);
        SCOPED_TRACE(printable(text));
        switch (verdict) {
            case LaneVerdict::OTHER:
                ASSERT_EQ(parsed.outcome, ParsedMessage::Outcome::WRONG_LANE);
                break;
            case LaneVerdict::NOT_A_NUMBER:
                ASSERT_NE(parsed.outcome, ParsedMessage::Outcome::HANDLED);
                break;
            case LaneVerdict::OURS:
                ++ours;
                ASSERT_NE(parsed.outcome, ParsedMessage::Outcome::WRONG_LANE);
                break;
        }
        if (parsed.outcome != ParsedMessage::Outcome::HANDLED) {
            ASSERT_TRUE(parsed.actions.empty());
            continue;
        }
        ++handled;
        // Every handled message ends with this station's status a second later.
        EXPECT_EQ(parsed.final_status.kind, ReplyKind::STATUS);
        EXPECT_DOUBLE_EQ(parsed.final_status.delay_s, 0.3);
        EXPECT_DOUBLE_EQ(parsed.final_status_wait_s, 1.0);
        ASSERT_LE(parsed.actions.size(), 2U);
        for (const auto& action : parsed.actions) {
            if (const auto* light = std::get_if<LightRequest>(&action)) {
                EXPECT_GE(light->percent, 0);
                EXPECT_LE(light->percent, 100);
            }
        }
    }
    // The mix reaches every branch: a good share stays addressed to us and is still handled.
    EXPECT_GT(ours, 2000);
    EXPECT_GT(handled, 1000);
}

// The applier against a main window: a message for another lane sets no command, posts no
// change of settings or light to the user-interface thread and sends nothing to the master.
TEST(ParseMessageFuzz, a_message_for_another_lane_changes_nothing_and_is_not_answered) {
    testing::TempDataDir dir;
    testing::ThreadSafeConsole console;
    testing::TestRangeMaster master;
    testing::QueuePoster ui;
    testing::RecordingLight light;
    Settings_data settings(dir.data_dir());
    settings.lane = kLane;
    settings.master_ip_address = "127.0.0.1";
    settings.port_out = master.port_out();
    settings.allow_ip = false;  // no listener threads: handle_message is called directly
    MainWindow mw(std::move(settings));
    RangeLink link(mw, ui, &light);
    link.apply_settings(mw.settings);
    int waits = 0;
    link.set_waiter([&](double) {
        ++waits;
        return true;
    });
    mw.listener_command.store(ListenerCommand::NOTHING);
    mw.status = AppStatus::IP_MATCH;

    int others = 0;
    for (const auto& text : fuzz_inputs(7, 5000)) {
        if (lane_verdict(text) == LaneVerdict::OURS) continue;
        ++others;
        SCOPED_TRACE(printable(text));
        handle_message(link, text);
        ASSERT_EQ(mw.listener_command.load(), ListenerCommand::NOTHING);
        ASSERT_EQ(ui.pending(), 0U);
        ASSERT_EQ(waits, 0);  // no reply was even prepared
    }
    EXPECT_GT(others, 1000);
    EXPECT_TRUE(light.sent.empty());
    EXPECT_FALSE(master.wait_for_count(1, std::chrono::milliseconds(200)));
    EXPECT_EQ(mw.settings.shooter_name, Settings_data(dir.data_dir()).shooter_name);
}

// Messages for this lane through the applier and onto the main window, replies included (to
// a port where nothing listens, so each fails at once): whatever the body, nothing throws and
// the light stays within its byte.
TEST(ParseMessageFuzz, mutated_messages_for_this_lane_are_applied_without_failure) {
    testing::TempDataDir dir;
    testing::ThreadSafeConsole console;
    testing::QueuePoster ui;
    testing::RecordingLight light;
    Settings_data settings(dir.data_dir());
    settings.lane = kLane;
    settings.master_ip_address = "127.0.0.1";
    settings.port_out = testing::TestRangeMaster::free_tcp_port();
    settings.allow_ip = false;  // no listener threads: handle_message is called directly
    MainWindow mw(std::move(settings));
    RangeLink link(mw, ui, &light);
    link.apply_settings(mw.settings);
    link.set_waiter([](double) { return true; });
    testing::FixedShots shots;
    shots.shots.shots = {{10.4, std::array<double, 2>{-3.24, 41.06}}, {0.0, std::nullopt}};
    link.shots().set_source(&shots);

    std::size_t applied = 0;
    for (const auto& text : fuzz_inputs(99, 5000)) {
        if (lane_verdict(text) != LaneVerdict::OURS) continue;
        ++applied;
        SCOPED_TRACE(printable(text));
        ASSERT_NO_THROW(handle_message(link, text));
        ASSERT_NO_THROW(ui.drain());
        for (const int brightness : light.sent) {
            ASSERT_GE(brightness, 0);
            ASSERT_LE(brightness, 255);
        }
    }
    EXPECT_GT(applied, 1000U);
    link.stop();
}

}  // namespace
}  // namespace halvik
