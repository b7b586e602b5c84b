/*
 * Holds the discipline rows in one table, built on the first request, and answers questions about
 * a discipline by looking its identifier up there. The lookups for zoom, archive codes and display
 * name fall back to fixed values when the identifier is unknown, so they need no prior check.
 * Practice lists come from separate arrays, one per firmware family, whose identifiers are
 * resolved against the same table. Threshold and decimal choices depend on the settings passed in,
 * and nothing here changes after the table is built.
 */
#include "session/discipline_catalogue.h"

#include <algorithm>
#include <array>

#include "core/console.h"
#include "protocol/firmware.h"

namespace halvik {
namespace {

using TP = ThresholdPolicy;
using DS = DecimalsSource;
using LC = LightChange;

// Sets both tolerances and leaves `debug_off` false; the light change is a parameter because the
// rows that use this differ in it. Rows with {} instead leave both optionals empty.
OpeningChanges rifle_range(double allowed_error, double warning, LC light) {
    return {allowed_error, warning, light, false};
}
// In contrast to the rifle rows, this sets `debug_off` and leaves the light alone.
OpeningChanges pistol_range() {
    return {20.0, 5.0, LC::NONE, true};
}

// The rows are positional, so their values must follow the member order of DisciplineEntry; a
// member inserted in the middle shifts the ones after it. Identifiers must stay unique, because
// the lookup stops at the first match. The family bits do not put a row in a practice list: that
// takes an entry in the order arrays below as well.
std::vector<DisciplineEntry> build_catalogue() {
    // identifier, face class, calibre, threshold, practice line, families, decimals, opening
    // changes, zoom, zoom kept when narrow, autosave code, saved-session code
    return {
        {"airpistol",
         "air_pistol_target",
         4.5,
         TP::S,
         "AIRPISTOL",
         kFamily0,
         DS::AIRPISTOL,
         {},
         1.0,
         false,
         1,
         1},
        {"airrifle",
         "air_rifle_target",
         4.5,
         TP::S,
         "AIRRIFLE",
         kFamily0,
         DS::AIRRIFLE,
         {},
         1.0,
         false,
         2,
         2},
        {"ilmaluodikko",
         "ilmaluodikko_target",
         4.5,
         TP::S,
         "ILMALUODIKKO",
         kFamily0,
         DS::AIRRIFLE,
         {},
         2.0,
         false,
         3,
         6},
        {"10m_moving",
         "moving_target_10m",
         4.5,
         TP::S,
         "ISSF 10m moving target",
         kFamily0,
         DS::AIRRIFLE,
         {},
         1.0,
         false,
         20,
         6},
        {"slovak_junior",
         "slovak_junior",
         4.5,
         TP::S,
         "SSZ 8x5,5",
         kFamily0,
         DS::AIRRIFLE,
         {},
         1.0,
         false,
         20,
         6},
        {"DAN-M96",
         "DAN_M96",
         4.5,
         TP::S,
         "Danish M-96",
         kFamily0,
         DS::AIRRIFLE,
         {},
         2.0,
         true,
         20,
         6},
        {"debug",
         "large_test_target",
         10.0,
         TP::S,
         "debug",
         kFamily2 | kFamily3,
         DS::AIRRIFLE,
         {},
         1.0,
         false,
         8,
         6},
        {"DAN-M84",
         "DAN_M84",
         5.6,
         TP::F,
         "Danish M-84",
         kFamily0,
         DS::AIRRIFLE,
         {},
         2.0,
         true,
         20,
         6},
        {"NSRA_25",
         "NSRA_25_yard",
         5.6,
         TP::F,
         "NSRA 25-yard rifle",
         kFamily0,
         DS::AIRRIFLE,
         {},
         1.0,
         false,
         20,
         6},
        {"NSRA_50",
         "NSRA_50_yard",
         5.6,
         TP::F,
         "NSRA 50-yard rifle",
         kFamily0 | kFamily1,
         DS::AIRRIFLE,
         {},
         1.5,
         true,
         20,
         6},
        {"50m_rifle", "smallbore_rifle_target", 5.6, TP::F, "50m RIFLE", kFamily0 | kFamily1,
         DS::AIRRIFLE, rifle_range(10, 3, LC::LIGHT_OFF), 1.0, false, 4, 3},
        {"50m_3positions",
         "smallbore_rifle_target",
         5.6,
         TP::F,
         "",
         0,
         DS::NONE,
         {},
         1.0,
         false,
         7,
         5},
        {"NRA-A-23", "NRA_A_23", 5.6, TP::F, "NRA-A-23", kFamily0, DS::AIRRIFLE,
         rifle_range(20, 3, LC::LIGHT_COMMAND_OFF), 1.0, false, 20, 6},
        {"NRA-B-2", "NRA_B_2", 5.6, TP::F, "NRA-B-2", kFamily0, DS::AIRRIFLE,
         rifle_range(20, 3, LC::LIGHT_COMMAND_OFF), 1.0, false, 20, 6},
        {"NRA-A-17", "NRA_A_17", 5.6, TP::F, "NRA-A-17", kFamily0, DS::AIRRIFLE,
         rifle_range(30, 3, LC::LIGHT_COMMAND_OFF), 1.0, false, 20, 6},
        {"50m_pistol", "smallbore_pistol_target_50m", 5.6, TP::D, "25m precision target (SP)",
         kFamily1, DS::AIRPISTOL, pistol_range(), 1.0, false, 5, 3},
        {"CFP", "centerfire_pistol_target_25m", 9.65, TP::D, "25m precision target (CFP)", kFamily1,
         DS::AIRPISTOL, pistol_range(), 1.0, false, 20, 6},
        {"rapid_SP", "rapid_fire_SP_target", 5.6, TP::D, "25m rapid fire target (SP)", kFamily1,
         DS::AIRPISTOL, pistol_range(), 1.0, false, 20, 6},
        {"rapid_CFP", "rapid_fire_CFP_target", 9.65, TP::D, "25m rapid fire target (CFP)", kFamily1,
         DS::AIRPISTOL, pistol_range(), 1.0, false, 20, 6},
        {"50m_moving", "moving_target_50m", 5.6, TP::D, "50m running target (ISSF)", kFamily1,
         DS::AIRRIFLE, rifle_range(10, 5, LC::LIGHT_OFF), 1.0, false, 20, 6},
        {"moving_target_50m_moose", "moving_target_50m_moose", 5.6, TP::D,
         "50m running target moose (SML)", kFamily1, DS::AIRRIFLE,
         rifle_range(10, 5, LC::LIGHT_OFF), 1.5, true, 20, 6},
        {"hunting_rifle_50m", "hunting_rifle_50m", 5.6, TP::D, "50m hunting rifle (SML)",
         kFamily0 | kFamily1, DS::AIRRIFLE, rifle_range(10, 5, LC::LIGHT_OFF), 2.5, true, 20, 6},
        {"hunting_rifle_100m", "hunting_rifle_100m", 8.0, TP::D, "100m hunting rifle (SML)",
         kFamily1, DS::AIRRIFLE, rifle_range(10, 5, LC::LIGHT_OFF), 2.5, true, 20, 6},
        {"bench_rest_50m", "bench_rest_50m", 5.6, TP::D, "50m benchrest rifle", kFamily0 | kFamily1,
         DS::AIRRIFLE, rifle_range(10, 5, LC::LIGHT_OFF), 1.5, true, 20, 6},
        {"biathlon", "biathlon_target", 5.6, TP::D, "Biathlon", kFamily2, DS::AIRRIFLE,
         rifle_range(40, 15, LC::NONE), 1.0, false, 6, 4},
    };
}

// Display order of the practice list per firmware family. An empty identifier stands for the
// precision pistol line, which lists the "50m_pistol" face under a name of its own.
constexpr std::array<std::string_view, 16> kFamily0Order = {
    "airpistol", "airrifle",          "ilmaluodikko",   "50m_rifle",
    "",          "NRA-A-23",          "NRA-B-2",        "10m_moving",
    "NRA-A-17",  "hunting_rifle_50m", "bench_rest_50m", "slovak_junior",
    "DAN-M96",   "DAN-M84",           "NSRA_25",        "NSRA_50"};
// The array size must equal the number of names. A larger size would leave empty views at the end,
// and lines_of reads an empty view as the precision pistol placeholder.
constexpr std::array<std::string_view, 11> kFamily1Order = {"50m_rifle",
                                                            "50m_pistol",
                                                            "CFP",
                                                            "rapid_SP",
                                                            "rapid_CFP",
                                                            "50m_moving",
                                                            "moving_target_50m_moose",
                                                            "hunting_rifle_50m",
                                                            "hunting_rifle_100m",
                                                            "bench_rest_50m",
                                                            "NSRA_50"};
constexpr std::array<std::string_view, 2> kFamily2Order = {"biathlon", "debug"};
// The placeholder comes first here and practice_list asks for it unconditionally, so this family
// shows the pistol line and then "debug".
constexpr std::array<std::string_view, 2> kFamily3Order = {"", "debug"};

// Turns an order array into list lines, keeping its order. Precondition: a non-empty identifier in
// the array must have a catalogue row, since the looked-up pointer is used without a null test.
template <std::size_t N>
std::vector<PracticeListLine> lines_of(const std::array<std::string_view, N>& order,
                                       bool with_precision_pistol) {
    std::vector<PracticeListLine> lines;
    for (std::string_view id : order) {
        if (id.empty()) {
            // Without the flag the placeholder vanishes and leaves no gap: family 0 then has 15
            // lines instead of 16.
            if (with_precision_pistol) {
                // The text is given here because the row's own entry, "25m precision target (SP)",
                // is what family 1 shows for the same identifier.
                lines.push_back({std::string(kPrecisionPistolLine), "50m_pistol"});
            }
            continue;
        }
        const DisciplineEntry* entry = find_discipline(id);
        lines.push_back({std::string(entry->practice_entry), std::string(id)});
    }
    return lines;
}

}  // namespace

const std::vector<DisciplineEntry>& discipline_catalogue() {
    // A function-local static is initialised once, even with concurrent first calls. The vector is
    // const and lives until the program ends, so row pointers given out stay valid, and the views
    // in the rows point at string literals.
    static const std::vector<DisciplineEntry> catalogue = build_catalogue();
    return catalogue;
}

// Linear search, which is enough for a table this small. Callers must handle nullptr, as the
// functions below do with their defaults.
const DisciplineEntry* find_discipline(std::string_view identifier) {
    const auto& all = discipline_catalogue();
    auto it = std::find_if(all.begin(), all.end(),
                           [&](const DisciplineEntry& e) { return e.identifier == identifier; });
    return it == all.end() ? nullptr : &*it;
}

// The order of the tests is the rule: S ignores the forcing flag, D and F obey it, and the
// firmware version matters just for F. With no forcing, F gives 190 for version 11, 170 for
// version 12 and 170 for version 1500, but no value for version 2000.
std::optional<int> detection_threshold(ThresholdPolicy policy, const Settings_data& settings,
                                       std::uint16_t fw_version) {
    if (policy == ThresholdPolicy::S) {
        return settings.sensitivity;
    }
    // Must come before the D and version tests, otherwise a forced sensitivity would lose to the
    // defaults.
    if (settings.use_same_treshold) {
        console::line("Forced sensitivity setting used");
        return settings.sensitivity;
    }
    if (policy == ThresholdPolicy::D) {
        return kDefaultDetectionThreshold;
    }
    if (fw_version < 12) {
        console::line("Legacy target setting");
        return kLegacyDetectionThreshold;
    }
    // Versions 12 to 999 arrive here, the lower ones having returned above.
    if (fw_version < 1000) {
        console::line("FW higher than 13 setting used");
        return kDefaultDetectionThreshold;
    }
    if (fw_version > 1000 && fw_version < 2000) {
        return kDefaultDetectionThreshold;
    }
    return std::nullopt;  // the target keeps the threshold it has
}

// The row names the setting, so disciplines can share one: a "50m_rifle" practice follows
// `airrifle_decimals`, while a match in it follows `smallbore_rifle_decimals`.
bool practice_decimals(const DisciplineEntry& entry, const Settings_data& settings) {
    switch (entry.decimals) {
        case DecimalsSource::AIRPISTOL:
            return settings.airpistol_decimals;
        case DecimalsSource::AIRRIFLE:
            return settings.airrifle_decimals;
        case DecimalsSource::NONE:
            break;
    }
    return false;
}

// Chosen by identifier and not by the row's `decimals`, so an identifier without a line here
// scores matches in whole rings even if its practice uses decimals, as with "50m_pistol".
bool match_decimals(std::string_view identifier, const Settings_data& settings) {
    if (identifier == "airpistol") return settings.airpistol_decimals;
    if (identifier == "airrifle") return settings.airrifle_decimals;
    if (identifier == "50m_rifle") return settings.smallbore_rifle_decimals;
    if (identifier == "50m_3positions") return settings.smallbore_rifle_3positions_decimals;
    return false;
}

std::string discipline_display_name(std::string_view identifier) {
    // This row has an empty practice entry, so without this line the raw identifier would be
    // shown.
    if (identifier == "50m_3positions") return "50m RIFLE 3 POSITIONS";
    const DisciplineEntry* entry = find_discipline(identifier);
    if (entry && !entry->practice_entry.empty()) return std::string(entry->practice_entry);
    return std::string(identifier);
}

double opening_zoom(std::string_view identifier, int window_width) {
    const DisciplineEntry* entry = find_discipline(identifier);
    double zoom = entry ? entry->zoom : 1.0;
    // An unknown identifier counts as not keeping its zoom, so it opens at 1.5 when narrow and at
    // 1.0 otherwise.
    if (window_width < 1400 && !(entry && entry->zoom_kept_when_narrow)) {
        zoom = 1.5;
    }
    return zoom;
}

// The fallback equals the member default in DisciplineEntry. Several rows also carry 20, so this
// code cannot be turned back into one discipline.
int autosave_discipline_code(std::string_view identifier) {
    const DisciplineEntry* entry = find_discipline(identifier);
    return entry ? entry->autosave_code : 20;
}

// Codes are shared here too: "50m_rifle" and "50m_pistol" both give 3, and 6 covers unknown
// identifiers along with many known rows.
int saved_discipline_code(std::string_view identifier) {
    const DisciplineEntry* entry = find_discipline(identifier);
    return entry ? entry->saved_code : 6;
}

// A version without a family, or a family number outside 0 to 3, gives an empty list.
// `factory_mode` affects family 0 alone, where it adds the precision pistol line.
std::vector<PracticeListLine> practice_list(std::uint16_t fw_version, bool factory_mode) {
    const std::optional<FirmwareFamily> family = firmware_family(fw_version);
    if (!family) return {};
    switch (family->number) {
        case 0:
            return lines_of(kFamily0Order, factory_mode);
        case 1:
            return lines_of(kFamily1Order, false);
        case 2:
            return lines_of(kFamily2Order, false);
        case 3:
            return lines_of(kFamily3Order, true);
        default:
            return {};
    }
}

}  // namespace halvik
