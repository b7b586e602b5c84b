#include "control_commands.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace halvik::sim {
namespace {

bool parse_switch(const std::string& word, bool& value) {
    if (word == "on" || word == "1" || word == "true") {
        value = true;
        return true;
    }
    if (word == "off" || word == "0" || word == "false") {
        value = false;
        return true;
    }
    return false;
}

// Two digits make a byte: "0aff" appends 0x0a and 0xff. An odd length is refused before anything
// is appended, but a later failure leaves the bytes read so far in out, so the caller must drop it
// then.
bool parse_hex(const std::string& text, Bytes& out) {
    if (text.size() % 2 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        if (std::sscanf(text.substr(i, 2).c_str(), "%2x", &value) != 1) {
            return false;
        }
        out.push_back(static_cast<std::uint8_t>(value));
    }
    return true;
}

std::string status_text(FirmwareModel& m) {
    const auto cal = m.stored_calibration();
    char buffer[400];
    std::snprintf(buffer, sizeof buffer,
                  "version %u, temp reading %u, window %s, light %d, threshold %d, "
                  "stored cal M1 %.2f %.2f M2 %.2f %.2f M3 %.2f %.2f M4 %.2f %.2f v %.2f "
                  "cal_temp %.0f, uploads %d, acks %d, resends %d, undelivered %zu",
                  m.firmware_version, m.temp_reading, m.window_open ? "open" : "closed", m.light,
                  m.detection_threshold, cal.M1x, cal.M1y, cal.M2x, cal.M2y, cal.M3x, cal.M3y,
                  cal.M4x, cal.M4y, cal.v, cal.cal_temp, m.uploads_received, m.acknowledgements,
                  m.resends, m.undelivered());
    return buffer;
}

}  // namespace

ControlResult apply_control_line(TargetSim& sim, const std::string& line) {
    std::istringstream in(line);
    std::string command;
    if (!(in >> command)) {
        return {};
    }
    std::vector<double> numbers;
    std::string word;
    std::vector<std::string> words;
    while (in >> word) {
        words.push_back(word);
    }
    for (const auto& w : words) {
        std::istringstream number(w);
        double value = 0;
        if (number >> value && number.eof()) {
            numbers.push_back(value);
        }
    }
    const bool all_numbers = numbers.size() == words.size();
    auto wants = [&](std::size_t n) { return all_numbers && numbers.size() == n; };
    const ControlResult bad{false, false, "cannot read: " + line};

    if (command == "shot" && wants(2)) {
        sim.shot(numbers[0], numbers[1]);
    } else if (command == "late" && wants(0)) {
        sim.late_shot();
    } else if (command == "ghost" && wants(0)) {
        sim.ghost();
    } else if (command == "duplicate" && wants(0)) {
        sim.duplicate();
    } else if (command == "double" && wants(4)) {
        sim.two_frames(numbers[0], numbers[1], numbers[2], numbers[3]);
    } else if (command == "partial" && wants(1) && numbers[0] >= 1 && numbers[0] <= 9) {
        sim.partial(static_cast<std::size_t>(numbers[0]));
    } else if (command == "oversize" && wants(1) && numbers[0] > 10 && numbers[0] < 4096) {
        sim.oversize(static_cast<std::size_t>(numbers[0]));
    } else if (command == "raw" && words.size() == 1) {
        Bytes bytes;
        if (!parse_hex(words[0], bytes)) {
            return bad;
        }
        sim.raw(bytes);
    } else if (command == "vanish" && (wants(0) || wants(1))) {
        sim.vanish(numbers.empty() ? -1 : numbers[0]);
    } else if (command == "restart" && (wants(0) || wants(1))) {
        sim.restart(numbers.empty() ? -1 : numbers[0]);
    } else if (command == "lose-acks" && wants(1) && numbers[0] >= 0) {
        sim.with(
            [&](FirmwareModel& m) { m.failures.lost_acknowledges = static_cast<int>(numbers[0]); });
    } else if (command == "back" && wants(0)) {
        sim.come_back();
    } else if (command == "version" && wants(1) && numbers[0] >= 0 && numbers[0] <= 65535) {
        sim.with(
            [&](FirmwareModel& m) { m.firmware_version = static_cast<std::uint16_t>(numbers[0]); });
    } else if (command == "temp" && wants(1)) {
        sim.with([&](FirmwareModel& m) {
            m.temp_reading = temperature_reading(m.true_calibration, numbers[0]);
        });
    } else if (command == "delay" && wants(1) && numbers[0] >= 0) {
        sim.with([&](FirmwareModel& m) { m.failures.answer_delay_s = numbers[0]; });
    } else if ((command == "silent" || command == "garbage" || command == "store") &&
               words.size() == 1) {
        bool value = false;
        if (!parse_switch(words[0], value)) {
            return bad;
        }
        sim.with([&](FirmwareModel& m) {
            (command == "silent"    ? m.failures.silent
             : command == "garbage" ? m.failures.garbage
                                    : m.failures.store_calibration) = value;
        });
    } else if (command == "probe-reply" && words.size() == 1) {
        sim.with([&](FirmwareModel& m) {
            m.failures.probe_reply = static_cast<std::uint8_t>(words[0][0]);
        });
    } else if (command == "auto" && wants(1) && numbers[0] >= 0) {
        const double t = sim.now();
        sim.with([&](FirmwareModel& m) { m.set_auto_interval(numbers[0], t); });
    } else if (command == "mics" && wants(4)) {
        sim.with([&](FirmwareModel& m) {
            for (std::size_t i = 0; i < 4; ++i) {
                m.mic_status[i] = static_cast<std::uint8_t>(numbers[i]);
            }
        });
    } else if (command == "status" && wants(0)) {
        return {true, false, sim.with([](FirmwareModel& m) { return status_text(m); })};
    } else if (command == "quit" && wants(0)) {
        return {true, true, "bye"};
    } else {
        return bad;
    }
    return {true, false, "ok"};
}

}  // namespace halvik::sim
