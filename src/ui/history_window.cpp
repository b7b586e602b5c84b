/*
 * Lets the user pick a shooter and a discipline and shows the matching sessions as a table, a
 * chart and a list of bests. The data runs down a chain: load_shooters() fills the first box and
 * calls load_disciplines(), which reads that shooter's sessions into all_ and fills the second
 * box, and show_sessions() filters all_ into shown_ and redraws everything below. A change in a
 * box enters the chain at its own step. The file is opened anew for each read and no connection is
 * kept; changing the discipline reads nothing.
 */
#include "ui/history_window.h"

#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <set>

#include "core/console.h"
#include "history/history_csv.h"
#include "history/history_database.h"
#include "history/personal_bests.h"
#include "session/discipline_catalogue.h"
#include "ui/charts/history_chart.h"
#include "ui/session_replay_view.h"

namespace halvik {
namespace {

constexpr const char* kAllDisciplines = "";

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// The format must take exactly one double. A result longer than 31 characters is cut to fit the
// buffer.
QString number(const char* format, double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// A total of 612.4 reads "612.4" with decimals and "612" without.
QString total_text(double total, bool decimals) {
    return number(decimals ? "%.1f" : "%.0f", total);
}

}  // namespace

HistoryWindow::HistoryWindow(std::filesystem::path file, const std::string& shooter,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), file_(std::move(file)) {
    setWindowTitle("History");
    // The window frees itself on closing, so it must be created with new and not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1180, 720);

    auto* column = new QVBoxLayout(this);
    auto* choices = new QHBoxLayout;
    choices->addWidget(new QLabel("Shooter:", this));
    shooter_box_ = new QComboBox(this);
    shooter_box_->setObjectName("shooter_box");
    shooter_box_->setMinimumWidth(220);
    choices->addWidget(shooter_box_);
    choices->addSpacing(20);
    choices->addWidget(new QLabel("Discipline:", this));
    discipline_box_ = new QComboBox(this);
    discipline_box_->setObjectName("discipline_box");
    discipline_box_->setMinimumWidth(220);
    choices->addWidget(discipline_box_);
    choices->addStretch();
    column->addLayout(choices);

    message_ = new QLabel(this);
    message_->setObjectName("history_message");
    message_->setStyleSheet("color: red;");
    message_->hide();
    column->addWidget(message_);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    table_ = new QTableWidget(0, 6, this);
    table_->setObjectName("sessions_table");
    table_->setHorizontalHeaderLabels(
        {"Date", "Kind", "Shots", "Total", "Inner tens", "Mean radius (mm)"});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->setMinimumWidth(620);
    left->addWidget(table_);
    replay_ = new QPushButton("REPLAY", this);
    replay_->setObjectName("replay_button");
    left->addWidget(replay_);
    middle->addLayout(left);
    chart_column_ = new QVBoxLayout;
    middle->addLayout(chart_column_, 1);
    column->addLayout(middle, 1);

    bests_ = new QLabel(this);
    bests_->setObjectName("bests_label");
    bests_->setTextFormat(Qt::PlainText);
    column->addWidget(bests_);

    // The current row is -1 when nothing is selected, as in an empty table.
    connect(replay_, &QPushButton::clicked, this, [this] {
        if (table_->currentRow() >= 0) replay_row(table_->currentRow());
    });
    connect(table_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { replay_row(row); });
    connect(shooter_box_, &QComboBox::currentIndexChanged, this, [this] { load_disciplines(); });
    connect(discipline_box_, &QComboBox::currentIndexChanged, this, [this] { show_sessions(); });
    // Comes last, because it runs the whole chain and so needs the table, the labels and the
    // chart's column in place.
    load_shooters(shooter);
}

// Nothing in this class hides the message again, so it stays in view until another failure
// replaces it.
void HistoryWindow::show_failure(const std::string& what) {
    console::printf("History: %s", what.c_str());
    message_->setText(qt(what));
    message_->show();
}

void HistoryWindow::load_shooters(const std::string& preferred) {
    std::vector<std::string> names;
    try {
        // A missing file is not a read error: the names stay empty and the check below reports
        // that there are no sessions yet.
        if (std::filesystem::exists(file_)) names = HistoryDatabase(file_).shooters();
    } catch (const HistoryError& e) {
        show_failure(std::string("The history cannot be read: ") + e.what());
    }
    // The message text is still empty only if reading did not fail, so this notice does not
    // overwrite the real cause.
    if (names.empty() && message_->text().isEmpty()) {
        show_failure("No sessions in the history yet");
    }
    // Adding the first item to an empty box changes its index, which would load the sessions of
    // whichever name came first. With signals blocked the chain runs once, by the direct call
    // below, for the preferred name.
    const QSignalBlocker block(shooter_box_);
    for (const auto& name : names) shooter_box_->addItem(qt(name));
    const int index = shooter_box_->findText(qt(preferred));
    // If there are no names, index 0 does not exist and the box stays at -1, which
    // load_disciplines() checks for.
    shooter_box_->setCurrentIndex(index >= 0 ? index : 0);
    load_disciplines();
}

void HistoryWindow::load_disciplines() {
    // Cleared before reading, so a failed read leaves an empty list and not the previous shooter's
    // sessions under the new name.
    all_.clear();
    if (shooter_box_->currentIndex() >= 0) {
        try {
            HistoryFilter filter;
            filter.shooter = shooter_box_->currentText().toStdString();
            all_ = HistoryDatabase(file_).sessions(filter);
        } catch (const HistoryError& e) {
            show_failure(std::string("The history cannot be read: ") + e.what());
        }
    }
    // The set drops duplicates and sorts by the stored name, which need not be the order of the
    // displayed names.
    std::set<std::string> disciplines;
    for (const auto& s : all_) disciplines.insert(s.discipline);
    // Otherwise clear() and the first addItem() would each run show_sessions() on a half-filled
    // box.
    const QSignalBlocker block(discipline_box_);
    discipline_box_->clear();
    discipline_box_->addItem("All disciplines", QString(kAllDisciplines));
    for (const auto& d : disciplines) {
        // The display name is what the user sees; the stored name travels as item data, and
        // show_sessions() compares that one.
        discipline_box_->addItem(qt(discipline_display_name(d)), qt(d));
    }
    // One discipline is the usual view: a chart of different targets mixes their scales.
    discipline_box_->setCurrentIndex(disciplines.size() == 1 ? 1 : 0);
    show_sessions();
}

// Rebuilds everything below the boxes from all_. Table row i must stay shown_[i], because
// replay_row() uses the row as an index; letting the table sort itself would open the wrong
// session.
void HistoryWindow::show_sessions() {
    const std::string discipline = discipline_box_->currentData().toString().toStdString();
    shown_.clear();
    for (const auto& s : all_) {
        // An empty choice lets all sessions through; the kind column then also names the
        // discipline, as the rows may be mixed.
        if (discipline.empty() || s.discipline == discipline) shown_.push_back(s);
    }
    table_->setRowCount(static_cast<int>(shown_.size()));
    std::vector<HistoryChartPoint> points;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const HistorySession& s = shown_[i];
        const int row = static_cast<int>(i);
        const QString cells[] = {
            qt(session_date_text(s)),
            qt(std::string(session_kind_text(s.kind))) +
                (discipline.empty() ? " · " + qt(discipline_display_name(s.discipline)) : ""),
            QString::number(s.shots_counted),
            total_text(s.total, s.decimals),
            QString::number(s.inner_tens),
            s.mean_radius ? number("%.2f", *s.mean_radius) : QString("-"),
        };
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns from 2 on hold numbers and are aligned right.
            if (c >= 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces.
            table_->setItem(row, c, item);
        }
        points.push_back({s.start_time, s.total, s.mean_radius});
    }
    // Selects the newest session, so REPLAY has a row to open at once.
    if (!shown_.empty()) table_->selectRow(static_cast<int>(shown_.size()) - 1);

