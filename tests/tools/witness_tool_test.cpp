// halvik-tool witness, run as the built program: a measured group against its located shots.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "location/geometry.h"
#include "support/measured_group.h"
#include "tools/tool_runner.h"

namespace halvik::testing {
namespace {

const std::vector<Point> kHoles = {{0, 0}, {10, 2}, {-5, 8}, {3, -7}, {12, 11}};

// A session holding these positions, each scored 10, without frames.
void write_session(const std::string& file, const std::vector<Point>& positions) {
    write_group_archive(file, positions, {}, {}, std::vector<double>(positions.size(), 10.0));
}

TEST(WitnessTool, a_sound_target_is_within_specification_and_a_stretched_one_is_not) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    // The paper numbers its holes in another order than they were fired.
    // The paper measured to a hundredth of a millimetre.
    write_distance_file(root + "/holes.csv",
                        {kHoles[3], kHoles[0], kHoles[4], kHoles[1], kHoles[2]}, 2);
    struct Case {
        const char* name;
        double stretch;  // the located group against the paper
        double wobble;   // mm added to alternate shots
        const char* verdict;
    };
    for (const Case& c : {Case{"sound", 1.0, 0.02, "within specification"},
                          Case{"stretched by 3 %", 1.03, 0.0, "recalibrate"}}) {
        SCOPED_TRACE(c.name);
        std::vector<Point> located;
        for (std::size_t i = 0; i < kHoles.size(); ++i) {
            const double w = i % 2 == 0 ? c.wobble : -c.wobble;
            located.push_back({kHoles[i].x * c.stretch + w, kHoles[i].y * c.stretch - w});
        }
        write_session(root + "/group.npz", located);
        const ToolRun run = run_halvik_tool({"witness", QString::fromStdString(root + "/group.npz"),
                                             QString::fromStdString(root + "/holes.csv")});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        // Ten pairs, each with its paper and located distance.
        EXPECT_NE(run.out.find("1-2 "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("4-5 "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("RMS difference"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1),
                  std::string(c.verdict) + "\n");
    }
}

TEST(WitnessTool, a_group_that_does_not_match_is_refused) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    write_distance_file(root + "/holes.csv", {kHoles[0], kHoles[1], kHoles[2]}, 2);
    write_session(root + "/group.npz", kHoles);
    const ToolRun run = run_halvik_tool({"witness", QString::fromStdString(root + "/group.npz"),
                                         QString::fromStdString(root + "/holes.csv")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("3 holes measured for 5 located shots"), std::string::npos) << run.err;
    EXPECT_EQ(run_halvik_tool({"witness", "only.npz"}).exit_code, 2);
}

}  // namespace
}  // namespace halvik::testing
