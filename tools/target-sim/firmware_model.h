#pragma once
// The virtual target's firmware: it takes the bytes the station sends, answers like a target
// would, and produces shot frames. It has no I/O of its own: replies and frames are queued
// with the time they are due, and the runner (target_sim.h) moves them to the port. Times are
// seconds on the runner's clock. Not thread-safe; the runner serialises all calls.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/models.h"
#include "core/serial_port.h"
#include "firmware_wire.h"

namespace halvik::sim {

// Named ways in which the target can misbehave.
struct FailureModes {
    double answer_delay_s = 0;      // every reply comes this much later
    bool silent = false;            // replies to no query at all
    bool garbage = false;           // every reply is replaced by as many meaningless bytes
    bool store_calibration = true;  // keeps a calibration it is sent
    std::optional<std::uint8_t> probe_reply;  // answers "q" with this byte instead of "1"
    int lost_acknowledges = 0;                // this many of the next "e" are lost on the way
};

struct Outgoing {
    double due = 0;
    Bytes bytes;
};

class FirmwareModel {
  public:
    FirmwareModel();

    // --- what the target is ---
    std::uint16_t firmware_version = 20;
    CalibrationRecord true_calibration;  // where the microphones really are, the real sound speed
    std::uint16_t temp_reading = 175;    // what its sensor reads now
    std::array<std::uint8_t, 4> mic_status{1, 1, 1, 1};
    std::string tx_power = "04";  // the Bluetooth module's transmit power, two hex digits
    double reset_seconds = 8;     // deaf for this long after "f"
    double diagnostic_period_s = 0.5;
    // A frame that is not acknowledged within resend_after_s is sent again, identical, at most
    // max_resends times. The firmware sends one frame at a time: shots that come while a frame
    // waits for its acknowledge queue behind it.
    double resend_after_s = 1.0;
    int max_resends = 3;
    FailureModes failures;

    // The raw 16-bit values it keeps and sends on "c" (initially its true calibration).
    CalibrationCounts stored_raw{};
    void store_calibration(const CalibrationRecord& cal);
    CalibrationRecord stored_calibration() const;

    // Timer rate of its firmware family.
    double timer_rate() const;

    // --- the station's side ---
    void receive(const Bytes& bytes, double now);
    // Periodic work: diagnostic records, automatic shots, expiry of half-received commands.
    void tick(double now);

    // --- shots ---
    // A shot at (x, y) mm; the timer start is the free-running timer unless given.
    void fire_shot(double x, double y, double now, std::optional<double> timer_start = {});
    void fire_late_shot(double now);  // ten zero bytes
    void fire_ghost(double now);      // four zero captures, the temperature
    void repeat_last_frame(double now);
    void fire_two_frames(double x1, double y1, double x2, double y2, double now);  // one write
    void send_partial(std::size_t count, double now);   // the first count bytes of a frame
    void send_oversize(std::size_t count, double now);  // count bytes of rubbish, count > 10
    void send_raw(const Bytes& bytes, double now);
    // Automatic groups while a shooting window is open; 0 switches them off.
    void set_auto_interval(double seconds, double now);

    // Power lost and back: the target forgets what the station set (window, light,
    // threshold, timer program, modes) and every frame it had not yet delivered.
    void power_on(double now);

    // --- what it has seen ---
    bool window_open = false;
    bool diagnostic_mode = false;
    bool command_mode = false;
    int light = -1;
    int detection_threshold = -1;
    int timer_program = -1;
    int acknowledgements = 0;
    int resends = 0;
    int frames_given_up = 0;  // frames dropped after their last resend went unacknowledged
    // Frames sent and not acknowledged, plus those queued behind them.
    std::size_t undelivered() const { return in_flight_.size() + waiting_frames_.size(); }
    int uploads_received = 0;
    std::vector<int> band_advances;
    Bytes last_frame;

    // Replies and frames waiting to be sent, oldest first.
    std::deque<Outgoing> outgoing;
    // Drops everything not yet sent (the device vanished).
    void drop_outgoing() { outgoing.clear(); }

    // One line per received command ("q", "wcal ...", "b 120", "band 2", ...).
    std::function<void(const std::string&)> log;
    std::vector<std::string> received;

    void seed(std::uint32_t value) { random_.seed(value); }

  private:
    enum class Pending { NONE, WCAL_C, WCAL_A, WCAL_L, WCAL_DATA, LIGHT, THRESHOLD, TIMER_PROGRAM };

    void handle_byte(std::uint8_t byte, double now);
    void handle_command_mode_byte(std::uint8_t byte, double now);
    void handle_bluetooth_line(const std::string& line, double now);
    void finish_upload();
    void reply(Bytes bytes, double now);
    void send_frame(Bytes bytes, double now);
    // A shot frame of the firmware: acknowledged, resent, sent one at a time.
    void send_shot_frame(Bytes bytes, double now);
    void send_next_waiting(double now);
    void forget_armed_state();
    Bytes shot_frame(double x, double y, double now, std::optional<double> timer_start);
    void transmit(Bytes bytes, double now);
    void acknowledge(double now);
    void resend_due(double now);
    void note(const std::string& command);
    void fire_auto(double now);

    Pending pending_ = Pending::NONE;
    double pending_since_ = 0;
    Bytes upload_;
    int dollars_ = 0;
    std::string bluetooth_line_;
    double deaf_until_ = -1;
    double next_diagnostic_ = 0;
    double auto_interval_ = 0;
    double next_auto_ = 0;
    std::array<double, 2> group_centre_{0, 0};
    std::mt19937 random_;

    struct InFlight {
        Bytes bytes;
        double sent_at = 0;
        int resends = 0;
    };
    std::vector<InFlight> in_flight_;  // newest transmission last
    std::deque<Bytes> waiting_frames_;
};

}  // namespace halvik::sim
