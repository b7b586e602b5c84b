// The station's windows as the shooter sees them, against the virtual target: the connection
// shown in the main window, practice opened from the dialog, shots the target fires drawn on
// the face and written on the scoreboard, removal, a late shot, the window's keys, the light
// and the diagnostics reaching the target, and a start without any target.

#include "ui/target_station_fixture.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "ui/diagnostic_window.h"
#include "ui/practise_settings_dialog.h"
#include "ui/settings_window.h"

namespace halvik::testing {
namespace {

using namespace std::chrono_literals;

QString text_of(ShootingWindow& window, Element element) {
    if (auto* label = qobject_cast<QLabel*>(window.element(element))) return label->text();
    if (auto* button = qobject_cast<QPushButton*>(window.element(element))) return button->text();
    return {};
}

bool shown(ShootingWindow& window, Element element) {
    QWidget* widget = window.element(element);
    return widget != nullptr && widget->isVisible();
}

// A scoreboard cell as placed in the window's grid.
struct PlacedCell {
    QString text;
    int row = -1;
    int column = -1;
    bool bold = false;
};

std::vector<PlacedCell> scoreboard(ShootingWindow& window) {
    std::vector<PlacedCell> cells;
    for (QLabel* cell : window.cells()) {
        auto* grid = qobject_cast<QGridLayout*>(cell->parentWidget()->layout());
        PlacedCell placed{cell->text(), -1, -1, cell->font().bold()};
        if (grid != nullptr) {
            int row_span = 0, column_span = 0;
            grid->getItemPosition(grid->indexOf(cell), &placed.row, &placed.column, &row_span,
                                  &column_span);
        }
        cells.push_back(placed);
    }
    return cells;
}

// The score cells (columns 1 to 10), in board order; "X" is an inner ten.
std::vector<double> score_values(const std::vector<PlacedCell>& cells) {
    std::vector<const PlacedCell*> scores;
    for (const auto& c : cells) {
        if (c.column >= 1 && c.column <= 10) scores.push_back(&c);
    }
    std::sort(scores.begin(), scores.end(), [](auto* a, auto* b) {
        return a->row != b->row ? a->row < b->row : a->column < b->column;
    });
    std::vector<double> values;
    for (auto* c : scores) values.push_back(c->text == "X" ? 10.0 : c->text.toDouble());
    return values;
}

const PlacedCell* cell_at(const std::vector<PlacedCell>& cells, int row, int column) {
    for (const auto& c : cells) {
        if (c.row == row && c.column == column) return &c;
    }
    return nullptr;
}

// Where a position in millimetres lands in the displayed face: the raster's pixel (centre at
// 850, 850, `scale` pixels per mm, y up), cut to the zoomed square around the centre and scaled
// to the label's picture.
QPoint displayed_at(ShootingWindow& window, double x, double y) {
    const Session& session = window.logic().session();
    const double width = session.target_image.cols;
    const double zoom = window.logic().zoom;
    const double lo = std::round(width / 2 - width / (2 * zoom));
    const double hi = std::round(width / 2 + width / (2 * zoom));
    const double f = window.face_label()->pixmap().width() / (hi - lo);
    return {static_cast<int>(std::lround((850 + x * session.scale - lo) * f)),
            static_cast<int>(std::lround((850 - y * session.scale - lo) * f))};
}

QImage face_picture(ShootingWindow& window) {
    return window.face_label()->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

enum class Mark { NONE, RED, GREEN };

// The colour of the mark the displayed face shows at the position: red for the newest shot,
// green for older ones.
Mark mark_at(ShootingWindow& window, double x, double y) {
    const QColor c = face_picture(window).pixelColor(displayed_at(window, x, y));
    if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return Mark::RED;
    if (c.green() > 200 && c.red() < 60 && c.blue() < 60) return Mark::GREEN;
    return Mark::NONE;
}

class ShootingOnTarget : public StationOnTarget {};

TEST_F(ShootingOnTarget, the_main_window_shows_the_target_it_found) {
    start_station();
    QtMainWindowView& main = *windows.main_window();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.info_label()->text(), "Connected");
    EXPECT_TRUE(main.info_label()->styleSheet().contains("green"));
    EXPECT_EQ(main.target_label()->text(), "Halvik Pica");  // the firmware family of version 20
    EXPECT_EQ(station->mainwindow().target.fw_version, 20);
    EXPECT_TRUE(target->count("g") >= 1 && target->count("c") >= 1);
}

TEST_F(ShootingOnTarget, practice_from_the_dialog_and_a_fired_shot_everywhere_it_shows) {
    start_station();
    QtMainWindowView& main = *windows.main_window();
    button_with_text(main, "PRACTISE")->click();
    auto* dialog = visible_top_level<Practise_settings>();
    ASSERT_NE(dialog, nullptr);
    const auto lines = dialog->list()->findItems("AIRPISTOL", Qt::MatchExactly);
    ASSERT_EQ(lines.size(), 1);
    dialog->list()->setCurrentItem(lines[0]);
    dialog->name_field()->clear();
    QTest::keyClicks(dialog->name_field(), "Eva Marksman");
    dialog->start_button()->click();

    ShootingWindow* window = shooting_window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(window->windowTitle(), "Match - AIRPISTOL");
    EXPECT_EQ(window->logic().discipline, "airpistol");
    EXPECT_EQ(text_of(*window, Element::ShooterName), "Eva Marksman");
    EXPECT_EQ(window->status_label()->text(), "Ready");
    EXPECT_TRUE(target->wait_for("x", 1, 2.0));
    EXPECT_EQ(mark_at(*window, 2.0, 1.0), Mark::NONE);

    ASSERT_TRUE(fire(2.0, 1.0));
    const QString latest = text_of(*window, Element::LatestScore);
    EXPECT_FALSE(latest.isEmpty());
    EXPECT_TRUE(shown(*window, Element::LatestScore));
    auto cells = scoreboard(*window);
    ASSERT_EQ(cells.size(), 2U);
    ASSERT_NE(cell_at(cells, 0, 1), nullptr);
    EXPECT_EQ(cell_at(cells, 0, 1)->text, latest);
    ASSERT_NE(cell_at(cells, 0, 0), nullptr);
    EXPECT_EQ(cell_at(cells, 0, 0)->text, "1:");
    EXPECT_EQ(text_of(*window, Element::ShotCounter), "1");
    EXPECT_NEAR(text_of(*window, Element::Total).toDouble(), score_values(cells)[0], 1e-9);
    EXPECT_EQ(mark_at(*window, 2.0, 1.0), Mark::RED);

    // The second shot is the red one; the first turns green.
    ASSERT_TRUE(fire(-8.0, -6.0));
    EXPECT_EQ(mark_at(*window, -8.0, -6.0), Mark::RED);
    EXPECT_EQ(mark_at(*window, 2.0, 1.0), Mark::GREEN);
    cells = scoreboard(*window);
    ASSERT_NE(cell_at(cells, 0, 2), nullptr);
    const auto values = score_values(cells);
    ASSERT_EQ(values.size(), 2U);
    EXPECT_LT(values[1], values[0]);  // farther from the centre
    EXPECT_NEAR(text_of(*window, Element::Total).toDouble(), values[0] + values[1], 0.05);
    EXPECT_EQ(text_of(*window, Element::ShotCounter), "2");
}

TEST_F(ShootingOnTarget, strings_of_ten_removal_of_a_shot_and_a_late_shot) {
    start_station();
    QTest::keyClick(windows.main_window(), 'r');
    ShootingWindow* window = shooting_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->logic().discipline, "airrifle");

