#include "firmware_model.h"

#include <cmath>
#include <cstdio>

#include "firmware_wire.h"
#include "shot_physics.h"

namespace halvik::sim {
namespace {

// A command byte whose parameter does not follow within this time is forgotten.
constexpr double kParameterTimeout = 1.0;

// The capture timer of family 0 counts at 16 MHz, that of families 1 to 3 at 2 MHz.
constexpr double kTimerRate16MHz = 16'000'000.0;
constexpr double kTimerRate2MHz = 2'000'000.0;

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

std::string hex(const Bytes& bytes) {
    std::string out;
    char buffer[4];
    for (auto b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X", b);
        out += buffer;
    }
    return out;
}

}  // namespace

// The stored calibration starts out equal to the true one. Changing true_calibration later moves
// the captures of new shots but not the stored values.
FirmwareModel::FirmwareModel() : random_(std::random_device{}()) {
    store_calibration(true_calibration);
}

void FirmwareModel::store_calibration(const CalibrationRecord& cal) {
    stored_raw = counts_from_calibration(cal);
}

CalibrationRecord FirmwareModel::stored_calibration() const {
    return calibration_from_counts(stored_raw);
}

double FirmwareModel::timer_rate() const {
    // 2 MHz from 1001 to 3999, 2000 and 3000 included although they belong to no family.
    return firmware_version > 1000 && firmware_version < 4000 ? kTimerRate2MHz : kTimerRate16MHz;
}

// The history in received grows with or without a logger. An empty std::function throws when
// called, hence the check.
void FirmwareModel::note(const std::string& command) {
    received.push_back(command);
    if (log) {
        log("received " + command);
    }
}

// Silence wins over garbage, and garbage keeps the reply's length. The delay shifts only the due
// time; the content is fixed here, when the query arrives.
void FirmwareModel::reply(Bytes bytes, double now) {
    if (failures.silent) {
        return;
    }
    if (failures.garbage) {
        const Bytes real = bytes;
        std::uniform_int_distribution<int> any_byte(0, 255);
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(any_byte(random_));
        }
        // Random bytes may start with the right one by chance, and for a one-byte answer that
        // would be a correct reply. XOR with 0xFE always changes the byte: '1' (0x31) becomes
        // 0xCF.
        if (!bytes.empty() && bytes[0] == real[0]) {
            bytes[0] = static_cast<std::uint8_t>(real[0] ^ 0xFE);
        }
    }
    outgoing.push_back({now + failures.answer_delay_s, std::move(bytes)});
}

void FirmwareModel::send_frame(Bytes bytes, double now) {
    outgoing.push_back({now, std::move(bytes)});
}

void FirmwareModel::transmit(Bytes bytes, double now) {
    in_flight_.push_back({bytes, now, 0});
    send_frame(std::move(bytes), now);
}

void FirmwareModel::send_shot_frame(Bytes bytes, double now) {
    if (in_flight_.empty()) {
        transmit(std::move(bytes), now);
    } else {
        waiting_frames_.push_back(std::move(bytes));
    }
}

void FirmwareModel::send_next_waiting(double now) {
    if (in_flight_.empty() && !waiting_frames_.empty()) {
        Bytes next = std::move(waiting_frames_.front());
        waiting_frames_.pop_front();
        transmit(std::move(next), now);
    }
}

void FirmwareModel::acknowledge(double now) {
    if (failures.lost_acknowledges > 0) {
        --failures.lost_acknowledges;
        if (log) {
            log("acknowledge lost on the way");
        }
        return;
    }
    ++acknowledgements;
    note("e");
    // "e" names no frame: the firmware takes it for the frame it sent last.
    if (!in_flight_.empty()) {
        in_flight_.pop_back();
    }
    send_next_waiting(now);
}

