/*
 * Maps a firmware version to its family settings and to the timer rate. The two functions treat
 * the boundaries differently: 2000 has no family but still selects the slow rate.
 */
#include "protocol/firmware.h"

#include "core/models.h"

namespace halvik {

std::optional<FirmwareFamily> firmware_family(std::uint16_t version) {
    if (version < 1000) {
        // The values are matched to the fields by position, so a field inserted in FirmwareFamily
        // shifts those after it.
        return FirmwareFamily{0, kDefaultTimerRate, "Halvik Pica", 180.0, 200.0, 0.05, true};
    }
    if (version > 1000 && version < 2000) {
        return FirmwareFamily{1, kSlowTimerRate, "Halvik Vireo", 600.0, 600.0, 0.1, true};
    }
    if (version > 2000 && version < 3000) {
        return FirmwareFamily{2, kSlowTimerRate, "Halvik Wren", 2000.0, 2000.0, 0.2, true};
    }
    if (version > 3000 && version < 4000) {
        return FirmwareFamily{3,   kSlowTimerRate, "Halvik Skua", std::nullopt, std::nullopt,
                              0.2, false};
    }
    return std::nullopt;
}

double timer_rate_for_version(std::uint16_t version, double current) {
    return version > 1000 && version < 4000 ? kSlowTimerRate : current;
}

}  // namespace halvik