    for (int i = 0; i < 10; ++i) ASSERT_TRUE(fire(-4.0 + 0.8 * i, -6.0)) << "shot " << i + 1;
    auto cells = scoreboard(*window);
    const PlacedCell* sum = cell_at(cells, 0, 11);
    ASSERT_NE(sum, nullptr);
    EXPECT_TRUE(sum->bold);
    const auto first_string = score_values(cells);
    ASSERT_EQ(first_string.size(), 10U);
    double first_sum = 0;
    for (double v : first_string) first_sum += v;
    EXPECT_NEAR(sum->text.toDouble(), first_sum, 0.051);

    // The 11th shot opens the second string: its cell in row 1, column 1, and "2:".
    ASSERT_TRUE(fire(-5.0, 0.0));
    cells = scoreboard(*window);
    ASSERT_NE(cell_at(cells, 1, 1), nullptr);
    EXPECT_EQ(cell_at(cells, 1, 1)->text, text_of(*window, Element::LatestScore));
    ASSERT_NE(cell_at(cells, 1, 0), nullptr);
    EXPECT_EQ(cell_at(cells, 1, 0)->text, "2:");
    ASSERT_TRUE(fire(5.0, 0.0));
    ASSERT_TRUE(fire(0.0, 5.0));
    EXPECT_EQ(mark_at(*window, 0.0, 5.0), Mark::RED);
    EXPECT_EQ(mark_at(*window, 5.0, 0.0), Mark::GREEN);
    EXPECT_EQ(mark_at(*window, -5.0, 0.0), Mark::GREEN);
    auto before = score_values(scoreboard(*window));
    ASSERT_EQ(before.size(), 13U);

