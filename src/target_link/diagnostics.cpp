#include "target_link/diagnostics.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <exception>

#include "core/console.h"
#include "protocol/commands.h"
#include "protocol/replies.h"
#include "target_link/calibration_exchange.h"

namespace halvik {
namespace {

SerialPort* port0(MainWindow& mw) {
    return mw.ser.empty() ? nullptr : mw.ser[0].get();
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
                  mw.connection_error_counter, mw.overflow_counter, mw.abandoned_frame_counter);
    return text;
}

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
    if (SerialPort* port = port0(link_.mw)) {
        port->send(diagnostic_command());
    } else {
        console::line("no serial");
    }
}

void Diagnostics::refresh() {
    view_.set_counters_text(counters_text(link_.mw));
    SerialPort* port = port0(link_.mw);
    if (port == nullptr) {
        return;
    }
    port->reset_input_buffer();
    link_.clock.pause(1);
    // The window may have closed, or the port gone, during the pause.
    if (link_.mw.status != AppStatus::DIAGNOSE || port0(link_.mw) != port) {
        return;
    }
    if (port->bytes_waiting() < kDiagnosticRecordSize) {
        return;
    }
    const Bytes bytes = port->read(kDiagnosticRecordSize);
    if (bytes.size() != kDiagnosticRecordSize) {
        return;
    }
    const DiagnosticRecord record = decode_diagnostic_record(bytes);
    current_temp_reading = record.temp;
    view_.set_temperature_text(temperature_text(record.temp, link_.mw.cal.cal_temp));
    for (int mic = 1; mic <= 4; ++mic) {
        if (record.mic_on(mic) && !mic_on[static_cast<std::size_t>(mic - 1)]) {
            mic_on[static_cast<std::size_t>(mic - 1)] = true;  // stays on while the window is open
            view_.set_mic_on(mic);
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
    link_.mw.cal.cal_temp = new_cal_temp;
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
    if (SerialPort* port = port0(link_.mw)) {
        try {
            port->send(reset_command());
        } catch (const std::exception& e) {
            console::printf("Sending the reset failed: %s", e.what());
        }
    }
}

}  // namespace halvik