void FirmwareModel::resend_due(double now) {
    std::vector<InFlight> resent;
    for (auto it = in_flight_.begin(); it != in_flight_.end();) {
        if (now - it->sent_at < resend_after_s) {
            ++it;
            continue;
        }
        if (it->resends < max_resends) {
            ++it->resends;
            ++resends;
            it->sent_at = now;
            send_frame(it->bytes, now);
            if (log) {
                log("resend " + std::to_string(it->resends) + " of " + hex(it->bytes));
            }
            resent.push_back(std::move(*it));
        } else {
            ++frames_given_up;
            if (log) {
                log("frame given up: " + hex(it->bytes));
            }
        }
        it = in_flight_.erase(it);
    }
    // A resent frame is the one sent last, the one an "e" is taken for.
    for (auto& frame : resent) {
        in_flight_.push_back(std::move(frame));
    }
    send_next_waiting(now);
}

void FirmwareModel::forget_armed_state() {
    window_open = false;
    diagnostic_mode = false;
    command_mode = false;
    light = -1;
    detection_threshold = -1;
    timer_program = -1;
    pending_ = Pending::NONE;
    dollars_ = 0;
    in_flight_.clear();
    waiting_frames_.clear();
}

void FirmwareModel::power_on(double now) {
    forget_armed_state();
    outgoing.clear();
    deaf_until_ = -1;
    next_auto_ = now + auto_interval_;
    note("power on");
}

// Deafness and mode are tested again for each byte, since a byte can change them for the rest of
// the same write: what follows an "f" is lost, and what follows "$$$" is Bluetooth text.
void FirmwareModel::receive(const Bytes& bytes, double now) {
    for (auto b : bytes) {
        if (now < deaf_until_) {
            continue;
        }
        if (command_mode) {
            handle_command_mode_byte(b, now);
        } else {
            handle_byte(b, now);
        }
    }
}

void FirmwareModel::handle_byte(std::uint8_t byte, double now) {
    const char c = static_cast<char>(byte);
    if (pending_ != Pending::NONE && now - pending_since_ > kParameterTimeout) {
        note("incomplete command dropped");
        pending_ = Pending::NONE;
    }
    switch (pending_) {
        case Pending::NONE:
            break;
        case Pending::WCAL_C:
        case Pending::WCAL_A:
        case Pending::WCAL_L: {
            const char expected = pending_ == Pending::WCAL_C   ? 'c'
                                  : pending_ == Pending::WCAL_A ? 'a'
                                                                : 'l';
            if (c == expected) {
                pending_ = pending_ == Pending::WCAL_C   ? Pending::WCAL_A
                           : pending_ == Pending::WCAL_A ? Pending::WCAL_L
                                                         : Pending::WCAL_DATA;
                pending_since_ = now;
                upload_.clear();
                return;
            }
            note("incomplete upload dropped");
            pending_ = Pending::NONE;
            break;  // the byte starts a new command
        }
        case Pending::WCAL_DATA:
            upload_.push_back(byte);
            pending_since_ = now;
            if (upload_.size() == kUploadDataSize) {
                pending_ = Pending::NONE;
                finish_upload();
            }
            return;
        case Pending::LIGHT:
            light = byte;
            note("b " + std::to_string(byte));
            pending_ = Pending::NONE;
            return;
        case Pending::THRESHOLD:
            detection_threshold = byte;
            note("k " + std::to_string(byte));
            pending_ = Pending::NONE;
            return;
        case Pending::TIMER_PROGRAM:
            timer_program = byte;
            note("l " + std::to_string(byte));
            pending_ = Pending::NONE;
            return;
    }

    if (c != '$') {
        dollars_ = 0;
    }
    switch (c) {
        case 'q':
            note("q");
            reply(Bytes{failures.probe_reply.value_or(kProbeAnswer)}, now);
            break;
        case 'e':
            acknowledge(now);
            break;
        case 'g':
            note("g");
            reply(version_reply_bytes(firmware_version), now);
            break;
        case 'c':
            note("c");
            reply(calibration_block_bytes(stored_raw), now);
            break;
        case 'w':
            pending_ = Pending::WCAL_C;
            pending_since_ = now;
            break;
        case 'b':
        case 'k':
        case 'l':
            pending_ = c == 'b'   ? Pending::LIGHT
                       : c == 'k' ? Pending::THRESHOLD
                                  : Pending::TIMER_PROGRAM;
            pending_since_ = now;
            break;
        case 'a':
            note("a");
            break;
        case 'x': {
            // Every new window gets a group of its own.
            note("x");
            window_open = true;
            std::uniform_real_distribution<double> near_centre(-10, 10);
            group_centre_ = {near_centre(random_), near_centre(random_)};
            next_auto_ = now + auto_interval_;
            break;
        }
        case 'd':
            note("d");
            diagnostic_mode = true;
            next_diagnostic_ = now;
            break;
        case 'f':
            note("f");
            forget_armed_state();
            deaf_until_ = now + reset_seconds;
            break;
        case 'r': {
            note("r");
            std::normal_distribution<double> scatter(0, 20);
            fire_shot(scatter(random_), scatter(random_), now);
            break;
        }
        case '$':
            if (++dollars_ == 3) {
                dollars_ = 0;
                note("$$$");
                command_mode = true;
                bluetooth_line_.clear();
                reply(text("CMD\r\n"), now);
            }
            break;
        default:
            if (c >= '0' && c <= '9') {
                band_advances.push_back(c - '0');
                note(std::string("band ") + c);
            } else {
                note("unknown " + hex(Bytes{byte}));
            }
    }
}

