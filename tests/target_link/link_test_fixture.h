#pragma once
// What the discovery and calibration tests stand on: a scripted target behind a fake port, a
// main window that records its labels, and a link on virtual time.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/main_window.h"
#include "core/views.h"
#include "protocol/calibration_block.h"
#include "support/console_capture.h"
#include "support/fake_serial_port.h"
#include "support/temp_data_dir.h"
#include "support/virtual_clock.h"
#include "target_link/target_link.h"

namespace halvik::testing {

using RawCalibration = std::array<std::uint16_t, CalibrationRecord::kCount>;

// Answers the station's commands the way a target's firmware would, as far as a test needs.
class ScriptedTarget {
  public:
    std::optional<std::uint8_t> probe_reply = '1';
    std::optional<std::uint16_t> version = 20;  // none: no answer to "g"
    std::optional<RawCalibration> stored = calibration_upload_values(CalibrationRecord{});
    bool answers_calibration = true;
    double calibration_delay_s = 0;
    bool stores_uploads = true;
    std::vector<RawCalibration> uploads;
    // How a reply reaches the port ("q", "g" or "c" and its bytes); a test can put shot frames
    // around it. Unset: the reply arrives at once.
    std::function<void(FakeSerialPort&, const std::string&, const Bytes&)> deliver;

    void attach(FakeSerialPort& port, VirtualClock& clock) {
        port.set_responder(
            [this, &clock](FakeSerialPort& p, const Bytes& bytes) { respond(p, clock, bytes); });
    }

  private:
    void respond(FakeSerialPort& port, VirtualClock& clock, const Bytes& bytes) {
        const std::string text(bytes.begin(), bytes.end());
        if (upload_step_ > 0 && upload_step_ < 4) {
            const char expected = "wcal"[upload_step_];
            if (text == std::string(1, expected)) {
                ++upload_step_;
                return;
            }
            upload_step_ = 0;  // a broken-off upload: this write is a command of its own
        }
        if (upload_step_ == 4) {
            upload_step_ = 0;
            RawCalibration values{};
            for (std::size_t i = 0; i < values.size(); ++i) {
                values[i] = static_cast<std::uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
            }
            uploads.push_back(values);
            if (stores_uploads) {
                stored = values;
            }
            return;
        }
        if (text == "w") {
            upload_step_ = 1;
        } else if (text == "q" && probe_reply) {
            reply(port, text, Bytes{*probe_reply});
        } else if (text == "g" && version) {
            reply(port, text,
                  Bytes{static_cast<std::uint8_t>(*version & 0xFF),
                        static_cast<std::uint8_t>(*version >> 8)});
        } else if (text == "c" && stored && answers_calibration) {
            Bytes block;
            for (auto r : *stored) {
                block.push_back(static_cast<std::uint8_t>(r & 0xFF));
                block.push_back(static_cast<std::uint8_t>(r >> 8));
            }
            if (calibration_delay_s > 0) {
                port.feed_at(clock.now() + calibration_delay_s, block);
            } else {
                reply(port, text, block);
            }
        }
    }
    void reply(FakeSerialPort& port, const std::string& command, const Bytes& bytes) {
        if (deliver) {
            deliver(port, command, bytes);
        } else {
            port.feed(bytes);
        }
    }
    int upload_step_ = 0;
};

class RecordingMainView : public MainWindowView {
  public:
    void set_info_label(const std::string& text, const Colour& colour) override {
        info_labels.push_back(text + " on " + colour);
    }
    void set_target_label(const std::string& text) override { target_label = text; }
    void main_window_message(const std::string& text) override { messages.push_back(text); }
    void on_ack() override {}
    void show_warning(const std::string& text) override { warnings.push_back(text); }
    void show_serial_advice(const std::string& text) override { serial_advice.push_back(text); }

    std::vector<std::string> info_labels;
    std::vector<std::string> warnings;
    std::vector<std::string> serial_advice;
    std::string target_label;
    std::vector<std::string> messages;
};

class LinkTest : public ::testing::Test {
  protected:
    LinkTest() { mw.view = &view; }

    // A port that exists on the machine, with a scripted target behind it.
    std::shared_ptr<FakeSerialPort> target_on(const std::string& name, ScriptedTarget& target) {
        auto port = factory.add(name);
        target.attach(*port, clock);
        return port;
    }
    std::filesystem::path data_file(const std::string& name) const { return dir.data_dir() / name; }
    // The opens of one port name with the station's link parameters.
    int link_opens(const std::string& name) const {
        int n = 0;
        for (const auto& call : factory.opens()) {
            n += call.name == name && !call.settings.library_defaults;
        }
        return n;
    }

    TempDataDir dir;
    ConsoleCapture console;
    VirtualClock clock{0};
    FakeSerialPortFactory factory{&clock};
    MainWindow mw{Settings_data(dir.data_dir())};
    RecordingMainView view;
    std::vector<std::string> listed_ports;
    int list_calls = 0;
    TargetLink link{mw, factory, clock, [this] {
                        ++list_calls;
                        return listed_ports;
                    }};
};

}  // namespace halvik::testing
