#include "calibration/optimiser.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/console.h"

namespace halvik {
namespace {

// The eight microphone coordinates in sweep order: M1x, M1y, M2x, M2y, M3x, M3y, M4x, M4y.
std::array<double*, 8> coordinates(CalibrationRecord& c) {
    return {&c.M1x, &c.M1y, &c.M2x, &c.M2y, &c.M3x, &c.M3y, &c.M4x, &c.M4y};
}

// An error that is not a number would never pass a stop test and the fit would never end.
double checked(double error) {
    if (std::isnan(error)) {
        throw CalibrationFailed("the fit error is not a number");
    }
    return error;
}

DistanceComparison distance_comparison(const CaptureRows& raw, const CalibrationRecord& cal,
                                       double f, double treshold, const DistanceMatrix& measured) {
    const auto located = calc_all_shots(raw, cal, f, treshold, SolveMode::MAIN);
    const auto comparison = compare_distances(calc_distances(located.main), measured);
    if (!comparison) {
        throw CalibrationFailed("the measured distances do not belong to this group");
    }
    checked(comparison->error);
    return *comparison;
}

double self_deviation(const CaptureRows& raw, const CalibrationRecord& cal, double f,
                      double treshold) {
    return checked(calc_all_shots(raw, cal, f, treshold, SolveMode::ALL).self_deviation);
}

// Tries `count` values of *value from `first_offset` steps below it upwards, each scored by
// `error_of` (which reads *value); keeps the value with the smallest error, the first on ties.
template <typename ErrorOf>
void sweep(double* value, double step, int count, int first_offset, ErrorOf error_of) {
    const double start = *value;
    double best_value = start;
    double best_error = std::numeric_limits<double>::infinity();
    for (int k = 0; k < count; ++k) {
        *value = start + (k - first_offset) * step;
        const double error = error_of();
        if (error < best_error) {
            best_error = error;
            best_value = *value;
        }
    }
    *value = best_value;
}

std::string values_text(const CalibrationRecord& cal) {
    std::string text = "[";
    const auto values = cal.values();
    for (size_t i = 0; i < values.size(); ++i) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s%g", i ? ", " : "", values[i]);
        text += buffer;
    }
    return text + "]";
}

}  // namespace

CalibrationRecord calibrate(const CaptureRows& raw, const CalibrationRecord& cal, double f,
                            double treshold, const DistanceMatrix& measured, double init_sweep,
                            FitMode mode) {
    constexpr int kTrials = 20;
    constexpr int kBelow = 10;  // trials below the current value; the eleventh is the value
    if (raw.size() < 2) {
        throw CalibrationFailed("a distance fit needs at least two shots");
    }
    CalibrationRecord current = cal;
    double coordinate_step = init_sweep / kTrials;
    double speed_step = 1;
    // The line fitted by the last comparison is reported when the fit ends.
    DistanceComparison last;
    auto error_now = [&] {
        last = distance_comparison(raw, current, f, treshold, measured);
        return last.error;
    };
    auto report_regression = [&] {
        console::printf("Regression parameters %.4f %.4f", last.slope, last.intercept);
    };

    console::printf("Error at start %.1fmm", error_now());
    double best_so_far = 1000;
    while (true) {
        sweep(&current.v, speed_step, kTrials, kBelow, error_now);
        console::printf("Best v : %.1f", current.v);
        const double after_v = error_now();
        console::printf("error after v: %.2f", after_v);
        if (after_v < 0.1 || mode == FitMode::V) {
            report_regression();
            return current;
        }

        const auto coords = coordinates(current);
        for (size_t i = 0; i < coords.size(); ++i) {
            sweep(coords[i], coordinate_step, kTrials, kBelow, error_now);
            console::printf("Best %d: %.1f", static_cast<int>(i), *coords[i]);
        }
        const double error = error_now();
        console::printf("Error after round %.3fmm", error);
        if (best_so_far - error < 0.01 || error < 0.05) {
            console::line("Optimum found");
            break;
        }
        best_so_far = error;
        coordinate_step /= 2;
        speed_step /= 2;
    }
    report_regression();
    return current;
}

CalibrationRecord min_self_dev(const CaptureRows& raw, const CalibrationRecord& cal, double f,
                               double treshold, double init_sweep) {
    constexpr int kTrials = 10;
    constexpr int kBelow = 5;
    CalibrationRecord current = cal;
    auto error_now = [&] { return self_deviation(raw, current, f, treshold); };

    console::line("Parameters to error calc 2 " + values_text(current));
    console::printf("Initial self error in min self dev function: %.2f", error_now());
    double step = init_sweep / kTrials;
    double best_so_far = 1000;
    while (true) {
        const auto coords = coordinates(current);
        for (size_t i = 0; i < coords.size(); ++i) {
            sweep(coords[i], step, kTrials, kBelow, error_now);
            console::printf("Best %d: %.1f", static_cast<int>(i), *coords[i]);
        }
        const double error = error_now();
        console::printf("Error after round %.3fmm", error);
        if (std::fabs(error - best_so_far) < 0.1 || error < 0.15) {
            console::line("solution found");
            break;
        }
        best_so_far = error;
        step /= 2;
    }
    return current;
}

}  // namespace halvik
