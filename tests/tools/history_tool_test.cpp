// halvik-tool history, run as the built program on a history file.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "history/history_database.h"
#include "history/history_fixtures.h"
#include "tools/tool_runner.h"

namespace halvik::testing {
namespace {

// Runs the history command against a small database and compares its CSV output with rows written
// out by hand. Before each test SetUp stores two sessions in a fresh temporary database, and run()
// puts the command in front of a test's options and the database path behind them. The usage test
// calls the runner directly instead, because its cases set the whole argument list, with or
// without a database path.
class HistoryTool : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The database object lives only until SetUp returns, so it is gone before the tool opens
        // the same file.
        HistoryDatabase db(file_.toStdString());
        HistorySession a = made_up_session(1, 2, "Ada Lind", "10m_air_rifle");
        a.start_time.reset();  // the date text stands in: the rows do not hang on a time zone
        a.date = "2-Nov-2026";
        a.mean_radius = 1.234;
        // The comma and the quotes force CSV quoting: the expected row wraps this name in quotes
        // and doubles each inner one.
        HistorySession b = made_up_session(2, 3, "Lind, \"Bo\"", "10m_air_pistol");
        b.start_time.reset();
        b.date = "3-Nov-2026";
        b.kind = SessionKind::remote_match;
        b.decimals = false;
        b.total = 27;
        // A missing mean radius must come out as an empty last field, where session 1 prints its
        // 1.234 as 1.23.
        b.mean_radius.reset();
        db.write(a);
        db.write(b);
    }
    ToolRun run(QStringList args) {
        args.prepend("history");
        args << "--db" << file_;
        return run_halvik_tool(args);
    }

    QTemporaryDir dir_;
    // Built from dir_, so it must stay declared after it: members are initialised in declaration
    // order.
    QString file_ = dir_.filePath("history.sqlite");
};

TEST_F(HistoryTool, sessions_are_one_quoted_row_each_and_filtered_by_shooter_or_discipline) {
    const std::string header =
        "id,date,shooter,discipline,kind,shots,total,inner tens,mean radius\r\n";
    const std::string ada = "1,2-Nov-2026,Ada Lind,10m_air_rifle,practice,2,20.3,0,1.23\r\n";
    const std::string bo =
        "2,3-Nov-2026,\"Lind, \"\"Bo\"\"\",10m_air_pistol,remote match,3,27,0,\r\n";
    ToolRun all = run({"--csv"});
    EXPECT_EQ(all.exit_code, 0) << all.err;
    EXPECT_EQ(all.out, header + ada + bo);
    EXPECT_EQ(run({"--csv", "--shooter", "Lind, \"Bo\""}).out, header + bo);
    EXPECT_EQ(run({"--csv", "--discipline", "10m_air_rifle"}).out, header + ada);
    EXPECT_EQ(run({"--csv", "--shooter", "Nobody"}).out, header);
}

TEST_F(HistoryTool, shots_are_one_row_each_with_their_session_id) {
    const ToolRun r = run({"--csv", "--shots", "--discipline", "10m_air_pistol"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> rows;
    // Relies on each row, the last included, ending in \r\n: stepping two characters past it lands
    // on the next row or exactly on the end.
    for (std::size_t at = 0; at < r.out.size();) {
        const std::size_t end = r.out.find("\r\n", at);
        rows.push_back(r.out.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0],
              "session id,seq,number,kind,x,y,score,inner ten,string,time,uncertainty xx,"
              "uncertainty yy,uncertainty xy,raw1,raw2,raw3,raw4,temperature");
    // The third shot of session 2, its position as the shortest text that reads back the same.
    const HistoryShot third = made_up_session(2, 3).shots[2];
    std::vector<std::string> fields;
    // The <= keeps an empty last field: for "a," the second pass starts at 2, the row's size, and
    // adds "". The min turns a failed find into the row's end.
    for (std::size_t at = 0; at <= rows[3].size();) {
        const std::size_t comma = std::min(rows[3].find(',', at), rows[3].size());
        fields.push_back(rows[3].substr(at, comma - at));
        at = comma + 1;
    }
    ASSERT_EQ(fields.size(), 18u);
    EXPECT_EQ(std::stod(fields[4]), *third.x);
    EXPECT_EQ(std::stod(fields[5]), *third.y);
    fields[4] = fields[5] = "";
    EXPECT_EQ(fields, (std::vector<std::string>{"2", "3", "3", "counted", "", "", "10.3", "0", "1",
                                                "120", "0.04", "0.09", "-0.01", "1003", "2003",
                                                "3003", "4003", "179"}));
}

TEST_F(HistoryTool, mistakes_are_told_with_the_usage) {
    struct Case {
        QStringList args;
        int code;
        const char* says;
    };
    // Code 2 answers a wrong command line, code 1 a well-formed one whose database does not exist.
    const std::vector<Case> cases = {
        {{"history"}, 2, "--csv"},
        {{"history", "--csv", "--bogus"}, 2, "--bogus"},
        {{"history", "--csv", "--db", dir_.filePath("none.sqlite")}, 1, "no history at"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run_halvik_tool(c.args);
        EXPECT_EQ(r.exit_code, c.code) << c.args.join(' ').toStdString();
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace halvik::testing
