// The hall screen against recorded station messages: each lane's tile shows its latest shot,
// the shots before it and the total, follows a new shot, and every text fits its label.

#include "ui/hall_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <fstream>

#include "range_control/command_queue.h"
#include "range_control/lane_table.h"
#include "range_control/range_engine.h"
#include "range_control/sqlite_store.h"
#include "support/console_capture.h"
#include "support/temp_data_dir.h"
#include "support/virtual_clock.h"
#include "ui/qt_app.h"
#include "ui/range_lanes_model.h"
#include "ui/range_officer_window.h"

namespace halvik::range {
namespace {

class ConfirmingLink : public StationLink {
  public:
    void send(const std::string&, int, const std::string&, Done done) override { done(""); }
    void announce() override {}
};

std::string message(int lane, const std::string& body) {
    return std::to_string(lane) + "\n" + body + "\nmessage end";
}
std::string shot(int lane, const std::string& score, int number) {
    return message(lane, "shot\n" + score + "\n" + std::to_string(number) + "\n0.5\n-0.5");
}

const std::vector<int> kLanes = {1, 2, 3, 4, 5, 6, 7};

class HallScreenTest : public ::testing::Test {
  protected:
    HallScreenTest() {
        halvik::testing::ensure_qapplication();
        std::ofstream list(list_file);
        list << "relay,lane,shooter,club,discipline,series,decimals,shots\n";
        for (int lane : kLanes) {
            const std::string name = lane == 2 ? "Maria-Magdalena Oksanen-Vainikainen"
                                               : "Shooter " + std::to_string(lane);
            list << "1," << lane << "," << name << ",Club,airrifle,M,ON,60\n";
        }
        list.close();
        window.open_event("Championship");
        EXPECT_TRUE(window.load_start_list_file(QString::fromStdString(list_file.string())));
        for (int lane : kLanes) receive(lane, message(lane, "call in"));
        window.init_relay(1);
        report("ip_match_wait_sighters");
        window.button("Start match")->click();
        report("ip_match");
    }
    void receive(int lane, const std::string& text) {
        engine.on_message(text, "10.0.0." + std::to_string(lane));
        window.refresh();
    }
    // Every lane answers each poll of the next few seconds with its state.
    void report(const std::string& state) {
        for (int round = 0; round < 6; ++round) {
            clock.advance(0.5);
            window.tick_and_refresh();
            for (int lane : kLanes) receive(lane, message(lane, "status\n" + state));
        }
    }
    const HallScreen::Tile& tile(int lane) { return window.hall_screen()->tiles().at(lane); }

