#include "station/when_shot.h"

#include <array>
#include <cstdio>

#include "core/console.h"
#include "location/locate_frame.h"

namespace halvik {

namespace {

constexpr const char* kSensorWarning = "check temperature sensor";

std::string format_number(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The status label of an accepted shot with a control figure.
void show_accuracy(ShootingWindowLink& window, double e, AccuracyVerdict verdict) {
    window.last_shot_accuracy = e;
    window.set_status_text(format_number("Self deviation %.1fmm", e));
    if (verdict == AccuracyVerdict::good) {
        window.set_status("Detection accuracy OK", "green");
    } else if (verdict == AccuracyVerdict::fair) {
        window.set_status("Detection accuracy fair, check condition of paper/rubber", "red");
    }
}

}  // namespace

void when_shot(MainWindow& mw, Clock& clock, std::uint16_t ICR1, std::uint16_t ICR3,
               std::uint16_t ICR4, std::uint16_t ICR5, int temp, int target) {
    const auto index = static_cast<std::size_t>(target);
    const CalibrationRecord cal = mw.target.calibration_for(index);
    mw.target.port_at(index).send("e");

    ShootingWindowLink* window = mw.practise_window;
    if (window == nullptr) {
        // The poll only hands frames over while a shooting window is open.
        console::line("No shooting window, frame dropped");
        return;
    }
    // A reading far outside a room's temperatures puts the sound speed, and so every position,
    // in doubt: the warning is shown in red and stays over the accuracy verdict below.
    const bool sensor_suspect = temp > 500 || temp < 10;
    if (sensor_suspect) window->set_status(kSensorWarning, "red");

    const bool no_captures = ICR1 == 0 && ICR3 == 0 && ICR4 == 0 && ICR5 == 0;
    if (no_captures && temp == 0) {
        window->late_shot();
        window->add_miss();
        window->on_Miss();
        return;
    }
    if (no_captures) {
        console::line("Abandon ghost shot");
        return;
    }
    if (mw.has_previous_frame && ICR1 == mw.ICR1_p && ICR3 == mw.ICR3_p && ICR4 == mw.ICR4_p &&
        ICR5 == mw.ICR5_p) {
        console::line("Abandon dublicate shot");
        return;
    }
    mw.has_previous_frame = true;
    mw.ICR1_p = ICR1;
    mw.ICR3_p = ICR3;
    mw.ICR4_p = ICR4;
    mw.ICR5_p = ICR5;
    mw.target.received_shots_counter += 1;

    clock.pause(0.1);
    // The shooter may have closed the window during the pause.
    window = mw.practise_window;
    if (window == nullptr) {
        console::line("Shooting window closed, frame dropped");
        return;
    }
    const std::array<std::uint16_t, 4> captures{ICR1, ICR3, ICR4, ICR5};
    window->record_frame(captures, temp, target);

    LocateInput in;
    in.captures = captures;
    in.temp = temp;
    in.cal = cal;
    in.fw_version = mw.target.fw_version;
    in.f = mw.target.f;
    in.allowed_error = mw.settings.allowed_error;
    in.warning_treshold = mw.settings.warning_treshold;
    in.debug = mw.settings.debug;
    in.precise = mw.settings.precise_location;
    const LocateResult result = locate_frame(in);

    window->last_temp = result.temperature;
    if (result.bullet_speed) {
        window->set_status_text(format_number("Bullet speed:%f", *result.bullet_speed));
    }
    if (const Refused* refused = result.refused()) {
        switch (refused->kind) {
            case Refusal::implausible:
                window->set_status(refusal_text(*refused), "red");
                throw BadShot(refused->reason);
            case Refusal::no_family:
            case Refusal::wrapped:
                throw BadShot(refused->reason);
            case Refusal::undetectable:
                throw ShotNotDetected(refused->reason);
            case Refusal::too_inaccurate:
                window->set_status(refusal_text(*refused), "red");
                return;
        }
    }
    const Located& located = *result.located();
    if (located.self_deviation) {
        show_accuracy(*window, *located.self_deviation, located.verdict);
        if (sensor_suspect) window->set_status(kSensorWarning, "red");
    }

    Point x = located.position;
    x.x += window->correction[0];
    x.y += window->correction[1];

    if (!window->sighters_practise) {
        window->string_count += 1;
        if (window->string_count == 11) {
            if (mw.settings.clear_on_new_string) window->clearTarget();
            window->string_count = 1;
        }
    }
    window->append_target_number(mw.target.target_numbers.at(index));

    x = scale_position(x, mw.settings.scale);
    if (located.covariance) {
        // The shooting distance divides the position, so it divides the covariance twice.
        const double ratio = mw.settings.scale / 100.0;
        const PositionCovariance& c = *located.covariance;
        window->note_shot_covariance(
            {c.xx / (ratio * ratio), c.yy / (ratio * ratio), c.xy / (ratio * ratio)});
    }
    window->add_shot(x.x, x.y);
    // The shot is in the session once add_shot returns; a paper feed that fails inside on_Shot
    // must not leave it out of the count the match log reports.
    mw.target.good_shots_counter += 1;
    window->on_Shot();
}

}  // namespace halvik