    // The chart is made anew for each selection. Deleting the old one also takes it out of the
    // layout, and on the first run chart_ is null, which delete accepts.
    delete chart_;
    chart_ = make_history_chart(points, this);
    chart_->setObjectName("history_chart");
    chart_column_->addWidget(chart_);

    QString bests = "Personal bests:";
    // Worked out from the filtered sessions, so choosing one discipline narrows the bests to it.
    const auto found = personal_bests(shown_);
    if (found.empty()) bests += " none yet";
    for (const PersonalBest& b : found) {
        const HistorySession* best = nullptr;
        // The session is looked up only to learn whether its total has decimals; if it is not
        // found, the total is printed as a whole number.
        for (const auto& s : shown_) {
            if (s.id == b.session_id) best = &s;
        }
        bests += "\n  " + qt(discipline_display_name(b.discipline)) + ", " +
                 QString::number(b.shots) +
                 " shots: " + total_text(b.total, best != nullptr && best->decimals) + " (" +
                 QString::number(b.inner_tens) + " inner tens) on " + qt(b.date);
        if (b.smallest_mean_radius) {
            bests += "; smallest mean radius " + number("%.2f", *b.smallest_mean_radius) + " mm";
        }
    }
    bests_->setText(bests);
}

// Returns null for a row outside the table, for a session the file no longer has and for a read
// error; only the read error shows a message.
QWidget* HistoryWindow::replay_row(int row) {
    if (row < 0 || row >= static_cast<int>(shown_.size())) return nullptr;
    try {
        auto session = HistoryDatabase(file_).session(shown_[static_cast<std::size_t>(row)].id);
        if (!session) return nullptr;
        auto* view = new SessionReplayView(std::move(*session), this);
        view->show();
        return view;
    } catch (const HistoryError& e) {
        show_failure(std::string("The session cannot be replayed: ") + e.what());
        return nullptr;
    }
}

}  // namespace halvik
