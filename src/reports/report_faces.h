#pragma once
// Which face and mark calibre each report draws a discipline with.

#include <optional>
#include <string>
#include <string_view>

namespace halvik {

struct ReportFace {
    std::string face_class;     // a name for make_face
    double mark_calibre = 4.5;  // mm
};

// Session report: its own face list; a discipline outside it gets its catalogue face. Marks are
// 4.5 mm for the air disciplines and 5.6 mm for all others, whatever the catalogue says.
std::optional<ReportFace> session_report_face(std::string_view discipline);

// Ammunition test report: its own list of five with their calibres; any other discipline gets
// its catalogue face and calibre.
std::optional<ReportFace> bullet_test_report_face(std::string_view discipline);

}  // namespace halvik
