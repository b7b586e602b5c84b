/*
 * Resolves a discipline name to the face and mark calibre of a report, separately for the two
 * kinds of report. Each lookup tries its own table first and falls back on the discipline
 * catalogue, and the result is empty when neither knows the name. The two can disagree on one
 * discipline, because only the bullet test lookup takes a calibre from the catalogue.
 */
#include "reports/report_faces.h"

#include <map>

#include "session/discipline_catalogue.h"

namespace halvik {

namespace {

std::optional<std::string> catalogue_face(std::string_view discipline) {
    const DisciplineEntry* entry = find_discipline(discipline);
    if (entry == nullptr) return std::nullopt;
    return std::string(entry->face_class);
}

}  // namespace

std::optional<ReportFace> session_report_face(std::string_view discipline) {
    // Keys must match exactly, including case and hyphens: "NRA-A-23" is the discipline,
    // "NRA_A_23" its face. The views point at string literals, which last as long as the program.
    static const std::map<std::string_view, std::string_view> faces = {
        {"airpistol", "air_pistol_target"},
        {"airrifle", "air_rifle_target"},
        {"ilmaluodikko", "ilmaluodikko_target"},
        {"50m_rifle", "smallbore_rifle_target"},
        {"50m_3positions", "smallbore_rifle_target"},
        {"10m_moving", "moving_target_10m"},
        {"NRA-A-23", "NRA_A_23"},
        {"NRA-B-2", "NRA_B_2"},
        {"NRA-A-17", "NRA_A_17"},
        {"50m_pistol", "smallbore_pistol_target_50m"},
        {"rapid_SP", "rapid_fire_SP_target"},
        {"rapid_CFP", "rapid_fire_CFP_target"},
        {"CFP", "centerfire_pistol_target_25m"},
        {"moving_target_50m_moose", "moving_target_50m_moose"},
        {"50m_moving", "moving_target_50m"},
        {"hunting_rifle_50m", "hunting_rifle_50m"},
        {"hunting_rifle_100m", "hunting_rifle_100m"},
        {"bench_rest_50m", "bench_rest_50m"},
    };
    std::optional<std::string> face;
    if (const auto found = faces.find(discipline); found != faces.end()) {
        face = std::string(found->second);
    } else {
        face = catalogue_face(discipline);
    }
    if (!face) return std::nullopt;
    // Decided by the discipline's name, not by its face or catalogue entry. A further air
    // discipline must be added here too, or its marks are drawn at 5.6 mm.
    const bool air = discipline == "airpistol" || discipline == "airrifle" ||
                     discipline == "ilmaluodikko" || discipline == "10m_moving";
    return ReportFace{*face, air ? 4.5 : 5.6};
}

std::optional<ReportFace> bullet_test_report_face(std::string_view discipline) {
    static const std::map<std::string_view, ReportFace> faces = {
        {"airpistol", {"air_pistol_target", 4.5}},
        {"airrifle", {"air_rifle_target", 4.5}},
        {"ilmaluodikko", {"ilmaluodikko_target", 4.5}},
        {"50m_rifle", {"smallbore_rifle_target", 5.6}},
        {"50m_3positions", {"smallbore_rifle_target", 5.6}},
    };
    if (const auto found = faces.find(discipline); found != faces.end()) return found->second;
    // "10m_moving" arrives here, for example, although the session report has it in its table.
    const DisciplineEntry* entry = find_discipline(discipline);
    if (entry == nullptr) return std::nullopt;
    return ReportFace{std::string(entry->face_class), entry->caliber};
}

}  // namespace halvik
