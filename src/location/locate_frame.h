#pragma once
// The arithmetic of shot acceptance, free of windows and ports: temperature compensation, the
// supersonic correction, path differences with the target's calibration, plausibility limits,
// the five crossings and the accuracy verdict. when_shot and the command-line locator both use
// it, so the two cannot drift apart.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/models.h"
#include "location/five_crossings.h"
#include "location/geometry.h"
#include "location/uncertainty.h"
#include "protocol/firmware.h"

namespace halvik {

// Sound speed changes by 0.606 m/s per degree C.
inline constexpr double kSoundSpeedPerDegree = 0.606;

// Everything the arithmetic reads: one frame, the target and the accuracy settings.
struct LocateInput {
    std::array<std::uint16_t, 4> captures{};  // ICR1, ICR3, ICR4, ICR5 (microphones 1..4)
    int temp = 0;                             // ADC counts
    CalibrationRecord cal;
    std::uint16_t fw_version = 0;
    double f = kDefaultTimerRate;   // Hz
    double allowed_error = 5;       // mm
    double warning_treshold = 1.0;  // mm
    bool debug = false;             // accept any self deviation
    bool precise = false;           // refine the main crossing beyond the search's tolerance
};

// Degrees C of a reading, and the sound speed the calibration gives at that reading.
double frame_temperature(const CalibrationRecord& cal, int temp);
double sound_speed_at(const CalibrationRecord& cal, int temp);

// A supersonic bullet's sound front travels at c / cos(mu) along the face, mu = asin(c / V).
// Returns no value when the bullet is slower than sound (the Mach angle is not defined).
std::optional<double> mach_corrected_speed(double c, double bullet);

// Offsets and scale factors of the calibration applied to raw path differences.
PathDifferences calibrate_differences(const CalibrationRecord& cal, const PathDifferences& raw);

// True when every path difference is within the family's limits (equal to a limit passes).
bool within_limits(const FirmwareFamily& family, const PathDifferences& s);

// What the accuracy settings make of a self deviation e.
enum class AccuracyVerdict { good, fair, too_inaccurate, not_a_number };
AccuracyVerdict accuracy_verdict(double e, double allowed_error, double warning_treshold,
                                 bool debug);

// The shot was located: position before centring correction and distance scaling.
struct Located {
    Point position;
    std::optional<double> self_deviation;  // none for family 3 or without a control figure
    AccuracyVerdict verdict = AccuracyVerdict::good;
    // How far the locator itself may be off the crossing (mm): the search's tolerance, or the
    // refinement's residual when the main crossing was refined.
    double locator_bound = 0;
    bool refined = false;
    // How well the position is known, before centring and distance scaling; none where the
    // branches meet too flat.
    std::optional<PositionCovariance> covariance;
};

enum class Refusal {
    implausible,     // a path difference beyond the family's limit: a bad shot
    no_family,       // the firmware version is in no family: a bad shot
    wrapped,         // two captures cannot be paired across the timer wrap: a bad shot
    undetectable,    // no main crossing, or no bullet speed / Mach angle
    too_inaccurate,  // the self deviation exceeds allowed_error
};
struct Refused {
    Refusal kind = Refusal::undetectable;
    std::string reason;                    // for the console
    std::optional<double> self_deviation;  // for too_inaccurate
    bool is_bad_shot() const {
        return kind == Refusal::implausible || kind == Refusal::no_family ||
               kind == Refusal::wrapped;
    }
};

struct LocateResult {
    double temperature = 0;              // C of the frame
    double sound_speed = 0;              // m/s after temperature (and supersonic) correction
    std::optional<double> bullet_speed;  // m/s, family 3 only
    std::optional<FirmwareFamily> family;
    std::optional<PathDifferences> differences;  // calibrated, when they could be formed
    std::variant<Located, Refused> outcome;

    const Located* located() const { return std::get_if<Located>(&outcome); }
    const Refused* refused() const { return std::get_if<Refused>(&outcome); }
};

// Runs the arithmetic on one frame. Never throws for anything the frame holds.
LocateResult locate_frame(const LocateInput& in);

// The shooting-distance setting in per cent: 50 doubles a position, 200 halves it.
Point scale_position(Point p, double scale_percent);

// The status text of a refusal, as the shooting window shows it.
std::string refusal_text(const Refused& refused);

}  // namespace halvik
