#pragma once
// The one table of discipline identifiers and what each selects: the face, the calibre of the
// shot marks, the detection threshold policy, the practice list entry, the decimal-scoring
// setting, the settings changed when practice opens, the zoom and the archive codes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings_data.h"

namespace halvik {

// How the detection threshold sent when a session opens is chosen.
enum class ThresholdPolicy {
    S,  // always the setting `sensitivity`
    D,  // `sensitivity` when forced, else the default detection threshold
    F,  // forced, legacy, default or nothing, by firmware version
};

// Which setting gives the scoring mode of a practice.
enum class DecimalsSource { NONE, AIRPISTOL, AIRRIFLE };

// What opening a practice does to the target light.
enum class LightChange {
    NONE,
    LIGHT_OFF,          // light command 0 and `lights_on` cleared
    LIGHT_COMMAND_OFF,  // light command 0, `lights_on` kept
};

struct OpeningChanges {
    std::optional<double> allowed_error;
    std::optional<double> warning_treshold;
    LightChange light = LightChange::NONE;
    bool debug_off = false;
};

// Firmware families that list a discipline in the practice list, one bit per family.
inline constexpr unsigned kFamily0 = 1U << 0;
inline constexpr unsigned kFamily1 = 1U << 1;
inline constexpr unsigned kFamily2 = 1U << 2;
inline constexpr unsigned kFamily3 = 1U << 3;

struct DisciplineEntry {
    std::string_view identifier;
    std::string_view face_class;
    double caliber = 4.5;  // mm
    ThresholdPolicy threshold = ThresholdPolicy::S;
    std::string_view practice_entry;  // empty: matches only
    unsigned practice_families = 0;
    DecimalsSource decimals = DecimalsSource::NONE;
    OpeningChanges changes;
    double zoom = 1.0;                   // on a window at least 1400 pixels wide
    bool zoom_kept_when_narrow = false;  // narrower windows open at 1.5 unless this is set
    int autosave_code = 20;
    int saved_code = 6;
};

inline constexpr int kDefaultDetectionThreshold = 170;
inline constexpr int kLegacyDetectionThreshold = 190;

// All 25 disciplines.
const std::vector<DisciplineEntry>& discipline_catalogue();
// The row of an identifier (case-sensitive), or nullptr.
const DisciplineEntry* find_discipline(std::string_view identifier);

// The threshold to send when a session of this discipline opens, or none (the target keeps its
// own). Prints the console line of the rule that applied.
std::optional<int> detection_threshold(ThresholdPolicy policy, const Settings_data& settings,
                                       std::uint16_t fw_version);

// Decimal scoring of a practice in this discipline.
bool practice_decimals(const DisciplineEntry& entry, const Settings_data& settings);
// Decimal scoring of a match (standalone or remote) in this discipline.
bool match_decimals(std::string_view identifier, const Settings_data& settings);

// The name a shooter reads for the discipline: its practice list line ("AIRPISTOL",
// "50m RIFLE"), a name for the match-only rows, or the identifier itself.
std::string discipline_display_name(std::string_view identifier);

// The zoom a shooting window of this width opens with.
double opening_zoom(std::string_view identifier, int window_width);

// Archive discipline codes: the autosave file and a saved session use different tables.
int autosave_discipline_code(std::string_view identifier);
int saved_discipline_code(std::string_view identifier);

// One line of the practice list: its text and the identifier it selects.
struct PracticeListLine {
    std::string text;
    std::string identifier;
};
// The practice list for a target of this firmware version, in display order.
std::vector<PracticeListLine> practice_list(std::uint16_t fw_version, bool factory_mode);

// The list line that serves both the 25 m precision stage and the 50 m pistol.
inline constexpr std::string_view kPrecisionPistolLine = "50m/25m PISTOL";

}  // namespace halvik