void FirmwareModel::finish_upload() {
    const CalibrationCounts values = counts_from_upload(upload_);
    std::string line = "wcal";
    for (auto value : values) {
        line += " " + std::to_string(value);
    }
    ++uploads_received;
    note(line);
    if (failures.store_calibration) {
        stored_raw = values;
    }
}

// Collects a line up to the newline; there is no time limit here, and shot commands are plain text
// until the mode ends.
void FirmwareModel::handle_command_mode_byte(std::uint8_t byte, double now) {
    if (byte != '\n') {
        bluetooth_line_.push_back(static_cast<char>(byte));
        return;
    }
    std::string line;
    // The swap empties the buffer for the next line in the same step.
    line.swap(bluetooth_line_);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    handle_bluetooth_line(line, now);
}

// Commands must match exactly, and anything else gets "?". The power set by "SY,0010" shows up in
// the next "O" listing.
void FirmwareModel::handle_bluetooth_line(const std::string& line, double now) {
    note("bluetooth " + line);
    if (line == "O") {
        reply(text("***Settings***\r\n"
                   "BTA=0006660A1B2C\r\n"
                   "BTName=TARGET-0A1B\r\n"
                   "Baudrt(SW4)=115K\r\n"
                   "Mode  =Slav\r\n"
                   "Authen=0\r\n"
                   "PinCod=1234\r\n"
                   "Bonded=0\r\n"
                   "Rem=NONE SET\r\n"
                   "***ADVANCED Settings***\r\n"
                   "SrvName= SPP\r\n"
                   "SrvClass=0000\r\n"
                   "DevClass=1F00\r\n"
                   "InqWindw=0100\r\n"
                   "PagWindw=0100\r\n"
                   "CfgTimer=255\r\n"
                   "StatuStr=NULL\r\n"
                   "TX Power=" +
                   tx_power +
                   "\r\n"
                   "***OTHER Settings***\r\n"
                   "Profile= SPP\r\n"),
              now);
    } else if (line == "SY,0010") {
        tx_power = "10";
        reply(text("AOK\r\n"), now);
    } else if (line == "---") {
        // Bytes after this line go to handle_byte() again, even within the same write.
        command_mode = false;
    } else {
        reply(text("?\r\n"), now);
    }
}

void FirmwareModel::tick(double now) {
    if (deaf_until_ >= 0 && now >= deaf_until_) {
        deaf_until_ = -1;
        note("restarted, lights flash");
    }
    if (pending_ != Pending::NONE && now - pending_since_ > kParameterTimeout) {
        note("incomplete command dropped");
        pending_ = Pending::NONE;
    }
    resend_due(now);
    if (diagnostic_mode && now >= next_diagnostic_) {
        send_frame(diagnostic_record_bytes(mic_status, temp_reading), now);
        next_diagnostic_ = now + diagnostic_period_s;
    }
    if (window_open && auto_interval_ > 0 && now >= next_auto_) {
        fire_auto(now);
        next_auto_ = now + auto_interval_;
    }
}

