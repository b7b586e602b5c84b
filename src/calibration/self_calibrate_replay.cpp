// Replaying the calibration group with the new values in a fresh shooting window.

#include <cstdio>
#include <stdexcept>
#include <string>

#include "calibration/self_calibrate.h"
#include "core/console.h"
#include "core/views.h"
#include "location/five_crossings.h"
#include "location/locate_frame.h"
#include "protocol/firmware.h"
#include "session/session_parent.h"

namespace halvik {
namespace {

// The search tolerance of the replay by firmware family.
double replay_threshold(std::uint16_t fw_version) {
    // An unknown family and any number other than 0 or 1 fall through to 0.4, the widest
    // tolerance.
    const auto family = firmware_family(fw_version);
    if (family && family->number == 0) return 0.05;
    if (family && family->number == 1) return 0.2;
    return 0.4;
}

void show_self_deviation(ShootingWindowLink& link, double e) {
    char text[64];
    std::snprintf(text, sizeof text, "Self deviation %.1fmm", e);
    link.set_status_text(text);
    if (e < 0.5) {
        link.set_status_colour("green");
    } else if (e < 1) {
        link.set_status_colour("yellow");
    } else if (e > 1) {
        link.set_status_colour("red");
    }
}

}  // namespace

// Reopens the window, then takes the stored frames in order through correction, location and
// display. A frame that fails is counted and skipped, so the rest of the group still appears. Each
// frame in rawdata needs its temperature reading at the same index in tempdata.
void self_calibrate::reprint_practise(SessionParent& window) {
    MainWindow& mw = io_.mw;
    SessionParent* reopened = nullptr;
    try {
        reopened = &window.reset();
    } catch (const std::runtime_error& e) {
        throw CalibrationFailed(std::string("the shooting window did not reopen: ") + e.what());
    }
    // From here on only the window that reset returned is used, as it need not be the one passed
    // in.
    SessionParent& fresh = *reopened;
    ShootingWindowLink& link = fresh.link();
    const CalibrationRecord working = mw.target.calibration();
    // The candidate values correct only the path differences; temperature, sound speed and the
    // crossings themselves use the target's working record.
    const CalibrationRecord factors = candidate();
    const double treshold = replay_threshold(mw.target.fw_version);
    int rejected = 0;

    for (std::size_t i = 0; i < rawdata.size(); ++i) {
        const auto& frame = rawdata[i];
        const double delta = tempdata[i] - working.cal_temp;
        // With cal_temp 175 and a reading of 179, delta is 4 counts, about 0.95 degrees, so 22.9
        // is printed.
        link.last_temp = kCalibrationTemperature + delta * kDegreesPerCount;
        console::printf("Target temp:%.1f", link.last_temp);
        const double speed = working.v + delta * kSoundSpeedPerDegree * kDegreesPerCount;
        console::printf("New v: %f", speed);

        PathDifferences s;
        try {
            s = calibrate_differences(
                factors, PathDifferences::from_array(differences(speed, mw.target.f, frame[0],
                                                                 frame[1], frame[2], frame[3])));
        } catch (const BadShot& e) {
            ++rejected;
            console::printf("Replayed frame refused: %s", e.what());
            console::printf("Bang rejected %d", rejected);
            continue;
        }
        const FiveCrossings crossings = five_crossings(working, s, treshold, treshold);
        if (!crossings.main) {
            ++rejected;
            console::printf("Bang rejected %d", rejected);
            continue;
        }
        // Without a deviation, the accuracy and status of an earlier shot stay as they are.
        if (crossings.self_deviation) {
            link.last_shot_accuracy = *crossings.self_deviation;
            show_self_deviation(link, *crossings.self_deviation);
        }
        if (!link.sighters_practise) {
            ++link.string_count;
            // After ten shots the next one raises the count to 11, so the target is cleared before
            // that shot is added and it counts as number 1 of the new string.
            if (link.string_count == 11) {
                link.clearTarget();
                link.string_count = 1;
            }
        }
        link.append_target_number(1);
        link.add_shot(crossings.main->x, crossings.main->y);
        link.on_Shot();
        ++mw.target.good_shots_counter;
        console::printf("good shots:%d", mw.target.good_shots_counter);
        console::printf("Total shots:%d", mw.target.received_shots_counter);
        console::printf("Bang rejected %d", rejected);
        console::printf("overflows:%d", mw.target.overflow_counter);
    }
}

}  // namespace halvik
