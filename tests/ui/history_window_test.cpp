// The HISTORY window on a history file of two shooters: the sessions by discipline, the
// chart, the personal bests, a session replayed shot by shot, and a file it cannot read. With
// HALVIK_SCREENSHOT_DIR set the window is also saved there as history-window.png.

#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <fstream>

#include "history/history_database.h"
#include "history/history_fixtures.h"
#include "ui/history_window.h"
#include "ui/qt_app.h"
#include "ui/session_replay_view.h"

namespace halvik::testing {
namespace {

// Fills a history file with eleven sessions: ten of Ada Lind's and one of Bo Ek's. The database
// object is local to the constructor, so it is gone before a test opens a window on the file. dir_
// must stay declared before file_, whose initialiser reads its path.
class HistoryWindowUi : public ::testing::Test {
  protected:
    HistoryWindowUi() {
        ensure_qapplication();
        HistoryDatabase db(file_);
        // Eight rifle sessions over three weeks, with a little progress; two pistol ones.
        for (int i = 0; i < 8; ++i) {
            HistorySession s = made_up_session(i, 60, "Ada Lind", "airrifle");
            s.start_time = 1798000000.0 + i * 2.5 * 86400;
            // The total climbs by 1.7 a session but drops by 2.1 or 4.2 in two of every three, so
            // the best is not the last: session 6 gets 598.4 + 10.2 = 608.6, session 7 only 608.2.
            s.total = 598.4 + i * 1.7 - (i % 3) * 2.1;
            // Odd sessions get 0.2 on top, so the smallest radius is also session 6's: 3.1 - 0.9 =
            // 2.20, against 2.25 for session 7.
            s.mean_radius = 3.1 - i * 0.15 + (i % 2) * 0.2;
            db.write(s);
        }
        for (int i = 8; i < 10; ++i) {
            db.write(made_up_session(i, 10, "Ada Lind", "airpistol"));
        }
        db.write(made_up_session(20, 5, "Bo Ek", "airrifle"));
    }
    QTemporaryDir dir_;
    std::filesystem::path file_ = std::filesystem::path(dir_.path().toStdString()) / "h.sqlite";
};

TEST_F(HistoryWindowUi, a_shooters_sessions_by_discipline_with_chart_and_bests) {
    HistoryWindow w(file_, "Ada Lind");
    w.show();
    EXPECT_EQ(w.windowTitle(), "History");
    EXPECT_EQ(w.shooter_box()->count(), 2);
    EXPECT_EQ(w.shooter_box()->currentText(), "Ada Lind");
    ASSERT_EQ(w.discipline_box()->count(), 3);  // all, and the shooter's two
    // Eight rifle and two pistol sessions; Bo Ek's is left out although it lies in the same file.
    EXPECT_EQ(w.sessions_table()->rowCount(), 10);

    // The entry is found by the discipline key stored with it, not by the text the user sees.
    w.discipline_box()->setCurrentIndex(w.discipline_box()->findData("airrifle"));
    ASSERT_EQ(w.sessions_table()->rowCount(), 8);
    EXPECT_EQ(w.sessions_table()->item(0, 2)->text(), "60");
    EXPECT_EQ(w.sessions_table()->item(7, 3)->text(), "608.2");  // 598.4 + 7 * 1.7 - 2.1
    auto* chart = qobject_cast<QChartView*>(w.chart());
    ASSERT_NE(chart, nullptr);
    const auto series = chart->chart()->series();
    ASSERT_EQ(series.size(), 2);
    EXPECT_EQ(qobject_cast<QLineSeries*>(series[0])->count(), 8);  // totals
    EXPECT_EQ(qobject_cast<QLineSeries*>(series[1])->count(), 8);  // mean radius
    // The bests are searched over all the listed sessions: both figures come from session 6, the
    // last but one.
    EXPECT_TRUE(w.bests_label()->text().contains("AIRRIFLE, 60 shots: 608.6 (6 inner tens)"))
        << w.bests_label()->text().toStdString();
    EXPECT_TRUE(w.bests_label()->text().contains("smallest mean radius 2.20 mm"))
        << w.bests_label()->text().toStdString();

    // The discipline box stands on airrifle after the change of shooter too, and Bo Ek has one
    // such session.
    w.shooter_box()->setCurrentText("Bo Ek");
    EXPECT_EQ(w.sessions_table()->rowCount(), 1);
    EXPECT_EQ(w.discipline_box()->currentData().toString(), "airrifle");

    if (const char* dir = std::getenv("HALVIK_SCREENSHOT_DIR")) {
        // The checks above left the window on Bo Ek, so the picture goes back to the fuller rifle
        // list; the wait lets pending paint and layout events run before the grab.
        w.shooter_box()->setCurrentText("Ada Lind");
        w.discipline_box()->setCurrentIndex(w.discipline_box()->findData("airrifle"));
        QTest::qWait(200);
        w.grab().save(QString(dir) + "/history-window.png", "PNG");
    }
}

TEST_F(HistoryWindowUi, a_session_opens_in_replay_and_steps_through_its_shots) {
    HistoryWindow w(file_, "Ada Lind");
    w.discipline_box()->setCurrentIndex(w.discipline_box()->findData("airpistol"));
    ASSERT_EQ(w.sessions_table()->rowCount(), 2);
    auto* replay = qobject_cast<SessionReplayView*>(w.replay_row(1));
    ASSERT_NE(replay, nullptr);
    // The test does not show w, and a child widget counts as visible only when its window is, so
    // the replay has to be a window of its own.
    EXPECT_TRUE(replay->isVisible());
    EXPECT_EQ(replay->steps(), 10u);
    EXPECT_EQ(replay->step(), 10u);  // opened on the last shot
    EXPECT_EQ(replay->shot_label()->text(), "Shot 10 of 10: 10.0 (inner ten)");
    // Kept as an image because the label gets a new pixmap with each step; it is compared below
    // with the first step and with the return to the last.
    const QImage last = replay->face()->pixmap().toImage();

    QTest::keyClick(replay, Qt::Key_Left);
    EXPECT_EQ(replay->shot_label()->text(), "Shot 9 of 10: 10.9");
    QTest::keyClick(replay, Qt::Key_Home);
    EXPECT_EQ(replay->step(), 1u);
    QTest::keyClick(replay, Qt::Key_Left);  // nothing before the first
    EXPECT_EQ(replay->step(), 1u);
    const QImage first = replay->face()->pixmap().toImage();
    EXPECT_NE(first, last);  // fewer holes on the face
    replay->findChild<QPushButton*>("forward_button")->click();
    EXPECT_EQ(replay->step(), 2u);
    QTest::keyClick(replay, Qt::Key_End);
    EXPECT_EQ(replay->step(), 10u);
    EXPECT_EQ(replay->face()->pixmap().toImage(), last);  // the same drawing for the same shots
}

TEST_F(HistoryWindowUi, a_file_it_cannot_read_is_told_in_the_window) {
    const auto bad = std::filesystem::path(dir_.path().toStdString()) / "bad.sqlite";
    // The stream is a temporary, closed at the end of this statement, so all 4096 bytes are on
    // disk before the window opens the file. They lack the header of an SQLite database.
    std::ofstream(bad, std::ios::binary) << std::string(4096, 'x');
    HistoryWindow w(bad, "Ada Lind");
    // w is never shown, so isVisible() would be false here; isVisibleTo asks whether the label
    // would appear if w were shown.
    EXPECT_TRUE(w.message_label()->isVisibleTo(&w));
    EXPECT_TRUE(w.message_label()->text().startsWith("The history cannot be read: "));
    EXPECT_EQ(w.sessions_table()->rowCount(), 0);

    // A file that does not exist counts as an empty history, not as one that cannot be read.
    HistoryWindow empty(std::filesystem::path(dir_.path().toStdString()) / "none.sqlite", "");
    EXPECT_EQ(empty.message_label()->text(), "No sessions in the history yet");
}

}  // namespace
}  // namespace halvik::testing