    // "X" and shot 4: twelve score cells, two string labels, one string sum; the face keeps
    // the two newest shots.
    prompter.texts = {std::string("4")};
    QTest::keyClick(window, 'X');
    EXPECT_EQ(prompter.asked.back(), "Remove shot|Which shot to remove \n Enter to remove latest");
    cells = scoreboard(*window);
    ASSERT_EQ(cells.size(), 15U);
    before.erase(before.begin() + 3);
    EXPECT_EQ(score_values(cells), before);
    EXPECT_EQ(cell_at(cells, 0, 0)->text, "1:");
    EXPECT_EQ(cell_at(cells, 1, 0)->text, "2:");
    double second_sum = 0;
    for (int i = 0; i < 10; ++i) second_sum += before[static_cast<std::size_t>(i)];
    ASSERT_NE(cell_at(cells, 0, 11), nullptr);
    EXPECT_NEAR(cell_at(cells, 0, 11)->text.toDouble(), second_sum, 0.051);
    EXPECT_EQ(cell_at(cells, 1, 3), nullptr);
    EXPECT_EQ(mark_at(*window, 0.0, 5.0), Mark::RED);
    EXPECT_EQ(mark_at(*window, 5.0, 0.0), Mark::GREEN);
    EXPECT_EQ(mark_at(*window, -5.0, 0.0), Mark::NONE);
    EXPECT_TRUE(shown(*window, Element::ShotsRemovedSign));
    EXPECT_EQ(text_of(*window, Element::ShotsRemovedSign), "SHOTS MANUALLY REMOVED");

    // A late shot is a miss: 0.0 as the latest score, a cell of its own, nothing drawn.
    const QImage face = face_picture(*window);
    Session& session = window->logic().session();
    target->late_shot();
    ASSERT_TRUE(eventually([&] { return session.all_shots.size() == 13; }, 5s, run_events));
    EXPECT_EQ(text_of(*window, Element::LatestScore), "0.0");
    EXPECT_TRUE(shown(*window, Element::LateShotSign));
    EXPECT_EQ(text_of(*window, Element::LateShotSign), "Late shot !");
    cells = scoreboard(*window);
    ASSERT_NE(cell_at(cells, 1, 3), nullptr);
    EXPECT_EQ(cell_at(cells, 1, 3)->text, window->logic().decimals ? "0.0" : "0");
    EXPECT_EQ(face_picture(*window), face);
    double total = 0;
    for (double v : score_values(cells)) total += v;
    EXPECT_NEAR(text_of(*window, Element::Total).toDouble(), total, 0.051);
}

TEST_F(ShootingOnTarget, integer_scoring_shows_inner_tens_as_x_and_a_miss_as_a_zero_cell) {
    start_station();
    station->mainwindow().settings.airpistol_decimals = false;
    QTest::keyClick(windows.main_window(), 'p');
    ShootingWindow* window = shooting_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->logic().discipline, "airpistol");
    EXPECT_FALSE(window->logic().decimals);

