// The officer's window against recorded station messages: the engine is fed the texts the
// stations send, its commands go to a recording link, and time is the test's clock.

#include "ui/range_officer_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <fstream>
#include <sstream>

#include "range_control/command_queue.h"
#include "range_control/lane_table.h"
#include "range_control/range_engine.h"
#include "range_control/sqlite_store.h"
#include "support/console_capture.h"
#include "support/temp_data_dir.h"
#include "support/virtual_clock.h"
#include "ui/qt_app.h"
#include "ui/range_lanes_model.h"
#include "ui/start_list_model.h"

namespace halvik::range {
namespace {

// Every message the engine sends, confirmed as sent at once.
class RecordingLink : public StationLink {
  public:
    void send(const std::string& address, int, const std::string& text, Done done) override {
        sent.push_back(address + " " + text);
        done("");
    }
    void announce() override {}
    // Hands over the log and leaves it empty, so a comparison covers just what was sent since the
    // previous take(). Tests also call it without using the result, to drop messages they do not
    // check.
    std::vector<std::string> take() { return std::exchange(sent, {}); }
    std::vector<std::string> sent;
};

// Messages as the stations put them on the wire.
std::string status(int lane, const std::string& state) {
    // One field per line, ended by the closing line: status(3, "main") gives
    // "3\nstatus\nmain\nmessage end".
    return std::to_string(lane) + "\nstatus\n" + state + "\nmessage end";
}
std::string call_in(int lane) {
    return std::to_string(lane) + "\ncall in\nmessage end";
}
// Score and position are passed as text, so the test fixes the exact digits the engine has to read
// and the lanes table has to show.
std::string shot(int lane, const std::string& score, int number, const std::string& x,
                 const std::string& y) {
    return std::to_string(lane) + "\nshot\n" + score + "\n" + std::to_string(number) + "\n" + x +
           "\n" + y + "\nmessage end";
}

// Both lanes shoot in relay 1 with decimals OFF, which is why the totals below count whole rings:
// 10.4 and 9.0 make 19, not 19.4.
const char* const kStartList =
    "relay,lane,shooter,club,discipline,series,decimals,shots\n"
    "1,3,Anna,Club,airrifle,M,OFF,10\n"
    "1,4,Per,Club,airrifle,M,OFF,10\n";

class RangeOfficerWindowTest : public ::testing::Test {
  protected:
    RangeOfficerWindowTest() {
        halvik::testing::ensure_qapplication();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the window loads it.
        std::ofstream(list_file) << kStartList;
        window.open_event("Club evening");
        EXPECT_TRUE(window.load_start_list_file(QString::fromStdString(list_file.string())));
        for (int lane : {3, 4}) receive(lane, call_in(lane));
    }
    // Feeds the engine directly, with an address made from the lane number, then refreshes the
    // window so that its tables and labels can be read at once.
    void receive(int lane, const std::string& text) {
        engine.on_message(text, "10.0.0." + std::to_string(lane));
        window.refresh();
    }
    // Advancing the clock does nothing by itself; the tick lets the engine act on the new time. No
    // real time passes.
    void wait(double seconds) {
        clock.advance(seconds);
        window.tick_and_refresh();
    }
    // Both lanes report the state after their reply delays.
    void both_report(const std::string& state) {
        // Takes 1.4 seconds of test time in all, which a running countdown includes.
        wait(1.3);
        receive(3, status(3, state));
        wait(0.1);
        receive(4, status(4, state));
        window.tick_and_refresh();
    }
    std::string lane_cell(int row, int column) {
        return window.lanes_model().index(row, column).data().toString().toStdString();
    }
    std::string countdown() { return window.countdown_label()->text().toStdString(); }
    // Gives an invalid QVariant for a lane without a marking colour, which the tests check with
    // isValid().
    QVariant lane_colour(int row) {
        return window.lanes_model().index(row, RangeLanesModel::STATE).data(Qt::BackgroundRole);
    }
    // A cell that was never filled has no item, and reads as empty text here.
    std::string board(int row, int column) {
        const auto* item = window.results_board()->item(row, column);
        return item != nullptr ? item->text().toStdString() : std::string();
    }