// With 0 seconds tick() fires nothing, because it asks for an interval above zero.
void FirmwareModel::set_auto_interval(double seconds, double now) {
    auto_interval_ = seconds;
    next_auto_ = now + seconds;
}

void FirmwareModel::fire_auto(double now) {
    // A target reports late shots only while one of its timer programs runs, so a plain group
    // never holds one; during a program about one shot in twelve comes too late. The control
    // command "late" sends one on demand.
    if (timer_program > 0) {
        std::uniform_int_distribution<int> one_in(1, 12);
        if (one_in(random_) == 1) {
            fire_late_shot(now);
            return;
        }
    }
    // 4 mm standard deviation around a centre that stays put until the next "x", which is what
    // makes the shots a group.
    std::normal_distribution<double> scatter(0, 4);
    fire_shot(group_centre_[0] + scatter(random_), group_centre_[1] + scatter(random_), now);
}

Bytes FirmwareModel::shot_frame(double x, double y, double now, std::optional<double> timer_start) {
    const double rate = timer_rate();
    const double start = timer_start.value_or(std::fmod(now * rate, kTimerWrap));
    const auto captures = shot_captures(true_calibration, x, y, temp_reading, rate, start);
    Bytes frame = shot_frame_bytes(captures, temp_reading);
    if (log) {
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "shot at %.2f %.2f: %u %u %u %u temp %u", x, y,
                      captures[0], captures[1], captures[2], captures[3], temp_reading);
        log(buffer);
    }
    return frame;
}

void FirmwareModel::fire_shot(double x, double y, double now, std::optional<double> timer_start) {
    last_frame = shot_frame(x, y, now, timer_start);
    send_shot_frame(last_frame, now);
}

void FirmwareModel::fire_late_shot(double now) {
    last_frame = late_shot_bytes();
    if (log) {
        log("late shot");
    }
    send_shot_frame(last_frame, now);
}

void FirmwareModel::fire_ghost(double now) {
    Bytes frame = ghost_frame_bytes(temp_reading);
    last_frame = frame;
    if (log) {
        log("ghost frame");
    }
    send_shot_frame(std::move(frame), now);
}

// Before the first shot there is nothing to repeat and nothing is sent.
void FirmwareModel::repeat_last_frame(double now) {
    if (!last_frame.empty()) {
        send_frame(last_frame, now);
    }
}

void FirmwareModel::fire_two_frames(double x1, double y1, double x2, double y2, double now) {
    // Both go out together, as from a firmware that did not wait; each waits for its own
    // acknowledge.
    const Bytes first = shot_frame(x1, y1, now, {});
    last_frame = shot_frame(x2, y2, now, {});
    in_flight_.push_back({first, now, 0});
    in_flight_.push_back({last_frame, now, 0});
    Bytes both = first;
    both.insert(both.end(), last_frame.begin(), last_frame.end());
    send_frame(std::move(both), now);
}

void FirmwareModel::send_partial(std::size_t count, double now) {
    // Line noise that looks like the start of a frame; the firmware sent nothing to resend.
    Bytes frame = shot_frame(0, 0, now, {});
    frame.resize(std::min<std::size_t>(count, 9));
    send_frame(std::move(frame), now);
}

// Leaves last_frame alone, as does send_raw(), so a repeat still sends the last real frame.
void FirmwareModel::send_oversize(std::size_t count, double now) {
    std::uniform_int_distribution<int> any_byte(0, 255);
    Bytes bytes(count);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(any_byte(random_));
    }
    send_frame(std::move(bytes), now);
}

void FirmwareModel::send_raw(const Bytes& bytes, double now) {
    send_frame(bytes, now);
}

}  // namespace halvik::sim