    ASSERT_TRUE(fire(0.3, -0.2));  // well inside the inner ten
    EXPECT_EQ(text_of(*window, Element::LatestScore), "X");
    auto cells = scoreboard(*window);
    ASSERT_NE(cell_at(cells, 0, 1), nullptr);
    EXPECT_EQ(cell_at(cells, 0, 1)->text, "X");
    EXPECT_EQ(text_of(*window, Element::Total), "10");
    EXPECT_EQ(text_of(*window, Element::InnerTens), "1-X");

    target->late_shot();
    Session& session = window->logic().session();
    ASSERT_TRUE(eventually([&] { return session.all_shots.size() == 2; }, 5s, run_events));
    EXPECT_EQ(text_of(*window, Element::LatestScore), "0.0");
    cells = scoreboard(*window);
    ASSERT_NE(cell_at(cells, 0, 2), nullptr);
    EXPECT_EQ(cell_at(cells, 0, 2)->text, "0");
    EXPECT_EQ(text_of(*window, Element::Total), "10");
    EXPECT_EQ(text_of(*window, Element::InnerTens), "1-X");
}

TEST_F(ShootingOnTarget, keys_of_the_shooting_window) {
    start_station();
    QTest::keyClick(windows.main_window(), 'r');
    ShootingWindow* window = shooting_window();
    ASSERT_NE(window, nullptr);
    const QImage clean = face_picture(*window);
    ASSERT_TRUE(fire(1.0, 1.0));
    ASSERT_EQ(mark_at(*window, 1.0, 1.0), Mark::RED);
    Session& session = window->logic().session();

    // "r" outside debug mode: a message and nothing to the target. The light key after it
    // shows when the target has had time to receive anything "r" might have sent.
    target->clear_received();
    QTest::keyClick(window, 'r');
    EXPECT_EQ(window->status_label()->text(), "Random shot only works in debug mode");
    QTest::keyClick(window, 'l');
    ASSERT_TRUE(eventually([&] { return !target->received().empty(); }, 3s, run_events));
    EXPECT_EQ(target->count("r"), 0);
    EXPECT_EQ(session.all_shots.size(), 1U);

    // "a" toggles clearing the face on a new string.
    const bool clear_on_new_string = station->mainwindow().settings.clear_on_new_string;
    QTest::keyClick(window, 'a');
    EXPECT_EQ(station->mainwindow().settings.clear_on_new_string, !clear_on_new_string);
    EXPECT_EQ(window->status_label()->text(), clear_on_new_string
                                                  ? "Clear target on new string set to False"
                                                  : "Clear target on new string set to True");

    // "b" clears the face and keeps the scores.
    QTest::keyClick(window, 'b');
    EXPECT_EQ(face_picture(*window), clean);
    EXPECT_EQ(window->cells().size(), 2U);
    EXPECT_EQ(session.all_shots.size(), 1U);

    // "D": debug mode on, and a new practice window in debug mode, where "r" asks the
    // target for a random shot.
    QTest::keyClick(window, 'D');
    EXPECT_TRUE(station->mainwindow().settings.debug);
    ASSERT_TRUE(eventually([&] { return shooting_window() != window; }, 2s, run_events));
    window = shooting_window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(station->mainwindow().status, AppStatus::PRACTISE);
    EXPECT_TRUE(window->cells().empty());
    EXPECT_TRUE(shown(*window, Element::DebugModeSign));
    EXPECT_EQ(text_of(*window, Element::DebugModeSign), "DEBUG MODE");
    EXPECT_TRUE(shown(*window, Element::Feed));
    EXPECT_FALSE(shown(*window, Element::ShotCounter));
    QTest::keyClick(window, 'r');
    EXPECT_TRUE(target->wait_for("r", 1, 2.0));

    QTest::keyClick(window, 'D');
    EXPECT_FALSE(station->mainwindow().settings.debug);
    ASSERT_TRUE(eventually([&] { return shooting_window() != window; }, 2s, run_events));
    window = shooting_window();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(shown(*window, Element::DebugModeSign));
    EXPECT_TRUE(shown(*window, Element::ShotCounter));
}

