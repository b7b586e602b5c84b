// halvik-tool accuracy, run as the built program: the data sheet and its CSV.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/pdf_probe.h"
#include "tools/tool_runner.h"

namespace halvik::testing {
namespace {

// One row of the CSV. The located position itself is not kept: a row counts as located when its
// error field is filled in.
struct CsvShot {
    std::string kind;
    double x = 0, y = 0;
    bool located = false;
    double error = 0;
    double limit = 0;
};

// Reads the header and then one shot per line. A wrong header fails the test but does not stop the
// reading.
std::vector<CsvShot> read_csv(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "kind,x,y,located_x,located_y,error_mm,limit_error_mm");
    std::vector<CsvShot> shots;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        // Splitting with getline drops an empty field at the end of the line: "k,1,2,,,," gives
        // six fields, not seven. The padding that follows makes f[5] and f[6] exist for such rows.
        for (std::string v; std::getline(fields, v, ',');) f.push_back(v);
        while (f.size() < 7) f.push_back("");
        CsvShot s{f[0],
                  std::stod(f[1]),
                  std::stod(f[2]),
                  !f[5].empty(),
                  f[5].empty() ? 0 : std::stod(f[5]),
                  f[6].empty() ? 0 : std::stod(f[6])};
        shots.push_back(s);
    }
    return shots;
}

// Root mean square over the located random shots, of the tool's own error or of the limit. The
// grid rows would weight the corners differently, so they stay out. Errors of 3 and 4 mm give
// sqrt(25 / 2) = 3.54 mm.
double rms(const std::vector<CsvShot>& shots, bool limit) {
    double sum = 0;
    int n = 0;
    for (const auto& s : shots) {
        if (s.kind != "random" || !s.located) continue;
        const double e = limit ? s.limit : s.error;
        sum += e * e;
        ++n;
    }
    // With no shot counted this is 0/0, which is NaN, and the comparisons made with it then fail.
    return std::sqrt(sum / n);
}

TEST(AccuracyTool, the_data_sheet_and_csv_show_the_errors_and_the_limit) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    for (const bool precise : {false, true}) {
        SCOPED_TRACE(precise ? "precise" : "plain");
        // Both rounds write the same two files, so the exit code is checked before either is read;
        // otherwise the second round could read the first round's output.
        const std::string pdf = root + "/sheet.pdf", csv = root + "/shots.csv";
        QStringList args{"accuracy",
                         "--shots",
                         "400",
                         "-o",
                         QString::fromStdString(pdf),
                         "--csv",
                         QString::fromStdString(csv)};
        if (precise) args << "--precise";
        const ToolRun run = run_halvik_tool(args);
        ASSERT_EQ(run.exit_code, 0) << run.err;

        const auto shots = read_csv(csv);
        // The 400 random shots come with a grid of 33 x 33 = 1089 points, 1489 rows in all.
        ASSERT_EQ(shots.size(), 400u + 33 * 33);
        int refused_corners = 0;
        for (const auto& s : shots) {
            // Only the corners beyond the 16 MHz target's 200 mm diagonal limit are refused.
            if (!s.located) {
                // A refused point at (70, 70) lies 98.99 mm out and passes; one at (60, 60), 84.85
                // mm out, would fail.
                EXPECT_GT(std::hypot(s.x, s.y), 95) << s.x << ", " << s.y;
                ++refused_corners;
            }
            if (s.located) {
                EXPECT_LT(s.error, 0.1);
            }
        }
        // Without a refused point the distance check above would never have run.
        EXPECT_GT(refused_corners, 0);
        const double located = rms(shots, false), limit = rms(shots, true);
        if (precise) {
            // With precise location the error comes down to the limit itself; without it, the
            // error must stay more than twice as large.
            EXPECT_NEAR(located, limit, 1e-6);
        } else {
            EXPECT_GT(located, 2 * limit);
        }

        PdfProbe sheet(pdf);
        EXPECT_EQ(sheet.line_at(1, 800), "LOCATION ACCURACY DATA SHEET");
        EXPECT_EQ(sheet.line_at(1, 775),
                  std::string("Firmware version 0, timer 16 MHz, 22.0 C, precise location ") +
                      (precise ? "on" : "off"));
        // The expected figure is worked out again from the CSV, so the sheet and the CSV must
        // agree to four decimals.
        char expected[128];
        std::snprintf(expected, sizeof expected, "RMS %.4f mm", located);
        EXPECT_NE(sheet.line_at(1, 730).find(expected), std::string::npos) << sheet.line_at(1, 730);
        // rfind with position 0 can match only at the start of the line, so this tests the prefix
        // and leaves the figures after it open.
        EXPECT_EQ(sheet.line_at(1, 712).rfind("Quantisation limit: max", 0), 0u)
            << sheet.line_at(1, 712);
        EXPECT_EQ(sheet.line_at(1, 658).rfind("Refused area (beyond the target limits):", 0), 0u)
            << sheet.line_at(1, 658);
    }
}

TEST(AccuracyTool, bad_options_are_usage_errors) {
    for (const QStringList& args :
         {QStringList{"accuracy"}, QStringList{"accuracy", "--shots", "0", "-o", "x.pdf"},
          QStringList{"accuracy", "--fw", "9999", "-o", "x.pdf"},
          QStringList{"accuracy", "--face", "no_such_face", "-o", "x.pdf"}}) {
        EXPECT_EQ(run_halvik_tool(args).exit_code, 2) << args.join(" ").toStdString();
    }
}

}  // namespace
}  // namespace halvik::testing