    halvik::testing::ConsoleCapture console;
    halvik::testing::TempDataDir dir;
    std::filesystem::path list_file = dir.root() / "start.csv";
    halvik::testing::VirtualClock clock;
    // An in-memory database: the tests start with an empty store and leave no file behind.
    SqliteStore store{":memory:"};
    RecordingLink link;
    RangeEngine engine{store, link, clock, 5450};
    RangeOfficerWindow window{engine, store, clock, 0};
};

TEST_F(RangeOfficerWindowTest, a_relay_runs_from_the_buttons_with_its_countdown_and_results) {
    ASSERT_EQ(window.lanes_model().rowCount(), 2);
    EXPECT_EQ(lane_cell(0, RangeLanesModel::LANE), "3");
    EXPECT_EQ(lane_cell(1, RangeLanesModel::STATION), "10.0.0.4:5450");
    EXPECT_EQ(lane_cell(0, RangeLanesModel::STATE), "ok");
    EXPECT_FALSE(lane_colour(0).isValid());
    // Drops what the setup sent, so that the comparison after init_relay() sees the two "init"
    // messages alone.
    link.take();

    EXPECT_FALSE(
        window.export_results(false, QString::fromStdString((dir.root() / "early.csv").string())));
    EXPECT_EQ(window.message_label()->text().toStdString(), "Init a relay first.");
    window.init_relay(1);
    EXPECT_EQ(link.take(), (std::vector<std::string>{
                               "10.0.0.3 3\ninit\nAnna\nClub\nairrifle\nM\nOFF\n10\nmessage end",
                               "10.0.0.4 4\ninit\nPer\nClub\nairrifle\nM\nOFF\n10\nmessage end"}));
    EXPECT_EQ(lane_cell(1, RangeLanesModel::SHOOTER), "Per");
    EXPECT_EQ(lane_cell(1, RangeLanesModel::SHOTS), "0 / 10");
    both_report("ip_match_wait_sighters");

    // Sighters timed at 5 minutes: the engine stops them itself; a halt holds the clock.
    window.sighting_minutes()->setValue(5);
    EXPECT_EQ(countdown(), "No timed phase running");
    window.button("Start sighters")->click();
    // Unlike "init", which carries the lane's own number, a command to the whole relay goes to
    // each address with lane 0.
    EXPECT_EQ(link.take(), (std::vector<std::string>{"10.0.0.3 0\nstart sighters\nmessage end",
                                                     "10.0.0.4 0\nstart sighters\nmessage end"}));
    EXPECT_EQ(countdown(), "Sighters end in 5:00");
    both_report("ip_match_sighters");
    link.take();
    // With the 1.4 seconds spent in both_report() this makes 60, so the countdown drops from 5:00
    // to 4:00.
    wait(58.6);
    EXPECT_EQ(countdown(), "Sighters end in 4:00");
    window.button("Halt")->click();
    // These 30 seconds fall within the halt and are not counted; the 30 after "Continue" are,
    // giving 3:30.
    wait(30);
    EXPECT_EQ(countdown(), "Sighters end in 4:00 (halted)");
    window.button("Continue")->click();
    wait(30);
    EXPECT_EQ(countdown(), "Sighters end in 3:30");
    link.take();
    // 3:30 is 210 seconds, so this goes just past the end of the phase.
    wait(210.1);
    // The log is searched rather than compared whole, as the same tick may send other messages
    // too.
    EXPECT_NE(
        std::find(link.sent.begin(), link.sent.end(), "10.0.0.3 0\nstop sighters\nmessage end"),
        link.sent.end());
    EXPECT_EQ(countdown(), "No timed phase running");

    window.button("Start match")->click();
    both_report("ip_match");
    receive(3, shot(3, "10.4", 1, "0.2", "0.3"));
    receive(3, shot(3, "9.0", 2, "0.0", "5.0"));
    receive(4, shot(4, "10.9", 1, "0.0", "0.1"));
    receive(4, shot(4, "10.1", 2, "-0.4", "0.0"));
    EXPECT_EQ(lane_cell(0, RangeLanesModel::SHOTS), "2 / 10");
    EXPECT_EQ(lane_cell(0, RangeLanesModel::TOTAL), "19");
    EXPECT_EQ(lane_cell(1, RangeLanesModel::LAST_SHOT), "10.1 -0.4 0.0");

    ASSERT_EQ(window.results_board()->rowCount(), 2);
    using Cells = std::vector<std::string>;
    // Ranked by total: lane 4 has 10 + 10 = 20 and comes before lane 3 with 10 + 9 = 19, although
    // the lanes table lists lane 3 first.
    EXPECT_EQ((Cells{board(0, 0), board(0, 1), board(0, 2), board(0, 3), board(0, 5)}),
              (Cells{"1", "4", "Per", "20", "2"}));
    EXPECT_EQ((Cells{board(1, 0), board(1, 2), board(1, 3)}), (Cells{"2", "Anna", "19"}));

    // The result lists, from the store: CSV by default, a PDF by its name.
    const auto csv = dir.root() / "relay.csv";
    ASSERT_TRUE(window.export_results(false, QString::fromStdString(csv.string())));
    std::ifstream in(csv);
    std::stringstream text;
    text << in.rdbuf();
    // The inner tens are taken from the lanes table, so the file must agree with the window
    // without the test fixing their number. Two shots fill just part of one string, so the last
    // column equals the total.
    EXPECT_EQ(text.str(),
              "place,relay,lane,shooter,club,discipline,series,shots,total,inner_tens,strings\n"
              "1,1,4,Per,Club,airrifle,M,2,20," +
                  lane_cell(1, RangeLanesModel::INNER) +
                  ",20\n"
                  "2,1,3,Anna,Club,airrifle,M,2,19," +
                  lane_cell(0, RangeLanesModel::INNER) + ",19\n");
    const auto pdf = dir.root() / "event.pdf";
    ASSERT_TRUE(window.export_results(true, QString::fromStdString(pdf.string())));
    std::ifstream pdf_in(pdf, std::ios::binary);
    // A PDF file begins with "%PDF", so four bytes are enough to tell the format.
    std::string magic(4, '\0');
    pdf_in.read(magic.data(), 4);
    EXPECT_EQ(magic, "%PDF");
}

TEST_F(RangeOfficerWindowTest,
       a_lane_that_did_not_follow_or_was_lost_is_marked_in_colour_and_words) {
    link.take();
    // Selected lanes without a selection: nothing goes out.
    window.selected_lanes_choice()->setChecked(true);
    window.button("Start sighters")->click();
    // An empty selection is refused with a message; it must not fall back to all lanes.
    EXPECT_TRUE(link.take().empty());
    EXPECT_EQ(window.message_label()->text().toStdString(),
              "Select the lanes in the lanes table first.");

    window.select_lanes({4});
    window.light_percent()->setValue(40);
    window.button("Light")->click();
    EXPECT_EQ(link.take(), (std::vector<std::string>{"10.0.0.4 4\nlight\n40\nmessage end"}));
    // Lane 3 answers the poll it is sent meanwhile; lane 4 never answers.
    wait(0.1);
    wait(1.4);
    receive(3, status(3, "main"));
    // Goes past the time allowed for following a command. Lane 3 has answered by then, so lane 4
    // alone is marked.
    wait(kFollowMargin + 0.1);
    EXPECT_EQ(window.lanes_model().rowCount(), 2);
    EXPECT_EQ(lane_cell(0, RangeLanesModel::STATE), "ok");
    EXPECT_FALSE(lane_colour(0).isValid());
    EXPECT_TRUE(lane_cell(1, RangeLanesModel::STATE).starts_with("did not follow \"light\""))
        << lane_cell(1, RangeLanesModel::STATE);
    EXPECT_EQ(lane_colour(1).value<QColor>(), RangeLanesModel::not_followed_colour());

    // Lane 3 falls silent, lane 4 keeps answering: lane 3 is lost, then restored.
    for (double passed = 0; passed <= kLostAfter; passed += 5) {
        // The loop's steps add up to more than kLostAfter, which lane 3 spends in silence, while
        // lane 4 is never silent for longer than 5 seconds.
        wait(5);
        receive(4, status(4, "main"));
    }
    EXPECT_TRUE(lane_cell(0, RangeLanesModel::STATE).starts_with("LOST for "))
        << lane_cell(0, RangeLanesModel::STATE);
    EXPECT_EQ(lane_colour(0).value<QColor>(), RangeLanesModel::lost_colour());
    // Heard again: no longer lost; the poll it missed meanwhile is still told.
    receive(3, status(3, "main"));
    EXPECT_EQ(lane_cell(0, RangeLanesModel::STATE), "did not follow \"status?\": no status reply");
    EXPECT_EQ(lane_colour(0).value<QColor>(), RangeLanesModel::not_followed_colour());
}

TEST_F(RangeOfficerWindowTest, the_start_list_editor_saves_csv_and_refuses_a_bad_row_by_number) {
    StartListModel& model = window.start_list_model();
    ASSERT_EQ(model.rowCount(), 2);
    // A comma and double quotes have a meaning of their own in CSV, so this name survives saving
    // and reading back only if it is quoted properly.
    model.setData(model.index(0, 2), "O'Brien, Anna \"Ann\"", Qt::EditRole);
    model.add_entry();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(2, 1).data().toString(), "5");  // the next lane of the same relay
    model.setData(model.index(2, 2), "Cai", Qt::EditRole);
    model.setData(model.index(2, 3), "Club", Qt::EditRole);
    const auto saved = dir.root() / "edited.csv";
    ASSERT_TRUE(window.save_start_list(QString::fromStdString(saved.string())))
        << window.message_label()->text().toStdString();
    const StartList back = read_start_list(saved.string());
    ASSERT_EQ(back.entries().size(), 3U);
    EXPECT_EQ(back.entries()[0].shooter, "O'Brien, Anna \"Ann\"");
    EXPECT_EQ(back.entries()[2].lane, 5);
    // Saving also hands the edited list to the engine, not just to the file.
    EXPECT_EQ(engine.start_list().entries(), back.entries());

