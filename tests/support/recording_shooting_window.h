/*
 * Each override appends to plain public fields that a test reads afterwards. Some also push their
 * own name on `calls`, which gives their order; target numbers, covariances and status changes go
 * only to their own fields, so their place among the other calls cannot be told. Nothing is
 * locked, so calls and reads must not overlap across threads.
 */
#pragma once
// A shooting window that records what the pipeline and the tick do to it: the calls in order,
// the shots handed to the session, the frames recorded, and the status label as shown.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/serial_port.h"
#include "core/views.h"

namespace halvik::testing {

class RecordingShootingWindow : public ShootingWindowLink {
  public:
    struct Shot {
        double x, y;
    };
    struct Frame {
        std::array<std::uint16_t, 4> captures;
        int temp;
        int port;
    };

    void record_frame(const std::array<std::uint16_t, 4>& captures, int temp, int port) override {
        frames.push_back({captures, temp, port});
        calls.push_back("record_frame");
    }
    void append_target_number(int number) override { target_numbers.push_back(number); }
    void add_shot(double x, double y) override {
        shots.push_back({x, y});
        calls.push_back("add_shot");
    }
    void note_shot_covariance(const CovarianceRow& covariance) override {
        covariances.push_back(covariance);
    }
    void add_miss() override { calls.push_back("add_miss"); }
    // The text goes to the history even when it is the same as before, while a colour simply
    // replaces the last one.
    void set_status(const std::string& text, const Colour& colour) override {
        status_text = text;
        status_colour = colour;
        status_writes.push_back(text);
    }
    void set_status_text(const std::string& text) override {
        status_text = text;
        status_writes.push_back(text);
    }
    void set_status_colour(const Colour& colour) override { status_colour = colour; }
    void late_shot() override { calls.push_back("late_shot"); }
    void on_Miss() override { calls.push_back("on_Miss"); }
    void clearTarget() override { calls.push_back("clearTarget"); }
    // The name is recorded before the throw, so a test sees the attempt even when the feed fails.
    // The flag stays set, so later calls throw too until the test clears it.
    void on_Shot() override {
        calls.push_back("on_Shot");
        if (fail_on_shot) throw SerialError("paper feed failed");
    }
    void on_connection_lost() override {
        connection_lost_shown = true;
        calls.push_back("on_connection_lost");
    }
    void on_connection_restored() override {
        connection_lost_shown = false;
        calls.push_back("on_connection_restored");
    }
    void close() override { calls.push_back("close"); }

    std::vector<std::string> calls;
    std::vector<Shot> shots;
    std::vector<CovarianceRow> covariances;
    std::vector<Frame> frames;
    std::vector<int> target_numbers;
    std::vector<std::string> status_writes;
    std::string status_text;
    Colour status_colour;
    bool connection_lost_shown = false;
    bool fail_on_shot = false;  // on_Shot throws as a failed paper feed does
};

}  // namespace halvik::testing
