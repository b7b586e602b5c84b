/*
 * Turns one frame of four timer captures into a located position or a refusal. One LocateResult is
 * filled stage by stage, so a late refusal still carries the temperature, sound speed and
 * differences reached before it. The order matters: the sound speed has to be final before
 * captures become path differences, and these are calibrated before the limits are checked and the
 * crossings searched. A family without side crossings gets a position with no self deviation;
 * otherwise the self deviation, when there is one, decides whether the position is accepted.
 */
#include "location/locate_frame.h"

#include <cmath>
#include <stdexcept>

#include "core/console.h"

namespace halvik {

double frame_temperature(const CalibrationRecord& cal, int temp) {
    return temperature_celsius(temp, cal.cal_temp);
}

double sound_speed_at(const CalibrationRecord& cal, int temp) {
    // The difference is in ADC counts, hence the two factors below: counts to degrees, degrees to
    // m/s. A reading equal to cal_temp returns cal.v unchanged.
    const double delta = temp - cal.cal_temp;
    return cal.v + delta * kSoundSpeedPerDegree * kDegreesPerCount;
}

std::optional<double> mach_corrected_speed(double c, double bullet) {
    // A bullet speed of zero makes the ratio infinite or NaN, which the finiteness test turns away
    // before asin. The sign of the speed does not matter, because it cancels in k.
    const double ratio = c / bullet;
    if (!std::isfinite(ratio) || ratio > 1.0 || ratio < -1.0) return std::nullopt;
    const double mu = std::asin(ratio);
    // As c / bullet is sin(mu), k equals 1 / cos(mu). With c = 340 and bullet = 680 the ratio is
    // 0.5, mu is 30 degrees, k is about 1.155 and the result about 392.6 m/s.
    const double k = bullet * std::tan(mu) / c;
    const double corrected = c * k * 1.0;
    if (!std::isfinite(corrected)) return std::nullopt;
    return corrected;
}

PathDifferences calibrate_differences(const CalibrationRecord& cal, const PathDifferences& raw) {
    PathDifferences s = raw;
    // The offset is added in raw millimetres, before scaling: raw 10 with offset 2 and factor 1.5
    // gives 18, not 17.
    s.S13 = (raw.S13 + cal.offset_13) * cal.vx_13;
    s.S24 = (raw.S24 + cal.offset_24) * cal.vx_24;
    // The sides have no factors or offsets of their own, so they take the mean of the two diagonal
    // factors.
    const double m = (cal.vx_13 + cal.vx_24) / 2;
    s.S12 *= m;
    s.S14 *= m;
    s.S23 *= m;
    s.S34 *= m;
    return s;
}

bool within_limits(const FirmwareFamily& family, const PathDifferences& s) {
    // An empty limit switches its check off; a family with neither limit passes everything.
    if (family.limit_side) {
        const double l = *family.limit_side;
        if (std::abs(s.S12) > l || std::abs(s.S14) > l || std::abs(s.S23) > l ||
            std::abs(s.S34) > l) {
            return false;
        }
    }
    if (family.limit_diagonal) {
        const double l = *family.limit_diagonal;
        if (std::abs(s.S13) > l || std::abs(s.S24) > l) return false;
    }
    return true;
}

AccuracyVerdict accuracy_verdict(double e, double allowed_error, double warning_treshold,
                                 bool debug) {
    // NaN has to be caught first: it fails both comparisons below and would come out as fair. With
    // limits 5 and 1, a deviation of 0.4 is good, 1.0 and 5.0 are fair, and 5.1 is refused unless
    // debug is set, when it is fair.
    if (std::isnan(e)) return AccuracyVerdict::not_a_number;
    if (!debug && e > allowed_error) return AccuracyVerdict::too_inaccurate;
    return e < warning_treshold ? AccuracyVerdict::good : AccuracyVerdict::fair;
}

namespace {

Refused refuse(Refusal kind, std::string reason) {
    return Refused{kind, std::move(reason), {}};
}

// The covariance of a located position: the main crossing's branches, the sound path of one
// count with the calibration's factors, and the locator's bound.
void add_covariance(Located& located, const CalibrationRecord& cal, const PathDifferences& s,
                    double sound_speed, double f, bool supersonic) {
    // Seconds per count times mm per second: at 1 MHz and 340 m/s one count is 0.34 mm.
    const double mm_per_count = 1 / f * sound_speed * 1000;
    // The factor has to match the scaling in calibrate_differences, where the mean belongs to the
    // side differences and vx_24 to S24.
    const double second_factor = supersonic ? (cal.vx_13 + cal.vx_24) / 2 : cal.vx_24;
    UncertaintyInput in{main_equations(cal, s, supersonic),
                        {mm_per_count * cal.vx_13, mm_per_count * second_factor},
                        supersonic,
                        located.locator_bound};
    // Reads the position and locator_bound, so call this only after any refinement has replaced
    // them.
    located.covariance = position_covariance(in, located.position);
}

constexpr const char* kNotRefined = "Precise location did not converge, search point kept";

}  // namespace

LocateResult locate_frame(const LocateInput& in) {
    LocateResult r;
    const CalibrationRecord& cal = in.cal;
    const auto [t1, t2, t3, t4] = in.captures;
    r.temperature = frame_temperature(cal, in.temp);
    r.sound_speed = sound_speed_at(cal, in.temp);
    r.family = firmware_family(in.fw_version);

    const bool supersonic = in.fw_version > 3000 && in.fw_version < 4000;
    if (supersonic) {
        // BadShot derives from std::runtime_error, so its handler must come first, or a wrapped
        // capture would be reported as undetectable.
        try {
            r.bullet_speed = bullet_speed(t3, t4, in.f, cal.M3y, cal.M4y);
        } catch (const BadShot& e) {
            r.outcome = refuse(Refusal::wrapped, e.what());
            return r;
        } catch (const std::exception& e) {
            r.outcome = refuse(Refusal::undetectable, e.what());
            return r;
        }
        const auto corrected = mach_corrected_speed(r.sound_speed, *r.bullet_speed);
        if (!corrected) {
            r.outcome = refuse(Refusal::undetectable, "bullet slower than sound");
            return r;
        }
        // Replaces the temperature-corrected speed, so the differences and the covariance below
        // both use the speed along the face.
        r.sound_speed = *corrected;
    }

    PathDifferences raw;
    try {
        raw = PathDifferences::from_array(differences(r.sound_speed, in.f, t1, t2, t3, t4));
    } catch (const BadShot& e) {
        r.outcome = refuse(Refusal::wrapped, e.what());
        return r;
    }
    const PathDifferences s = calibrate_differences(cal, raw);
    // Stored before the limit check, so that an implausible shot still shows its differences.
    r.differences = s;

    if (r.family && !within_limits(*r.family, s)) {
        if (r.family->number == 2) console::line("sanity check for biathlon");
        r.outcome = refuse(Refusal::implausible, "path difference beyond the target's limits");
        return r;
    }
    if (!r.family) {
        r.outcome = refuse(Refusal::no_family,
                           "firmware version " + std::to_string(in.fw_version) + " has no family");
        return r;
    }
    const double t = r.family->search_tolerance;

    if (!r.family->side_crossings) {
        const auto x = main_crossing_supersonic(cal, s, t);
        if (!x) {
            r.outcome = refuse(Refusal::undetectable, "no main crossing");
            return r;
        }
        // Starts as the plain search result, with the search tolerance as its bound. A failed
        // refinement leaves it that way and does not refuse the shot.
        Located located{*x, std::nullopt, AccuracyVerdict::good, t, false, {}};
        if (in.precise) {
            if (const auto refined = refine_main_crossing(cal, s, *x, t, true)) {
                located.position = refined->position;
                located.locator_bound = refined->residual;
                located.refined = true;
            } else {
                console::line(kNotRefined);
            }
        }
        add_covariance(located, cal, s, r.sound_speed, in.f, true);
        r.outcome = located;
        return r;
    }

    const FiveCrossings crossings = five_crossings(cal, s, t, 4 * t, in.precise);
    if (crossings.refinement_failed) console::line(kNotRefined);
    const bool refined = crossings.refinement_residual.has_value();
    const double bound = crossings.refinement_residual.value_or(t);
    if (!crossings.main) {
        r.outcome = refuse(Refusal::undetectable, "no main crossing");
        return r;
    }
    // Without a control figure there is nothing to hold against allowed_error, so the main
    // crossing is accepted as good.
    if (!crossings.self_deviation) {
        console::line("Unable to calculate control");
        Located located{*crossings.main, std::nullopt, AccuracyVerdict::good, bound, refined, {}};
        add_covariance(located, cal, s, r.sound_speed, in.f, false);
        r.outcome = located;
        return r;
    }
    const double e = *crossings.self_deviation;
    const AccuracyVerdict verdict =
        accuracy_verdict(e, in.allowed_error, in.warning_treshold, in.debug);
    // Only this verdict refuses; a NaN deviation still yields a position, marked not_a_number.
    if (verdict == AccuracyVerdict::too_inaccurate) {
        r.outcome = Refused{Refusal::too_inaccurate, "self deviation beyond allowed error", e};
        return r;
    }
    Located located{*crossings.main, e, verdict, bound, refined, {}};
    add_covariance(located, cal, s, r.sound_speed, in.f, false);
    r.outcome = located;
    return r;
}

Point scale_position(Point p, double scale_percent) {
    // Divided, not multiplied by the reciprocal: the reciprocal's rounding would move exact
    // positions off their tenths.
    const double ratio = scale_percent / 100.0;
    return {p.x * 1 / ratio, p.y * 1 / ratio};
}

std::string refusal_text(const Refused& refused) {
    switch (refused.kind) {
        case Refusal::implausible:
        case Refusal::no_family:
        case Refusal::wrapped:
            return "Bad shot received, abandon...";
        case Refusal::undetectable:
            return "Cannot detect shot";
        case Refusal::too_inaccurate:
            return "Bad shot data, abandoning shot";
    }
    // Reached only by a value outside the enumeration, since the switch returns for each named
    // kind.
    return "Cannot detect shot";
}

}  // namespace halvik
