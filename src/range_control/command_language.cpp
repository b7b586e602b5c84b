/*
 * Turns one typed line into a call on the range engine, or into a step that tells the caller to
 * wait or quit. The line is split at blanks and its first word picks the branch; small helpers
 * read the arguments and give none for text that does not fit, which ends in a printed refusal.
 * Exceptions thrown on the way end in the same refusal, so a bad line still yields an ordinary
 * next step. Nothing but the constant word table outlives a call, so lines do not affect each
 * other here.
 */
#include "range_control/command_language.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "core/console.h"
#include "range_link/message_parser.h"

namespace halvik::range {
namespace {

// The command words and the type lines they send.
const std::map<std::string, std::string, std::less<>>& lane_commands() {
    // A word in this table takes an optional lane list and nothing else; a command with arguments
    // of its own needs a branch in run_command_line. The strings on the right are also what the
    // command queue compares to find reply delays and expected statuses, so a changed spelling
    // must be changed there too.
    static const std::map<std::string, std::string, std::less<>> words{
        {"start-sighters", "start sighters"},
        {"stop-sighters", "stop sighters"},
        {"start-match", "start match"},
        {"stop-match", "stop match"},
        {"halt", "halt"},
        {"continue", "continue"},
        {"continue-reset", "continue_clock_reset"},
        {"reset", "reset"},
        {"status", "status?"},
        {"send-all-shots", "send all shots"},
        {"ping", "ping"},
    };
    return words;
}

std::vector<std::string> words_of(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Shared by lanes, relays and ports. The upper bound keeps the cast to int from overflowing; the
// port branch narrows it further to 65535.
std::optional<int> positive(std::string_view text) {
    const auto value = parse_decimal_integer(text);
    if (!value || *value < 1 || *value > 100000) return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<double> seconds_of(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole word must be consumed, so "5s" is refused rather than read as 5. from_chars
    // accepts "inf" and "nan", and a NaN would pass the test for negative values, hence the finite
    // check.
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0) {
        return std::nullopt;
    }
    return value;
}

// The rest of the line after the command word, as typed (an event name may hold blanks).
std::string rest_after_word(std::string_view line) {
    // For "event  Club Cup ", start is the "e", gap the first blank after "event" and rest the
    // "C"; the result is "Club Cup", with inner blanks kept. The carriage return is trimmed at the
    // end for lines that come from files with CRLF endings.
    const auto start = line.find_first_not_of(" \t");
    const auto gap = line.find_first_of(" \t", start);
    if (gap == std::string_view::npos) return {};
    const auto rest = line.find_first_not_of(" \t", gap);
    if (rest == std::string_view::npos) return {};
    const auto end = line.find_last_not_of(" \t\r");
    return std::string(line.substr(rest, end - rest + 1));
}

// The default step is NEXT with 0 seconds, so a refusal prints its reason and the script carries
// on with the following line.
ScriptStep refused(const std::string& why) {
    console::line("command refused: " + why);
    return {};
}

}  // namespace

// Takes one comma-separated part per pass: "3,7-9" first yields 3, then the range 7 to 9, giving
// {3, 7, 8, 9}. Order and duplicates are kept as typed, and one bad part discards the whole list.
std::optional<std::vector<int>> parse_lanes(std::string_view text) {
    std::vector<int> lanes;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        const auto dash = part.find('-');
        if (dash == std::string_view::npos) {
            const auto lane = positive(part);
            if (!lane) return std::nullopt;
            lanes.push_back(*lane);
        } else {
            const auto from = positive(part.substr(0, dash));
            const auto to = positive(part.substr(dash + 1));
            // A descending range such as 9-7 is refused, and the span limit stops a typing slip
            // from producing a huge list: one range gives at most 1001 lanes.
            if (!from || !to || *to < *from || *to - *from > 1000) return std::nullopt;
            for (int lane = *from; lane <= *to; ++lane) lanes.push_back(lane);
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
        // Text ending in a comma, such as "3,4,", is refused here; without this test the loop
        // would end quietly and accept it.
        if (text.empty()) return std::nullopt;
    }
    if (lanes.empty()) return std::nullopt;
    return lanes;
}

ScriptStep run_command_line(RangeEngine& engine, std::string_view line) {
    const std::vector<std::string> w = words_of(line);
    // The empty test must come first, since w[0] does not exist for a blank line.
    if (w.empty() || w[0].starts_with('#')) return {};
    const std::string& word = w[0];
    try {
        if (const auto it = lane_commands().find(word); it != lane_commands().end()) {
            if (w.size() > 2) return refused(word + " takes at most a list of lanes");
            // Stays none when no list was typed, which is different from a list that fails to
            // read: that one is refused before the engine is called.
            std::optional<std::vector<int>> lanes;
            if (w.size() == 2) {
                lanes = parse_lanes(w[1]);
                if (!lanes) return refused("not a list of lanes: " + w[1]);
            }
            engine.command(it->second, lanes);
        } else if (word == "light") {
            // A missing percentage and an unreadable one both become none and share the refusal.
            // The value goes to the engine as text made from the parsed number, not as typed.
            const auto percent = w.size() >= 2 ? parse_decimal_integer(w[1]) : std::nullopt;
            if (!percent || *percent < 0 || *percent > 100 || w.size() > 3) {
                return refused("light PERCENT [LANES], the per cent 0 to 100");
            }
            std::optional<std::vector<int>> lanes;
            if (w.size() == 3) {
                lanes = parse_lanes(w[2]);
                if (!lanes) return refused("not a list of lanes: " + w[2]);
            }
            engine.command("light", lanes, {std::to_string(*percent)});
        } else if (word == "event") {
            const std::string name = rest_after_word(line);
            if (name.empty()) return refused("event NAME");
            engine.open_event(name);
        } else if (word == "startlist") {
            const std::string file = rest_after_word(line);
            if (file.empty()) return refused("startlist FILE");
            engine.load_start_list(read_start_list(file));
        } else if (word == "init") {
            const auto relay = w.size() == 2 ? positive(w[1]) : std::nullopt;
            if (!relay) return refused("init RELAY");
            engine.init(*relay);
        } else if (word == "station") {
            const auto lane = w.size() == 3 ? positive(w[1]) : std::nullopt;
            if (!lane) return refused("station LANE HOST[:PORT]");
            std::string host = w[2];
            int port = 0;
            // Splits at the last colon, so "box:4000" becomes host "box" and port 4000. Without a
            // colon the engine is given port 0. The port must be read before erase cuts it off the
            // string.
            if (const auto colon = host.rfind(':'); colon != std::string::npos) {
                const auto p = positive(std::string_view(host).substr(colon + 1));
                if (!p || *p > 65535) return refused("not a port: " + host.substr(colon + 1));
                port = *p;
                host.erase(colon);
            }
            engine.set_station(*lane, host, port);
        } else if (word == "discover" && w.size() == 1) {
            engine.discover();
        } else if ((word == "sighting-time" || word == "match-time") && w.size() == 2) {
            const auto seconds = seconds_of(w[1]);
            if (!seconds) return refused(word + " SECONDS");
            if (word == "sighting-time") {
                engine.set_sighting_time(*seconds);
            } else {
                engine.set_match_time(*seconds);
            }
            console::line(word + " " + w[1] + " s");
        } else if (word == "results" && w.size() == 1) {
            for (const std::string& l : engine.results_lines()) console::line(l);
        } else if (word == "lanes" && w.size() == 1) {
            for (const std::string& l : engine.lane_lines()) console::line(l);
        } else if (word == "wait" && w.size() == 2) {
            const auto seconds = seconds_of(w[1]);
            if (!seconds) return refused("wait SECONDS");
            return {ScriptStep::Kind::WAIT, *seconds};
        } else if (word == "wait-idle" && w.size() <= 2) {
            // A bare "wait-idle" waits at most 60 seconds; a typed limit that does not read is
            // refused instead of falling back to 60.
            const auto seconds = w.size() == 2 ? seconds_of(w[1]) : std::optional<double>(60);
            if (!seconds) return refused("wait-idle [SECONDS]");
            return {ScriptStep::Kind::WAIT_IDLE, *seconds};
        } else if (word == "quit" && w.size() == 1) {
            return {ScriptStep::Kind::QUIT, 0};
        } else {
            // Also reached by known words whose branch tests the word count, so "quit now" is
            // reported as an unknown command and does not quit.
            return refused("unknown command: " + std::string(line));
        }
    } catch (const std::exception& e) {
        return refused(e.what());
    }
    return {};
}

}  // namespace halvik::range