TEST_F(ShootingOnTarget, settings_window_light_reaches_the_target_and_a_bad_lane_keeps_it_open) {
    start_station();
    Settings_data& settings = station->mainwindow().settings;
    settings.brightness = 250;
    button_with_text(*windows.main_window(), "SETTINGS")->click();
    auto* window = visible_top_level<Settings>();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(windows.main_window()->isVisible());
    target->clear_received();

    window->button("LIGHT +")->click();
    EXPECT_EQ(window->light_display()->text(), "100");
    window->button("LIGHT +")->click();  // at 255: nothing
    EXPECT_EQ(settings.brightness, 255);
    window->button("LIGHT -")->click();
    EXPECT_TRUE(target->wait_for("b 245", 1, 2.0));
    EXPECT_EQ(target->received(), (std::vector<std::string>{"b 255", "b 245"}));

    settings.brightness = 130;
    window->button("LIGHT -")->click();
    EXPECT_EQ(window->light_display()->text(), "47");
    EXPECT_TRUE(target->wait_for("b 120", 1, 2.0));
    EXPECT_EQ(target->with([](sim::FirmwareModel& m) { return m.light; }), 120);
    window->button("LIGHT -")->click();
    EXPECT_EQ(window->light_display()->text(), "43");
    EXPECT_TRUE(target->wait_for("b 110", 1, 2.0));

    // Letters in the lane field: the window stays, the main window stays hidden, nothing is
    // saved; a number then closes it.
    window->field(Settings::LANE)->clear();
    QTest::keyClicks(window->field(Settings::LANE), "abc");
    window->button("CLOSE")->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(windows.main_window()->isVisible());
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_NE(prompter.shown.back().find("LANE #:"), std::string::npos) << prompter.shown.back();
    EXPECT_EQ(Settings_data(settings.data_dir()).brightness, 120);  // as it was

    window->field(Settings::LANE)->clear();
    QTest::keyClicks(window->field(Settings::LANE), "3");
    window->button("CLOSE")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(windows.main_window()->isVisible());
    const Settings_data saved(settings.data_dir());
    EXPECT_EQ(saved.brightness, 110);
    EXPECT_EQ(saved.lane, 3);
}

