// The fits spread their trials over threads; whatever the thread count, the
// results, the console lines and the failures must be those of the one-thread run, bit for bit.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "calibration/optimiser.h"
#include "calibration/trial_pool.h"
#include "calibration_fixtures.h"
#include "core/console.h"
#include "support/console_capture.h"

namespace halvik {
namespace {

// Runs the calibration fits on synthetic captures with one thread and then with several, and
// requires the same doubles, console lines and failure text each time. A fit goes through run_fit,
// which captures the console and stores the result as bit patterns, so that two FitRun values can
// be compared directly. In the first test the true microphones are displaced from the default
// record where the fits start, which gives the search something to find. The last test drives a
// TrialPool on its own, with sleeps that upset the order of completion.
constexpr double kF = kDefaultTimerRate;

// Bit patterns are compared because == on doubles takes 0.0 and -0.0 as equal and a NaN as
// different from itself.
std::vector<std::uint64_t> bits_of(const CalibrationRecord& c) {
    std::vector<std::uint64_t> bits;
    for (double value : c.values()) bits.push_back(std::bit_cast<std::uint64_t>(value));
    return bits;
}

struct FitRun {
    std::vector<std::uint64_t> values;
    std::vector<std::string> lines;
};

struct FitCase {
    const char* name;
    std::vector<Point> group;
    // Where the microphones really are, against where the fit starts.
    double m1x_off, m2y_off, m3x_off, m4y_off, v_off;
    double sweep;
};

// The offsets are added to a default record, the same one the fits start from. For
// five_shots_tight the truth has M1x 0.2 above the start, M2y 0.3 below it and v 1.3 above it.
CalibrationRecord displaced(const FitCase& c) {
    CalibrationRecord truth;
    truth.M1x += c.m1x_off;
    truth.M2y += c.m2y_off;
    truth.M3x += c.m3x_off;
    truth.M4y += c.m4y_off;
    truth.v += c.v_off;
    return truth;
}

const std::vector<FitCase>& fit_cases() {
    static const std::vector<FitCase> cases{
        {"five_shots_tight", testing::sample_group(), 0.2, -0.3, 0.15, 0.1, 1.3, kTightSweep},
        {"six_shots_loose",
         {{-12, 8}, {15, 21}, {4, -17}, {-20, -5}, {9, 3}, {-3, 30}},
         4,
         -3,
         2,
         1,
         -2.5,
         kLooseSweep},
        {"three_shots_far_apart",
         {{-60, 40}, {55, 10}, {5, -70}},
         -0.4,
         0.3,
         0.2,
         -0.25,
         0.8,
         kTightSweep},
    };
    return cases;
}

template <typename Fit>
FitRun run_fit(Fit fit) {
    // The capture must exist before fit() is called, and the lines are read only after the fit has
    // returned, while the capture is still alive.
    testing::ConsoleCapture console;
    FitRun run;
    run.values = bits_of(fit());
    run.lines = console.lines();
    return run;
}

TEST(ParallelFits, distance_and_self_deviation_fits_match_the_one_thread_run_bit_for_bit) {
    for (const FitCase& c : fit_cases()) {
        SCOPED_TRACE(c.name);
        const CalibrationRecord truth = displaced(c);
        const auto raw = testing::synthetic_captures(truth, c.group, kF);
        const auto measured = calc_distances(c.group);
        const CalibrationRecord start;
        for (FitMode mode : {FitMode::ALL, FitMode::V}) {
            auto distance_fit = [&](unsigned threads) {
                return run_fit([&] {
                    return calibrate(raw, start, kF, 0.05, measured, c.sweep, mode, threads);
                });
            };
            const FitRun serial = distance_fit(1);
            for (unsigned threads : {2u, 3u, 8u}) {
                const FitRun parallel = distance_fit(threads);
                EXPECT_EQ(parallel.values, serial.values) << threads << " threads";
                EXPECT_EQ(parallel.lines, serial.lines) << threads << " threads";
            }
        }
        auto self_fit = [&](unsigned threads) {
            return run_fit([&] { return min_self_dev(raw, start, kF, 0.05, c.sweep, threads); });
        };
        const FitRun serial = self_fit(1);
        // Without this check a fit that handed back its start untouched would pass all the
        // comparisons below.
        EXPECT_NE(serial.values, bits_of(start));  // the fit moved something
        for (unsigned threads : {2u, 5u}) {
            const FitRun parallel = self_fit(threads);
            EXPECT_EQ(parallel.values, serial.values) << threads << " threads";
            EXPECT_EQ(parallel.lines, serial.lines) << threads << " threads";
        }
    }
}

TEST(ParallelFits, a_trial_whose_batch_fails_fails_the_fit_the_same_way_on_every_thread_count) {
    // A shot far outside the microphones: the search finds its crossing at the true speed but
    // not at several of the trial speeds.
    const CalibrationRecord truth;
    std::vector<Point> group = testing::sample_group();
    group.push_back({-300, -289});
    const auto raw = testing::synthetic_captures(truth, group, kF);
    const auto measured = calc_distances(group);
    auto fit = [&](unsigned threads, std::string& message) {
        // The failure is caught inside the callable, so run_fit still returns the lines printed
        // before it. An exception leaving run_fit would lose them.
        return run_fit([&] {
            try {
                return calibrate(raw, truth, kF, 0.05, measured, kLooseSweep, FitMode::ALL,
                                 threads);
            } catch (const CalibrationFailed& e) {
                message = e.what();
                // Only fills the return type; this test compares the message and the lines, not
                // the values.
                return CalibrationRecord{};
            }
        });
    };
    std::string serial_message;
    const FitRun serial = fit(1, serial_message);
    // Both ASSERTs stop the test early: with no failure there is nothing to compare, and front()
    // on an empty vector is undefined.
    ASSERT_FALSE(serial_message.empty());
    ASSERT_FALSE(serial.lines.empty());
    // rfind from position 0 can match only at index 0, so this is a prefix test.
    EXPECT_EQ(serial.lines.front().rfind("Error at start", 0), 0u);  // failed in a sweep
    for (unsigned threads : {2u, 4u}) {
        // Fresh for each thread count, so a run that does not fail leaves it empty and cannot
        // match the serial message.
        std::string message;
        const FitRun parallel = fit(threads, message);
        EXPECT_EQ(message, serial_message) << threads << " threads";
        EXPECT_EQ(parallel.lines, serial.lines) << threads << " threads";
    }
}

TEST(TrialPool, lines_and_the_first_failure_come_back_in_trial_order) {
    TrialPool pool(4);
    // Later trials finish first, so any order of completion would show.
    auto trial = [](std::size_t k) {
        // Trial 0 sleeps 10 ms and trial 9 sleeps 1 ms. The run has ten trials, so the time stays
        // positive.
        std::this_thread::sleep_for(std::chrono::milliseconds(10 - static_cast<int>(k)));
        console::printf("trial %zu a", k);
        // Both trials throw between their two lines. Trial 7 sleeps 3 ms against 7 ms for trial 3,
        // yet the failure of trial 3 must be the one that comes back.
        if (k == 3 || k == 7) throw std::runtime_error("failed " + std::to_string(k));
        console::printf("trial %zu b", k);
    };
    testing::ConsoleCapture console;
    try {
        pool.run(10, trial);
        ADD_FAILURE() << "no failure came back";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "failed 3");
    }
    // Three full trials and the first line of trial 3. Lines of trials 4 to 9 must not appear,
    // even if those trials ran.
    const std::vector<std::string> expected{"trial 0 a", "trial 0 b", "trial 1 a", "trial 1 b",
                                            "trial 2 a", "trial 2 b", "trial 3 a"};
    EXPECT_EQ(console.lines(), expected);

    // The pool serves the next run as well.
    std::vector<int> seen(50, 0);
    // Each trial touches only its own element, so no lock is needed. Adding rather than setting
    // shows a trial run twice as 2 and a skipped one as 0.
    pool.run(seen.size(), [&](std::size_t k) { seen[k] += 1; });
    EXPECT_EQ(seen, std::vector<int>(50, 1));
}

}  // namespace
}  // namespace halvik