    halvik::testing::ConsoleCapture console;
    halvik::testing::TempDataDir dir;
    std::filesystem::path list_file = dir.root() / "start.csv";
    halvik::testing::VirtualClock clock;
    SqliteStore store{":memory:"};
    ConfirmingLink link;
    RangeEngine engine{store, link, clock, 5450};
    RangeOfficerWindow window{engine, store, clock, 0};
};

// Every label shows its whole text in its own place: nothing cut, nothing over another, every
// tile on the board.
void expect_fits(const HallScreen& hall) {
    std::vector<QRect> frames;
    for (const auto& [lane, t] : hall.tiles()) {
        const QRect frame(t.frame->mapTo(&hall, QPoint(0, 0)), t.frame->size());
        EXPECT_TRUE(hall.rect().contains(frame)) << "lane " << lane;
        for (const QRect& other : frames) EXPECT_FALSE(frame.intersects(other)) << "lane " << lane;
        frames.push_back(frame);
        std::vector<QRect> labels;
        for (const QLabel* label : {t.lane, t.shooter, t.latest, t.earlier, t.total}) {
            const QRect box = label->contentsRect();
            const QFontMetrics metrics(label->font());
            EXPECT_LE(metrics.horizontalAdvance(label->text()), box.width())
                << "lane " << lane << ": " << label->text().toStdString();
            EXPECT_LE(metrics.height(), box.height()) << label->text().toStdString();
            const QRect placed(label->mapTo(t.frame, QPoint(0, 0)), label->size());
            EXPECT_TRUE(t.frame->rect().contains(placed)) << label->text().toStdString();
            for (const QRect& other : labels) {
                EXPECT_FALSE(placed.intersects(other)) << label->text().toStdString();
            }
            labels.push_back(placed);
        }
    }
}

TEST_F(HallScreenTest, shows_each_lanes_latest_shots_follows_a_new_one_and_fits_the_screen) {
    const std::vector<std::string> lane_one = {"10.4", "9.8", "10.1", "10.9", "8.7", "10.0", "9.9"};
    for (int i = 0; i < static_cast<int>(lane_one.size()); ++i) {
        receive(1, shot(1, lane_one[static_cast<std::size_t>(i)], i + 1));
    }
    receive(2, shot(2, "10.6", 1));

    window.button("Hall screen")->click();
    HallScreen* hall = window.hall_screen();
    ASSERT_NE(hall, nullptr);
    ASSERT_TRUE(hall->isVisible());
    EXPECT_TRUE(hall->isFullScreen());
    EXPECT_EQ(hall->screen(), HallScreen::choose_screen(window.screen()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hall));
    ASSERT_EQ(hall->tiles().size(), kLanes.size());

    EXPECT_EQ(tile(1).latest->text(), "9.9");
    EXPECT_EQ(tile(1).earlier->text(), "9.8  10.1  10.9  8.7  10.0");  // the five before it
    EXPECT_EQ(tile(1).total->text(), "Total 69.8  (7/60)");
    EXPECT_EQ(tile(2).shooter->text(), "Maria-Magdalena Oksanen-Vainikainen");
    EXPECT_EQ(tile(2).latest->text(), "10.6");
    EXPECT_EQ(tile(3).latest->text(), "-");
    EXPECT_EQ(tile(3).total->text(), "Total 0.0  (0/60)");
    // Large type: from the screen's height, the latest shot three times the rest.
    const int pixels = HallScreen::text_pixels(hall->size(), static_cast<int>(kLanes.size()));
    // A full HD monitor shows a relay of eight with text a fortieth of its height or more.
    EXPECT_GE(HallScreen::text_pixels({1920, 1080}, 8), 1080 / 40);
    EXPECT_EQ(tile(1).lane->font().pixelSize(), pixels);
    EXPECT_EQ(tile(1).latest->font().pixelSize(), 3 * pixels);
    expect_fits(*hall);

    // A new shot reaches the hall screen with the window's next refresh.
    receive(3, shot(3, "10.9", 1));
    EXPECT_EQ(tile(3).latest->text(), "10.9");
    EXPECT_EQ(tile(3).total->text(), "Total 10.9  (1/60)");
    EXPECT_EQ(tile(1).latest->text(), "9.9");

    // On a large monitor the type grows and still fits.
    hall->showNormal();
    hall->resize(1920, 1080);
    QTest::qWait(50);
    EXPECT_GT(tile(1).latest->font().pixelSize(), 3 * pixels);
    expect_fits(*hall);

    window.button("Hall screen")->click();
    EXPECT_FALSE(hall->isVisible());
}

// The relay as the user guide shows it: shots on every lane, one lane that did not follow a
// command, one lost; the officer's window marks both, the hall screen still shows their shots.
// With HALVIK_SCREENSHOT_DIR set both screens are saved there.
TEST_F(HallScreenTest, a_relay_with_a_lost_and_an_unfollowed_lane_on_both_screens) {
    for (int n = 1; n <= 12; ++n) {
        for (int lane : kLanes) {
            const int tenths = 88 + (lane * 5 + n * 7) % 21;
            receive(lane, shot(lane, QString::number(tenths / 10.0, 'f', 1).toStdString(), n));
        }
    }
    window.selected_lanes_choice()->setChecked(true);
    window.select_lanes({5});
    window.light_percent()->setValue(40);
    window.button("Light")->click();
    // Lane 5 leaves the light unanswered, lane 6 falls silent, the others answer every poll.
    for (double passed = 0; passed <= kLostAfter + kFollowMargin; passed += 5) {
        clock.advance(5);
        window.tick_and_refresh();
        for (int lane : kLanes) {
            if (lane != 6) receive(lane, message(lane, "status\nip_match"));
        }
    }
    const auto state = [&](int row) {
        return window.lanes_model().index(row, RangeLanesModel::STATE).data().toString();
    };
    for (int row : {0, 1, 2, 3, 6}) EXPECT_EQ(state(row), "ok") << row;
    EXPECT_TRUE(state(4).startsWith("did not follow \"light\"")) << state(4).toStdString();
    EXPECT_TRUE(state(5).startsWith("LOST for ")) << state(5).toStdString();
    ASSERT_EQ(window.results_board()->rowCount(), static_cast<int>(kLanes.size()));

    window.button("Hall screen")->click();
    HallScreen* hall = window.hall_screen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hall));
    // The lost lane's tile keeps its shots: its total is the results board's.
    const QTableWidget* board = window.results_board();
    const auto on_board = board->findItems(tile(6).shooter->text(), Qt::MatchExactly);
    ASSERT_EQ(on_board.size(), 1);
    EXPECT_EQ(tile(6).total->text(),
              "Total " + board->item(on_board[0]->row(), 3)->text() + "  (12/60)");
    expect_fits(*hall);

    if (const char* pictures = std::getenv("HALVIK_SCREENSHOT_DIR")) {
        window.resize(1280, 800);
        window.show();
        window.lanes_view()->clearSelection();
        QTest::qWait(200);
        window.grab().save(QString(pictures) + "/range-officer-window.png", "PNG");
        QTest::qWait(200);
        hall->grab().save(QString(pictures) + "/hall-screen.png", "PNG");
    }
}

}  // namespace
}  // namespace halvik::range
