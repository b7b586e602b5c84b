/*
 * Pins the text of the match log and its behaviour when writing fails. The formatting functions
 * are checked on literal values first; then a MatchLog writes real files in temporary folders, fed
 * by a fake station and its session. A log is opened with init_log_file, gets lines from
 * update_log_file and ends with the counters from update_log_file_on_exit. A failed header is
 * reported by a false return, while a failed line throws MatchLogError.
 */
#include "match/match_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "session/session_fakes.h"
#include "support/console_capture.h"
#include "support/file_text.h"
#include "support/full_disk.h"

namespace halvik::testing {
namespace {

using namespace std::chrono;

// Splits at line feeds and keeps empty lines. Text after the last feed is not returned but fails
// the check at the end: "a\nb" yields only "a", with start at 2 and a size of 3.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "every line ends with a line feed";
    return lines;
}

constexpr year_month_day kDay{year{2026}, month{3}, day{14}};

TEST(MatchLog, file_is_named_after_the_start_day) {
    EXPECT_EQ(log_file_name(kDay), "logfile_2026-03-14.txt");
    MatchLog log("/data", kDay);
    EXPECT_EQ(log.path(), std::filesystem::path("/data/logfile_2026-03-14.txt"));
}

TEST(MatchLog, header_lines_are_exact) {
    // The header opens with an empty line, which sets it apart from whatever the file already
    // holds.
    const std::string header = format_header({"Ann Shooter", 14, "Mar", 2026, "airrifle", 2});
    EXPECT_EQ(lines_of(header),
              (std::vector<std::string>{
                  "", "---------------------------------", "Ann Shooter", "14.Mar 2026", "airrifle",
                  "Band move:2",
                  "datetime;shot no;score;inner ten;X-coord;Y-coord;detection accuracy;"
                  "temperature;status"}));
}

TEST(MatchLog, shot_line_formats_every_field) {
    // Shows the fixed number of decimals: a whole score 10 becomes 10.0, 0.456 becomes 0.46 and
    // 22.04 becomes 22.0.
    EXPECT_EQ(format_shot_line({"2026-03-14 10:11:12.500000", 7, 10, true, -1.234, 0.5, 0.456,
                                22.04, "practise"}),
              "2026-03-14 10:11:12.500000;7;10.0;True;-1.23;0.50;0.46;22.0;practise\n");
    EXPECT_EQ(format_shot_line({"d", 1, 9.4, false, 3, -4, 0, 21.96, "match shot"}),
              "d;1;9.4;False;3.00;-4.00;0.00;22.0;match shot\n");
}

TEST(MatchLog, datetime_leaves_out_a_zero_fraction) {
    const auto whole = system_clock::from_time_t(1'773'482'400);
    const std::string plain = log_datetime(whole);
    // Only the length and the separators are checked, not the hour, so the test does not depend on
    // the time zone.
    EXPECT_EQ(plain.size(), 19u);
    EXPECT_EQ(plain[10], ' ');
    EXPECT_EQ(plain.substr(16, 1), ":");
    const std::string fine = log_datetime(whole + microseconds(120));
    // The fraction is padded to six digits, so 120 microseconds read .000120 and not .120.
    EXPECT_EQ(fine, plain + ".000120");
}

TEST(MatchLog, status_texts_by_phase) {
    struct Case {
        AppStatus status;
        std::string text;
    };
    for (const Case& c :
         {Case{AppStatus::PRACTISE, "practise"}, Case{AppStatus::MATCH_SIGHTERS, "sighter"},
          Case{AppStatus::IP_MATCH_SIGHTERS, "sighter"},
          Case{AppStatus::MATCH_CHANGEOVER_SIGHTERS, "sighter"},
          Case{AppStatus::IP_MATCH_CHANGEOVER_SIGHTERS, "sighter"},
          Case{AppStatus::MATCH, "match shot"}, Case{AppStatus::IP_MATCH, "match shot"},
          Case{AppStatus::HALT, "halt"}}) {
        EXPECT_EQ(log_status_text(c.status), c.text) << to_string(c.status);
    }
}

TEST(MatchLog, practice_writes_header_one_line_per_shown_shot_and_exit_counters) {
    FakeStation station("airrifle", false);
    FakeWindow& w = station.open_window();
    Session& s = w.session();
    MatchLog log(station.data.data_dir(), kDay);
    ASSERT_TRUE(log.init_log_file({"Ann", 14, "Mar", 2026, "airrifle", 2}));
    const auto when = system_clock::from_time_t(1'773'482'400);

    s.add_shot(10.5, 1.0);  // inner ten
    log.update_log_file(s, 0.42, 22.5, station.main.status, when);
    // The True or False field comes from this session flag, so it is cleared by hand before the
    // next line.
    s.latest_shot_is_inner = false;
    w.sighters_practise = true;
    s.add_shot(8.2, -1.0);
    log.update_log_file(s, 0.3, 22.5, station.main.status, when);
    w.sighters_practise = false;
    s.add_miss();  // a late shot writes no line
    s.add_shot(9.0, -1.234);
    log.update_log_file(s, 1.0, 23.0, station.main.status, when);

    station.main.target.connection_error_counter = 2;
    station.main.target.good_shots_counter = 3;
    station.main.target.received_shots_counter = 5;
    log.update_log_file_on_exit(station.main);

    const auto lines = lines_of(file_text(log.path()));
    // Seven header lines, three shots and three counters. It has to be an ASSERT, as indexes up to
    // 12 follow.
    ASSERT_EQ(lines.size(), 7u + 3u + 3u);
    const std::string stamp = log_datetime(when);
    EXPECT_EQ(lines[7], stamp + ";1;10.0;True;10.50;1.00;0.42;22.5;practise");
    // The sighter has a count of its own and is number 1 again. The miss takes number 2 without a
    // line, which is why the next shot is number 3.
    EXPECT_EQ(lines[8], stamp + ";1;8.0;False;8.20;-1.00;0.30;22.5;practise");
    EXPECT_EQ(lines[9], stamp + ";3;9.0;False;9.00;-1.23;1.00;23.0;practise");
    EXPECT_EQ(lines[10], "Connection errors:2");
    EXPECT_EQ(lines[11], "Good shots:3");
    EXPECT_EQ(lines[12], "Total shots:5");
}

TEST(MatchLog, a_second_window_appends_to_the_same_file) {
    TempDataDir dir;
    MatchLog first(dir.data_dir(), kDay);
    first.init_log_file({"A", 1, "Jan", 2026, "airpistol", 1});
    MatchLog second(dir.data_dir(), kDay);
    second.init_log_file({"B", 1, "Jan", 2026, "airrifle", 1});
    // Two headers of seven lines: the second log must append and not truncate.
    EXPECT_EQ(lines_of(file_text(first.path())).size(), 14u);
}

TEST(MatchLog, header_failure_is_reported_and_line_failures_reach_the_caller) {
    TempDataDir dir;
    // The parent folders do not exist, so the file cannot be opened.
    MatchLog log(dir.root() / "no" / "such", kDay);
    ConsoleCapture console;
    EXPECT_FALSE(log.init_log_file({"A", 1, "Jan", 2026, "airpistol", 1}));
    EXPECT_TRUE(console.contains("Unable to create a log file!"));
    FakeStation station;
    EXPECT_THROW(log.update_log_file_on_exit(station.main), MatchLogError);
}

TEST(MatchLogOnAFullDisk, a_line_is_written_whole_or_not_at_all) {
    FakeStation station("airrifle", false);
    FullDisk disk(station.data.root() / "logs");
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    FakeWindow& w = station.open_window();
    Session& s = w.session();
    MatchLog log(disk.folder(), kDay);
    // The header has to be written before the disk is filled, or the log would have no file to add
    // lines to.
    ASSERT_TRUE(log.init_log_file({"Ann", 14, "Mar", 2026, "airrifle", 2}));
    disk.fill();  // what is left is the rest of the log's last block

    int written = 0;
    for (; written < 1000; ++written) {
        s.add_shot(1.0 + written % 7, -2.5);
        // Taken before each write, so that after a failure the size shows that no part of the line
        // stayed behind.
        const auto size_before = std::filesystem::file_size(log.path());
        try {
            log.update_log_file(s, 0.42, 22.5, station.main.status);
        } catch (const MatchLogError&) {
            EXPECT_EQ(std::filesystem::file_size(log.path()), size_before);
            break;
        }
    }
    // At least one line must have fitted, otherwise the checks below would look at the header
    // only.
    ASSERT_GT(written, 0);
    ASSERT_LT(written, 1000) << "the disk never filled";
    const std::string text = file_text(log.path());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // Searching from size - 2 skips the final line feed and finds the one before the last line.
    const auto last_line_start = text.rfind('\n', text.size() - 2) + 1;
    const std::string last_line = text.substr(last_line_start);
    // Eight separators mean nine fields, so the last line is complete.
    EXPECT_EQ(std::count(last_line.begin(), last_line.end(), ';'), 8) << last_line;
}

}  // namespace
}  // namespace halvik::testing
