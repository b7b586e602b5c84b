// Every subcommand that reads a session archive tells a bad one in the same words and exits 1:
// no crash, no abort, no bare library message.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>

#include "support/archive_forge.h"
#include "tool_runner.h"

namespace halvik::testing {
namespace {

// An entry without members stands for a file that is no archive at all; the test writes a few raw
// bytes for it.
struct BadArchive {
    const char* name;
    std::vector<ForgedMember> members;
    const char* reason;  // what the message says is wrong
};

// Each entry damages a different part of the header or file. The second dimension, twenty nines,
// is above the largest 64-bit number (about 1.8e19), so it cannot even be read as one. The fourth
// declares 300 x 8 = 2400 bytes but carries two doubles, 16 bytes.
std::vector<BadArchive> bad_archives() {
    return {
        // 2^61 rows of two 8-byte numbers: the byte count wraps to 0.
        {"fortran_shape_overflow",
         session_with(
             "raw.npy",
             {"raw.npy", npy_member(npy_dictionary("<i8", true, "2305843009213693952, 2"), {})}),
         "NPY shape is too large"},
        {"dimension_beyond_any_member",
         session_with("shots.npy",
                      {"shots.npy",
                       npy_member(npy_dictionary("<f8", false, "99999999999999999999, 2"), {})}),
         "NPY shape is too large"},
        {"element_type_without_size",
         session_with("scores.npy",
                      {"scores.npy", npy_member(npy_dictionary("<f", false, "3,"), {})}),
         "unsupported element type <f"},
        {"shape_larger_than_its_data",
         session_with("timestamps.npy",
                      {"timestamps.npy", npy_member(npy_dictionary("<f8", false, "300,"),
                                                    little_endian(std::vector<double>{1, 2}))}),
         "the header declares 2400"},
        {"not_a_zip", {}, "cannot open"},
    };
}

TEST(BadArchiveTool, every_archive_command_says_not_a_session_archive_and_exits_1) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    for (const BadArchive& bad : bad_archives()) {
        const auto file = folder / (std::string(bad.name) + ".npz");
        if (bad.members.empty()) {
            // These six bytes begin with the ZIP local header signature and then stop, so a check
            // of the signature alone would not be enough to refuse the file.
            write_bytes(file, {'P', 'K', 3, 4, 'n', 'o'});
        } else {
            write_bytes(file, stored_zip(bad.members));
        }
        const QString path = QString::fromStdString(file.string());
        const QString pdf = QString::fromStdString((folder / "out.pdf").string());
        // The distance file given to calibrate is never created, so the archive must be read first
        // for the expected message to appear.
        const QStringList commands[] = {
            {"locate", "--session", path},
            {"calibrate", path, QString::fromStdString((folder / "none.csv").string())},
            {"report", path, "--discipline", "airrifle", "-o", pdf},
            {"shots-report", path, "--discipline", "airrifle", "-o", pdf},
            {"ammo-report", path, "--discipline", "airrifle", "-o", pdf},
        };
        for (const QStringList& args : commands) {
            SCOPED_TRACE(std::string(bad.name) + ": " + args.join(' ').toStdString());
            ToolRunOptions options;
            // Calibrate writes lastcal.cal to its working directory by default, so it has to run
            // in the folder that is searched for that file below.
            options.working_dir = dir.path();
            const ToolRun r = run_halvik_tool(args, options);
            EXPECT_EQ(r.exit_code, 1);
            const std::string prefix = file.string() + ": not a session archive: ";
            // The report commands start a Qt application, which may note its own environment.
            const std::size_t at = r.err.starts_with(prefix) ? 0 : r.err.find("\n" + prefix);
            ASSERT_NE(at, std::string::npos) << r.err;
            // The search for a newline and the prefix finds the newline, so the message starts one
            // character later.
            const std::size_t from = at == 0 ? 0 : at + 1;
            // If no newline follows, find returns npos and substr simply takes the rest of the
            // output.
            const std::string line = r.err.substr(from, r.err.find('\n', from) - from);
            EXPECT_NE(line.find(bad.reason), std::string::npos) << line;
            // Starting one past the first match checks that the message is given only once.
            EXPECT_EQ(r.err.find(prefix, from + 1), std::string::npos) << r.err;
            // The report commands share this output path, so a file left by one would also fail
            // the commands after it.
            EXPECT_FALSE(std::filesystem::exists(folder / "out.pdf"));
            EXPECT_FALSE(std::filesystem::exists(folder / "lastcal.cal"));
        }
    }
}

}  // namespace
}  // namespace halvik::testing