TEST_F(ShootingOnTarget, diagnostics_show_the_target_and_calibrate_its_temperature) {
    target->with([](sim::FirmwareModel& m) {
        m.temp_reading = 200;
        m.mic_status = {1, 0, 0, 1};
        m.diagnostic_period_s = 0.05;  // records come faster than the shortened refresh pause
        return 0;
    });
    start_station();
    ASSERT_EQ(station->mainwindow().target.calibration().cal_temp, 175);
    button_with_text(*windows.main_window(), "SETTINGS")->click();
    auto* settings = visible_top_level<Settings>();
    ASSERT_NE(settings, nullptr);
    settings->button("DIAGNOSE")->click();
    auto* window = visible_top_level<Diagnostic_window>();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(settings->isVisible());
    EXPECT_EQ(station->mainwindow().status, AppStatus::DIAGNOSE);
    EXPECT_TRUE(target->wait_for("d", 1, 2.0));

    // 22 + (200 - 175) x 23 / 97
    ASSERT_TRUE(eventually(
        [&] { return window->temperature_label()->text() == "Temperature:27.93"; }, 5s, run_events))
        << window->temperature_label()->text().toStdString();
    EXPECT_EQ(window->mic_label(1)->text(), "MIC 1 ON");
    EXPECT_TRUE(window->mic_label(1)->styleSheet().contains("green"));
    EXPECT_EQ(window->mic_label(2)->text(), "MIC 2 OFF");
    EXPECT_TRUE(window->mic_label(2)->styleSheet().contains("red"));
    EXPECT_EQ(window->mic_label(4)->text(), "MIC 4 ON");

    // Reading 200 at a true 25 C: 3 / (23 / 97) = 12.65 counts, 13, so cal_temp 187.
    prompter.reals = {25.0};
    button_with_text(*window, "CALIBRATE TEMP")->click();
    EXPECT_EQ(prompter.asked.back(), "Temperature|Target true temperature");
    EXPECT_EQ(station->mainwindow().target.calibration().cal_temp, 187);
    EXPECT_TRUE(console.contains("new cal_temp:187"));
    EXPECT_EQ(window->temperature_label()->text(), "Temperature:25.08");
    ASSERT_TRUE(eventually(
        [&] { return target->with([](sim::FirmwareModel& m) { return m.uploads_received; }) > 0; },
        5s, run_events));
    EXPECT_EQ(target->with([](sim::FirmwareModel& m) { return m.stored_calibration().cal_temp; }),
              187);

    window->close();
    EXPECT_EQ(prompter.shown.back(),
              "RESET|Please wait 8 seconds for target to reset. Target lights will blink \n Works "
              "only on FW never than 17022018");
    EXPECT_TRUE(target->wait_for("f", 1, 2.0));
    EXPECT_EQ(station->mainwindow().status, AppStatus::MAIN);
    EXPECT_TRUE(settings->isVisible());
}

// Title, place and size of every window the shooter reaches, opened the way the shooter
// opens them.
struct Placed {
    QWidget* window;
    const char* title;
    QRect geometry;
    bool on_top;
};

void expect_placed(const Placed& p) {
    ASSERT_NE(p.window, nullptr) << p.title;
    EXPECT_TRUE(p.window->isVisible()) << p.title;
    EXPECT_EQ(p.window->windowTitle(), p.title);
    EXPECT_EQ(p.window->geometry(), p.geometry) << p.title;
    EXPECT_EQ(p.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), p.on_top) << p.title;
}

TEST_F(ShootingOnTarget, every_window_has_its_title_place_and_size) {
    start_station();
    QtMainWindowView& main = *windows.main_window();

    button_with_text(main, "PRACTISE")->click();
    auto* dialog = visible_top_level<Practise_settings>();
    expect_placed({dialog, "Practise settings", QRect(10, 1, 1000, 680), true});
    EXPECT_EQ(dialog->start_button()->text(), "START");
    EXPECT_EQ(dialog->start_button()->font().pointSize(), 30);
    EXPECT_TRUE(dialog->start_button()->styleSheet().contains("red"));
    EXPECT_EQ(dialog->list()->font().pointSize(), 16);
    dialog->start_button()->click();
    auto* shooting = shooting_window();
    // 1800 x 900 at the top left, made smaller on a smaller screen (the offscreen one is).
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_NE(shooting, nullptr);
    expect_placed({shooting, "Match - AIRPISTOL",
                   QRect(shooting->geometry().topLeft(),
                         QSize(std::min(1800, screen.width()), std::min(900, screen.height()))),
                   false});
    EXPECT_EQ(shooting->frameGeometry().topLeft(), QPoint(0, 0));
    EXPECT_TRUE(shooting->status_label()->styleSheet().contains("green"));
    EXPECT_TRUE(shooting->element(Element::ResetButton)->styleSheet().contains("red"));
    EXPECT_EQ(text_of(*shooting, Element::QuitButton), "QUIT");
    EXPECT_EQ(text_of(*shooting, Element::ResetButton), "RESET");
    EXPECT_EQ(text_of(*shooting, Element::ReportButton), "SAVE \nPDF");
    EXPECT_EQ(text_of(*shooting, Element::SightersButton), "SIGHTERS\nON");
    button_with_text(*shooting, "QUIT")->click();
    EXPECT_TRUE(main.isVisible());

    button_with_text(main, "SETTINGS")->click();
    auto* settings = visible_top_level<Settings>();
    expect_placed({settings, "Settings", QRect(50, 50, 1000, 700), true});
    settings->button("DIAGNOSE")->click();
    auto* diagnostics = visible_top_level<Diagnostic_window>();
    expect_placed({diagnostics, "Diagnostics", QRect(50, 50, 900, 600), false});
    for (int mic = 1; mic <= 4; ++mic) {
        EXPECT_EQ(diagnostics->mic_label(mic)->text(), QString("MIC %1 OFF").arg(mic));
        EXPECT_TRUE(diagnostics->mic_label(mic)->styleSheet().contains("red")) << mic;
    }
    EXPECT_EQ(diagnostics->temperature_label()->text(), "temperature:");
    EXPECT_NE(button_with_text(*diagnostics, "CALIBRATE TEMP"), nullptr);
}

