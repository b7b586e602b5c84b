// The subcommands' command lines: help on every one, and mistakes told by the option's name.

#include <gtest/gtest.h>

#include "tool_runner.h"

namespace halvik::testing {
namespace {

TEST(CommandLineTool, every_subcommand_prints_its_options_on_help_and_exits_0) {
    // Each row lists entries that the command's help must show. Score has no option here, so its
    // positional arguments stand in.
    const struct {
        const char* name;
        std::vector<std::string> options;
    } commands[] = {
        {"face", {"--shot", "--calibre", "--numbers", "-o"}},
        {"score", {"CLASS X Y"}},
        {"locate", {"--precise", "--cal", "--fw", "--session"}},
        {"calibrate", {"--fw", "--mode", "--cal", "--report", "-o"}},
        {"report", {"--discipline", "--decimals", "--name", "-o"}},
        {"shots-report", {"--discipline", "--printer-x", "--printer-y", "-o"}},
        {"ammo-report", {"--discipline", "--comment", "-o"}},
        {"accuracy", {"--fw", "--shots", "--precise", "--temp", "--cal", "--face", "--csv", "-o"}},
        {"witness", {"--fw", "--precise", "--paper"}},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        const ToolRun r = run_halvik_tool({c.name, "--help"});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("Usage: halvik-tool ") + c.name), std::string::npos)
            << r.out;
        for (const std::string& option : c.options) {
            // The two spaces tie the match to an indented entry in the option list; a mention
            // after a single space, as in a usage line, does not count.
            EXPECT_NE(r.out.find("  " + option), std::string::npos) << option << "\n" << r.out;
        }
    }
    // The general help is sampled by one subcommand's line rather than checked for all of them.
    const ToolRun all = run_halvik_tool({"--help"});
    EXPECT_EQ(all.exit_code, 0);
    EXPECT_NE(all.out.find("halvik-tool witness SESSION.npz"), std::string::npos) << all.out;
}

// The test creates none of the files it names, so exit code 2 also shows that the command line is
// judged before any file is opened; an unreadable archive would give 1.
TEST(CommandLineTool, a_bad_option_is_named_in_the_message_and_is_a_usage_error) {
    const struct {
        QStringList args;
        std::string message;
    } cases[] = {
        {{"locate", "--fw", "1.5", "1", "2", "3", "4", "5"},
         "halvik-tool locate: --fw: bad firmware version \"1.5\""},
        {{"locate", "1", "2", "3", "4", "5", "--cal"}, "halvik-tool locate: --cal needs a value"},
        {{"accuracy", "--shots", "2.5", "-o", "x.pdf"}, "--shots: \"2.5\" is not a whole number"},
        {{"accuracy", "--temp", "nan", "-o", "x.pdf"}, "--temp: \"nan\" is not a number"},
        {{"face", "air_rifle_target", "--calibre", "0", "-o", "x.png"}, "--calibre: \"0\""},
        {{"face", "air_rifle_target", "--shot", "1,2,3,4", "-o", "x.png"},
         "--shot: takes X,Y or X,Y,N"},
        {{"witness", "a.npz", "b.csv", "--paper", "-1"}, "--paper: \"-1\" is not a number"},
        {{"witness", "a.npz", "b.csv", "--colour"}, "unknown option \"--colour\""},
        {{"calibrate", "a.npz", "--report"}, "--report needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun r = run_halvik_tool(c.args);
        EXPECT_EQ(r.exit_code, 2);
        // Messages go to standard error alone, so whoever reads the output gets no text mistaken
        // for a result.
        EXPECT_TRUE(r.out.empty()) << r.out;
        // The match may lie anywhere: some rows give the message from the program name on, others
        // just the part about the option.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The first argument is the subcommand, so the usage shown must be its own and not the
        // general one.
        EXPECT_NE(r.err.find("usage: halvik-tool " + c.args[0].toStdString()), std::string::npos)
            << r.err;
    }
}

}  // namespace
}  // namespace halvik::testing