    const auto before = [&] {
        std::ifstream in(saved);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    struct Case {
        int column;
        const char* value;
        const char* expected;
    };
    // The bad values are a lane already taken by row 2, a lane that is no number and an unknown
    // discipline. Messages count rows from 1, so model row 2 is "row 3".
    for (const Case& c : {Case{1, "4", "Start list row 3: "}, Case{1, "x", "Start list row 3: "},
                          Case{4, "bowling", "Start list row 3: "}}) {
        // The model keeps the bad value of the previous case, so both columns are made good first;
        // otherwise the lane "x" would still be there when "bowling" is tried.
        model.setData(model.index(2, 1), "5", Qt::EditRole);
        model.setData(model.index(2, 4), "airrifle", Qt::EditRole);
        model.setData(model.index(2, c.column), c.value, Qt::EditRole);
        EXPECT_FALSE(window.save_start_list(QString::fromStdString(saved.string()))) << c.value;
        EXPECT_TRUE(window.message_label()->text().startsWith(c.expected))
            << window.message_label()->text().toStdString();
        std::ifstream in(saved);
        std::stringstream text;
        text << in.rdbuf();
        // A refused save must leave the earlier file as it was, byte for byte.
        EXPECT_EQ(text.str(), before) << c.value;
    }
    // The engine, too, keeps the last list that was accepted.
    EXPECT_EQ(engine.start_list().entries(), back.entries());
}

}  // namespace
}  // namespace halvik::range