// Counts the beats of a 50 ms timer and the longest time between two: how long the event
// loop was held at most.
class Heartbeat {
  public:
    Heartbeat() {
        since_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_gap_ms = std::max(longest_gap_ms, since_.restart());
            ++beats;
        });
        timer_.start(50);
    }
    qint64 longest_gap_ms = 0;
    int beats = 0;

  private:
    QElapsedTimer since_;
    QTimer timer_;
};

// No last port: the station searches the listed ports only, with its own clock's pauses.
class StationWithoutTarget : public StationOnTarget {
  protected:
    StationWithoutTarget() {
        std::filesystem::remove_all(dir.data_dir());
        station_clock = &qt_clock;
    }
    QtClock qt_clock;

    // The search and then the poll, which keeps looking for a target, never hold the window:
    // "No Target" on red within a few seconds, timer events all along, the settings window
    // opens and closes, and no match opens without a port.
    QString expect_usable_without_target() {
        Heartbeat heartbeat;
        start_station();
        QtMainWindowView& main = *windows.main_window();
        EXPECT_EQ(main.info_label()->text(), "No Target");
        EXPECT_TRUE(main.info_label()->styleSheet().contains("red"));
        EXPECT_TRUE(main.isVisible());
        QElapsedTimer watched;
        watched.start();
        eventually([&] { return watched.elapsed() > 1500; }, 3s, run_events);
        EXPECT_GT(heartbeat.beats, 20);
        EXPECT_LT(heartbeat.longest_gap_ms, 500);

        button_with_text(main, "SETTINGS")->click();
        auto* settings = visible_top_level<Settings>();
        if (settings == nullptr) {
            ADD_FAILURE() << "no settings window";
            return {};
        }
        EXPECT_FALSE(main.isVisible());
        settings->button("CLOSE")->click();
        EXPECT_TRUE(main.isVisible());
        EXPECT_EQ(main.info_label()->text(), "No Target");
        const QString before_match = main.bottom_label()->text();
        station->open_match();
        EXPECT_EQ(shooting_window(), nullptr);
        EXPECT_TRUE(main.isVisible());
        // The shooter is told why nothing opened.
        EXPECT_TRUE(main.bottom_label()->text().startsWith("No target: the match cannot start"));
        return before_match;
    }
};

TEST_F(StationWithoutTarget, no_serial_port_at_all) {
    expect_usable_without_target();
}

TEST_F(StationWithoutTarget, a_port_that_never_answers) {
    target->with([](sim::FirmwareModel& m) { return m.failures.silent = true; });
    listed_ports = {target->path()};
    station_clock = &clock;  // the probe's pauses a tenth as long
    EXPECT_EQ(expect_usable_without_target(),
              QString::fromStdString("Checking port " + target->path()));
    EXPECT_GE(target->count("q"), 1);
}

}  // namespace
}  // namespace halvik::testing
