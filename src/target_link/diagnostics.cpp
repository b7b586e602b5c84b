#include "target_link/diagnostics.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <span>
#include <vector>

#include "core/console.h"
#include "protocol/commands.h"
#include "protocol/replies.h"
#include "target_link/calibration_exchange.h"

namespace halvik {
namespace {

// Readings of records sent within one refresh differ by a count or two at most.
constexpr int kReadingSpread = 2;

// The records in what arrived during one refresh, oldest first, or none when the bytes are not
// whole records alone. A target that is still armed for shooting sends its 10-byte shot
// frames among the records; six bytes of a frame read as a record give a temperature of
// thousands of degrees. Records only make a multiple of six bytes whose readings agree.
std::optional<std::vector<DiagnosticRecord>> whole_records(const Bytes& bytes) {
    if (bytes.empty() || bytes.size() % kDiagnosticRecordSize != 0) return std::nullopt;
    std::vector<DiagnosticRecord> records;
    for (std::size_t at = 0; at < bytes.size(); at += kDiagnosticRecordSize) {
        records.push_back(decode_diagnostic_record(
            std::span<const std::uint8_t>(bytes).subspan(at, kDiagnosticRecordSize)));
    }
    const auto [low, high] =
        std::minmax_element(records.begin(), records.end(),
                            [](const auto& a, const auto& b) { return a.temp < b.temp; });
    if (high->temp - low->temp > kReadingSpread) return std::nullopt;
    return records;
}

}  // namespace

std::string temperature_text(double reading, double cal_temp) {
    char text[64];
    std::snprintf(text, sizeof text, "Temperature:%.2f", temperature_celsius(reading, cal_temp));
    return text;
}

std::string counters_text(const MainWindow& mw) {
    char text[128];
    std::snprintf(text, sizeof text, "Connection errors: %d   Overflows: %d   Abandoned frames: %d",
                  mw.target.connection_error_counter, mw.target.overflow_counter,
                  mw.target.abandoned_frame_counter);
    return text;
}

// A true temperature of exactly 22 C gives 0 counts, so the current reading itself becomes the new
// cal_temp. The caller's rounding mode is restored before returning.
int temperature_counts(double true_temperature) {
    // nearbyint rounds in the current mode, which is to nearest with halves to even.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double counts =
        std::nearbyint((true_temperature - kCalibrationTemperature) / kDegreesPerCount);
    std::fesetround(saved);
    return static_cast<int>(counts);
}

void Diagnostics::open() {
    view_.set_counters_text(counters_text(link_.mw));
    if (SerialPort* port = link_.mw.target.port()) {
        port->send(diagnostic_command());
    } else {
        console::line("no serial");
    }
}

void Diagnostics::refresh() {
    view_.set_counters_text(counters_text(link_.mw));
    SerialPort* port = link_.mw.target.port();
    if (port == nullptr) {
        return;
    }
    port->reset_input_buffer();
    link_.clock.pause(1);
    // The window may have closed, or the port gone, during the pause.
    if (link_.mw.status != AppStatus::DIAGNOSE || link_.mw.target.port() != port) {
        return;
    }
    const std::size_t waiting = port->bytes_waiting();
    if (waiting < kDiagnosticRecordSize) {
        return;
    }
    const auto records = whole_records(port->read(waiting));
    if (!records) {
        console::printf("A shot frame among the diagnostic records (%zu bytes): display unchanged",
                        waiting);
        return;
    }
    const DiagnosticRecord& latest = records->back();
    current_temp_reading = latest.temp;
    view_.set_temperature_text(
        temperature_text(latest.temp, link_.mw.target.calibration().cal_temp));
    for (const DiagnosticRecord& record : *records) {
        for (int mic = 1; mic <= 4; ++mic) {
            if (record.mic_on(mic) && !mic_on[static_cast<std::size_t>(mic - 1)]) {
                mic_on[static_cast<std::size_t>(mic - 1)] = true;  // stays on while open
                view_.set_mic_on(mic);
            }
        }
    }
}

bool Diagnostics::cal_temp(Prompter& prompter) {
    if (!current_temp_reading) {
        console::line("no temperature reading yet");
        return false;
    }
    const auto true_temperature = prompter.ask_real("Temperature", "Target true temperature",
                                                    kCalibrationTemperature, -40.0, 80.0);
    if (!true_temperature) {
        return false;
    }
    const int new_cal_temp = *current_temp_reading - temperature_counts(*true_temperature);
    CalibrationRecord cal = link_.mw.target.calibration();
    cal.cal_temp = new_cal_temp;
    link_.mw.target.set_calibration(cal);
    console::printf("new cal_temp:%d", new_cal_temp);
    view_.set_temperature_text(temperature_text(*current_temp_reading, new_cal_temp));
    try {
        send_cal(link_);
    } catch (const std::exception& e) {
        // The working calibration keeps the new value; the target keeps its old one.
        console::printf("Sending the temperature calibration failed: %s", e.what());
    }
    return true;
}

void Diagnostics::close(Prompter& prompter) {
    prompter.warning("RESET", kResetWarning);
    link_.mw.status = AppStatus::MAIN;
    if (SerialPort* port = link_.mw.target.port()) {
        try {
            port->send(reset_command());
        } catch (const std::exception& e) {
            console::printf("Sending the reset failed: %s", e.what());
        }
    }
}

}  // namespace halvik
