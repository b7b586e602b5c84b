/*
 * Builds the officer's window, passes each button on to the range engine and redraws what the
 * engine then reports. The builders connect buttons to public methods such as init_relay() and
 * send_command(), so a click and a direct call take the same path. These catch what the engine
 * throws, put the outcome in the message line through tell() and, where the lanes or results may
 * have changed, call refresh(). The engine holds the state of the relay; the window keeps the
 * event name, the start list path and its widgets. A timer, or the owner, drives
 * tick_and_refresh().
 */
#include "ui/range_officer_window.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "core/clock.h"
#include "range_control/range_engine.h"
#include "range_control/result_lists.h"
#include "range_control/start_list_csv.h"
#include "session/score_rules.h"
#include "ui/hall_screen.h"
#include "ui/range_lanes_model.h"
#include "ui/start_list_model.h"

namespace halvik::range {
namespace {

// "4:05" for 245 seconds; a part of a second still to come counts as a second.
QString minutes_text(double seconds) {
    // A whole second reached by sums of clock readings may be a hair above it.
    const int whole = static_cast<int>(std::ceil(std::max(0.0, seconds) - 1e-6));
    // With 59.2 seconds left the ceiling is 60 and the text "1:00". A reading of 60.0000001 would
    // round up to 61 without the small subtraction; with it the text stays "1:00". Negative input
    // is clamped first and gives "0:00", and the seconds are padded to two digits.
    return QString("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QChar('0'));
}

// One lane gives "lane 4", several give "lanes 4, 7". An empty list would leave a bare "lanes ",
// which send_command() avoids by refusing an empty selection before it gets here.
QString lanes_text(const std::vector<int>& lanes) {
    QStringList numbers;
    for (int lane : lanes) numbers << QString::number(lane);
    return (lanes.size() == 1 ? "lane " : "lanes ") + numbers.join(", ");
}

}  // namespace

// The text in each pair is more than a label: build_commands() also makes it the button's object
// name, and send_command() and button() look it up. Changing a text therefore changes what callers
// of those two must pass, while the second string is what goes to the engine.
const std::vector<std::pair<QString, std::string>>& RangeOfficerWindow::command_buttons() {
    static const std::vector<std::pair<QString, std::string>> kButtons = {
        {"Start sighters", "start sighters"},
        {"Stop sighters", "stop sighters"},
        {"Start match", "start match"},
        {"Stop match", "stop match"},
        {"Halt", "halt"},
        {"Continue", "continue"},
        {"Continue, clock reset", "continue_clock_reset"},
        {"Light", "light"},
        {"Reset", "reset"},
        {"Status", "status?"},
        {"Send all shots", "send all shots"},
    };
    return kButtons;
}

// The engine, store and clock are kept as references, so they must outlive the window. Most
// widgets are made without a parent; adding them to a layout or to the tabs puts them under this
// window, which deletes them with itself.
RangeOfficerWindow::RangeOfficerWindow(RangeEngine& engine, ResultStore& store, Clock& clock,
                                       int tick_ms, QWidget* parent)
    : QWidget(parent), engine_(engine), store_(store), clock_(clock) {
    setWindowTitle("Halvik Range");
    // Both models must exist before the builders run, because the table views are given their
    // models there and select_lanes() later uses the selection model that comes with it.
    lanes_model_ = new RangeLanesModel(engine_, clock_, this);
    start_list_model_ = new StartListModel(this);

    auto* range_page = new QWidget;
    auto* range_layout = new QVBoxLayout(range_page);
    lanes_view_ = new QTableView;
    lanes_view_->setModel(lanes_model_);
    lanes_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lanes_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lanes_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lanes_view_->verticalHeader()->hide();
    lanes_view_->horizontalHeader()->setStretchLastSection(true);
    range_layout->addWidget(lanes_view_, 3);
    auto* lower = new QHBoxLayout;
    lower->addWidget(build_commands(), 1);
    lower->addWidget(build_results(), 1);
    range_layout->addLayout(lower, 2);

    auto* tabs = new QTabWidget;
    tabs->addTab(range_page, "Range");
    tabs->addTab(build_start_list_editor(), "Start list");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(build_event_bar());
    layout->addWidget(tabs, 1);
    message_ = new QLabel;
    message_->setWordWrap(true);
    layout->addWidget(message_);

    // This first refresh writes to the countdown label and the results table, so it has to follow
    // the builders that create them. It also fills the window at once when no timer runs.
    refresh();
    if (tick_ms > 0) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &RangeOfficerWindow::tick_and_refresh);
        timer_->start(tick_ms);
    }
}

// Opening an event and starting a relay go through the public methods, which report failures
// themselves.
QWidget* RangeOfficerWindow::build_event_bar() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel("Event:"));
    event_name_ = new QLineEdit;
    event_name_->setPlaceholderText("Club evening");
    row->addWidget(event_name_, 1);
    auto* open = new QPushButton("Open event");
    connect(open, &QPushButton::clicked, this, [this] { open_event(event_name_->text()); });
    row->addWidget(open);
    row->addSpacing(20);
    row->addWidget(new QLabel("Relay:"));
    relay_ = new QSpinBox;
    // The box starts at 1 because a relay number of 0 from the engine is read elsewhere in this
    // window as no relay initialised.
    relay_->setRange(1, 999);
    row->addWidget(relay_);
    auto* init = new QPushButton("Init relay");
    connect(init, &QPushButton::clicked, this, [this] { init_relay(relay_->value()); });
    row->addWidget(init);
    auto* discover = new QPushButton("Find stations");
    connect(discover, &QPushButton::clicked, this, [this] {
        engine_.discover();
        tell("Asked every station on the network to call in.");
    });
    row->addWidget(discover);
    auto* hall = new QPushButton("Hall screen");
    hall->setObjectName("Hall screen");
    connect(hall, &QPushButton::clicked, this, &RangeOfficerWindow::toggle_hall_screen);
    row->addWidget(hall);
    return bar;
}

// The editor works on the start list model alone; edits reach the engine only when the list is
// saved or a file is loaded.
QWidget* RangeOfficerWindow::build_start_list_editor() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    start_list_view_ = new QTableView;
    start_list_view_->setModel(start_list_model_);
    start_list_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    start_list_view_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(start_list_view_, 1);
    auto* buttons = new QHBoxLayout;
    // The helper captures the local layout by reference, which holds because it is called only
    // while this function runs. The slots passed to it outlive the function and so capture nothing
    // but the window.
    const auto add_button = [&](const QString& text, auto slot) {
        auto* b = new QPushButton(text);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    add_button("Open CSV…", [this] { choose_start_list_file(); });
    add_button("Add line", [this] { start_list_model_->add_entry(); });
    add_button("Remove lines", [this] {
        // The row numbers are gathered first and handed over in one call, since removing a line
        // while walking the selection would shift the numbers of the lines below it.
        std::vector<int> rows;
        for (const QModelIndex& i : start_list_view_->selectionModel()->selectedRows()) {
            rows.push_back(i.row());
        }
        start_list_model_->remove_entries(rows);
    });
    add_button("Save and use", [this] {
        // The path is that of the last list loaded or saved. Until there is one, this button asks
        // for a name just as "Save as…" does.
        if (start_list_path_.isEmpty()) {
            choose_save_file();
        } else {
            save_start_list(start_list_path_);
        }
    });
    add_button("Save as…", [this] { choose_save_file(); });
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return page;
}

QWidget* RangeOfficerWindow::build_commands() {
    auto* box = new QGroupBox("Commands");
    auto* layout = new QVBoxLayout(box);
    auto* choice = new QHBoxLayout;
    all_lanes_ = new QRadioButton("All lanes of the relay");
    selected_lanes_ = new QRadioButton("Selected lanes");
    all_lanes_->setChecked(true);
    choice->addWidget(all_lanes_);
    choice->addWidget(selected_lanes_);
    choice->addStretch(1);
    layout->addLayout(choice);

    auto* grid = new QGridLayout;
    int place = 0;
    for (const auto& [text, type] : command_buttons()) {
        auto* b = new QPushButton(text);
        b->setObjectName(text);
        // The click handler runs long after the loop, so it carries its own copy of the text.
        connect(b, &QPushButton::clicked, this, [this, name = text] { send_command(name); });
        // Four buttons to a row: "Light" is at place 7, so it lands in row 1, column 3.
        grid->addWidget(b, place / 4, place % 4);
        ++place;
    }
    layout->addLayout(grid);

    auto* settings = new QGridLayout;
    light_percent_ = new QSpinBox;
    light_percent_->setRange(0, 100);
    light_percent_->setValue(100);
    light_percent_->setSuffix(" % light");
    settings->addWidget(light_percent_, 0, 0);
    sighting_minutes_ = new QSpinBox;
    match_minutes_ = new QSpinBox;
    // A spin box shows its special text at its minimum, so 0 minutes reads "stopped by the
    // officer" and the engine gets 0 seconds.
    for (QSpinBox* minutes : {sighting_minutes_, match_minutes_}) {
        minutes->setRange(0, 600);
        minutes->setSuffix(" min");
        minutes->setSpecialValueText("stopped by the officer");
    }
    // The engine counts in seconds: 15 minutes is sent as 900.0. Connecting sends nothing by
    // itself, so the engine hears of a time only once the value changes.
    connect(sighting_minutes_, &QSpinBox::valueChanged, this,
            [this](int minutes) { engine_.set_sighting_time(minutes * 60.0); });
    connect(match_minutes_, &QSpinBox::valueChanged, this,
            [this](int minutes) { engine_.set_match_time(minutes * 60.0); });
    settings->addWidget(new QLabel("Sighting time:"), 1, 0);
    settings->addWidget(sighting_minutes_, 1, 1);
    settings->addWidget(new QLabel("Match time:"), 2, 0);
    settings->addWidget(match_minutes_, 2, 1);
    layout->addLayout(settings);

    countdown_ = new QLabel;
    QFont big = countdown_->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    countdown_->setFont(big);
    layout->addWidget(countdown_);
    layout->addStretch(1);
    return box;
}

// The table starts with no rows; refresh_results() sets their number and creates the items. The
// six headings must stay in the order in which that method fills its cells.
QWidget* RangeOfficerWindow::build_results() {
    auto* box = new QGroupBox("Results");
    auto* layout = new QVBoxLayout(box);
    results_title_ = new QLabel;
    layout->addWidget(results_title_);
    results_ = new QTableWidget(0, 6);
    results_->setHorizontalHeaderLabels(
        {"Place", "Lane", "Shooter", "Total", "Inner tens", "Shots"});
    results_->verticalHeader()->hide();
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(results_, 1);
    auto* exports = new QHBoxLayout;
    auto* relay_list = new QPushButton("Export relay…");
    connect(relay_list, &QPushButton::clicked, this, [this] { choose_export_file(false); });
    auto* event_list = new QPushButton("Export event…");
    connect(event_list, &QPushButton::clicked, this, [this] { choose_export_file(true); });
    exports->addWidget(relay_list);
    exports->addWidget(event_list);
    exports->addStretch(1);
    layout->addLayout(exports);
    return box;
}

// The search goes by object name, not by the visible text, and covers nested children. The command
// buttons and "Hall screen" are given such names here; a name that matches no button gives null.
QPushButton* RangeOfficerWindow::button(const QString& text) const {
    return findChild<QPushButton*>(text);
}

// Each message replaces the one before. The empty style sheet clears the red of an earlier fault,
// which would otherwise stay on the next plain message.
void RangeOfficerWindow::tell(const QString& text, bool fault) {
    message_->setText(text);
    message_->setStyleSheet(fault ? "color: #b00000; font-weight: bold;" : "");
}

void RangeOfficerWindow::open_event(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return tell("Name the event first.", true);
    try {
        // The engine comes first: if it throws, event_ and the editor still belong to the event
        // opened before. The start list is then read back from the engine, so the editor shows
        // what the engine holds for this event.
        engine_.open_event(trimmed.toStdString());
        event_name_->setText(trimmed);
        event_ = trimmed;
        start_list_model_->load(engine_.start_list());
        tell("Event \"" + trimmed + "\" open, " +
             QString::number(engine_.start_list().entries().size()) + " start list lines.");
    } catch (const std::exception& e) {
        tell(QString::fromStdString(e.what()), true);
    }
    refresh();
}

bool RangeOfficerWindow::load_start_list_file(const QString& path) {
    try {
        // A file that cannot be read throws here, before the editor or the path changes. If the
        // engine refuses the list afterwards, the editor and the path already hold the new file
        // although the result is false.
        const StartList list = read_start_list(path.toStdString());
        start_list_model_->load(list);
        start_list_path_ = path;
        engine_.load_start_list(list);
        tell("Start list " + path + ": " + QString::number(list.entries().size()) + " lines.");
        return true;
    } catch (const std::exception& e) {
        tell(QString::fromStdString(e.what()), true);
        return false;
    }
}

bool RangeOfficerWindow::save_start_list(const QString& path) {
    // The edited rows are turned into CSV text and that text is parsed, so the list is checked by
    // the same rules as a file. The very text that passed is what is written below, and the parsed
    // list is what the engine gets.
    const std::string csv = start_list_csv(start_list_model_->records());
    StartList list;
    try {
        list = parse_start_list(csv);
    } catch (const StartListError& e) {
        // Line 1 of the file is the column names: the row at fault is the line before.
        const int row = e.line() - 2;
        std::string why = e.what();
        why = why.substr(why.find(": ") + 2);
        if (row >= 0) start_list_view_->selectRow(row);
        tell("Start list row " + QString::number(row + 1) + ": " + QString::fromStdString(why) +
                 ". Nothing was saved.",
             true);
        return false;
    }
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out << csv;
    // Closing flushes what is still buffered, so the test after it also catches a write that fails
    // only at the end, as on a full disk.
    out.close();
    if (!out) {
        tell("Cannot write " + path + ".", true);
        return false;
    }
    // The file is on disk from here on, so its path is kept even if the engine refuses the list.
    // False from the step below means saved but not in use.
    start_list_path_ = path;
    try {
        engine_.load_start_list(list);
    } catch (const std::exception& e) {
        tell("Saved " + path + ", but " + QString::fromStdString(e.what()), true);
        return false;
    }
    tell("Start list saved to " + path + " and in use: " + QString::number(list.entries().size()) +
         " lines.");
    return true;
}

void RangeOfficerWindow::choose_start_list_file() {
    const QString path =
        QFileDialog::getOpenFileName(this, "Open start list", {}, "Start lists (*.csv)");
    // A cancelled dialog returns an empty path, and then nothing changes and no message appears.
    // The two dialogs below work the same way.
    if (!path.isEmpty()) load_start_list_file(path);
}

void RangeOfficerWindow::choose_save_file() {
    const QString path = QFileDialog::getSaveFileName(this, "Save start list", start_list_path_,
                                                      "Start lists (*.csv)");
    if (!path.isEmpty()) save_start_list(path);
}

void RangeOfficerWindow::choose_export_file(bool whole_event) {
    const QString path =
        QFileDialog::getSaveFileName(this, "Export results", {}, "PDF (*.pdf);;CSV (*.csv)");
    if (!path.isEmpty()) export_results(whole_event, path);
}

bool RangeOfficerWindow::export_results(bool whole_event, const QString& path) {
    const auto event_id = engine_.event_id();
    if (!event_id) {
        tell("Open an event first.", true);
        return false;
    }
    // Only the relay list needs a relay; the list of the whole event can be written with none
    // initialised.
    if (!whole_event && engine_.relay() == 0) {
        tell("Init a relay first.", true);
        return false;
    }
    try {
        // The name is the one the event was opened with, not what may since have been typed into
        // the event box.
        const std::string name = event_.toStdString();
        const ResultList list = whole_event
                                    ? event_result_list(store_, *event_id, name)
                                    : relay_result_list(store_, *event_id, name, engine_.relay());
        // The ending alone decides the format, in either case: "final.PDF" becomes a PDF, while
        // "final.txt" or a name without an ending becomes CSV.
        if (path.endsWith(".pdf", Qt::CaseInsensitive)) {
            write_result_list_pdf(list, path.toStdString());
        } else {
            std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
            out << result_list_csv(list);
            out.close();
            // Thrown inside the try so that a failed write is reported by the same handler as a
            // failure to build the list.
            if (!out) throw std::runtime_error("cannot write " + path.toStdString());
        }
    } catch (const std::exception& e) {
        tell(QString::fromStdString(e.what()), true);
        return false;
    }
    tell("Results written to " + path + ".");
    return true;
}

void RangeOfficerWindow::init_relay(int relay) {
    // A relay with no entries is turned away before the engine is asked, so the relay in progress
    // is left alone.
    if (engine_.start_list().relay(relay).empty()) {
        return tell("Relay " + QString::number(relay) + " is not in the start list.", true);
    }
    try {
        engine_.init(relay);
        // Keeps the box in step when the relay came from a direct call rather than from the box.
        relay_->setValue(relay);
        tell("Relay " + QString::number(relay) + ": every lane sent its \"init\".");
    } catch (const std::exception& e) {
        tell(QString::fromStdString(e.what()), true);
    }
    refresh();
}

// Replaces the selection with the rows of the given lanes and switches the commands to selected
// lanes. A lane that is not in the table is skipped; if none is found, the next command is refused
// for want of a selection.
void RangeOfficerWindow::select_lanes(const std::vector<int>& lanes) {
    const std::set<int> wanted(lanes.begin(), lanes.end());
    auto* selection = lanes_view_->selectionModel();
    selection->clearSelection();
    for (int row = 0; row < lanes_model_->rowCount(); ++row) {
        if (wanted.contains(lanes_model_->lane_at(row))) {
            selection->select(lanes_model_->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    selected_lanes_->setChecked(true);
}

void RangeOfficerWindow::send_command(const QString& button) {
    const auto& buttons = command_buttons();
    const auto found = std::find_if(buttons.begin(), buttons.end(),
                                    [&](const auto& b) { return b.first == button; });
    if (found == buttons.end()) return;
    // Left empty, this stands for all lanes; it is never filled with an empty list. The set below
    // puts the chosen lanes in ascending order and drops duplicates.
    std::optional<std::vector<int>> lanes;
    if (selected_lanes_->isChecked()) {
        std::set<int> chosen;
        for (const QModelIndex& i : lanes_view_->selectionModel()->selectedRows()) {
            chosen.insert(lanes_model_->lane_at(i.row()));
        }
        if (chosen.empty()) return tell("Select the lanes in the lanes table first.", true);
        lanes = std::vector<int>(chosen.begin(), chosen.end());
    }
    std::vector<std::string> body;
    // Only "light" carries a body: the percentage as text, for example "75".
    if (found->second == "light") body.push_back(std::to_string(light_percent_->value()));
    try {
        engine_.command(found->second, lanes, body);
        tell(button + ": " + (lanes ? lanes_text(*lanes) : QString("all lanes")) + ".");
    } catch (const std::exception& e) {
        tell(QString::fromStdString(e.what()), true);
    }
    refresh();
}

// The screen is created at the first use and the pointer is kept after close(), so later calls
// show the same object. It must therefore not delete itself on closing.
void RangeOfficerWindow::toggle_hall_screen() {
    if (hall_screen_ != nullptr && hall_screen_->isVisible()) {
        hall_screen_->close();
        return;
    }
    if (hall_screen_ == nullptr) hall_screen_ = new HallScreen(engine_, store_, this);
    hall_screen_->show_on(HallScreen::choose_screen(screen()));
    hall_screen_->refresh();
}

void RangeOfficerWindow::tick_and_refresh() {
    // The engine moves on first, so the refresh shows the state after this tick.
    engine_.tick();
    refresh();
}

void RangeOfficerWindow::refresh() {
    lanes_model_->refresh();
    refresh_countdown();
    refresh_results();
    if (hall_screen_ != nullptr && hall_screen_->isVisible()) hall_screen_->refresh();
}

void RangeOfficerWindow::refresh_countdown() {
    QStringList parts;
    for (const RangeEngine::Countdown& c : engine_.countdowns()) {
        // Any stop type other than "stop sighters" is worded as the end of the match, for example
        // "Match ends in 12:30 (halted)".
        QString part = (c.stop_type == "stop sighters" ? "Sighters end in " : "Match ends in ") +
                       minutes_text(c.remaining);
        if (c.halted) part += " (halted)";
        parts << part;
    }
    countdown_->setText(parts.isEmpty() ? QString("No timed phase running") : parts.join("  ·  "));
}

void RangeOfficerWindow::refresh_results() {
    if (engine_.relay() == 0) {
        results_title_->setText("No relay initialised");
        // Drops the rows of an earlier relay, which would otherwise stay under the new title.
        results_->setRowCount(0);
        return;
    }
    results_title_->setText("Results of relay " + QString::number(engine_.relay()));
    const auto ranking = engine_.book().ranking(engine_.relay());
    results_->setRowCount(static_cast<int>(ranking.size()));
    for (int row = 0; row < static_cast<int>(ranking.size()); ++row) {
        const RankedCompetitor& r = ranking[static_cast<std::size_t>(row)];
        const Competitor& c = r.competitor;
        const auto match = engine_.book().current_match(c.lane);
        // A competitor whose lane has no current match still gets a row, with the shot count of a
        // default Standing.
        const Standing s = match ? engine_.book().standing(*match) : Standing{};
        const QStringList cells = {QString::number(r.place),
                                   QString::number(c.lane),
                                   QString::fromStdString(c.shooter),
                                   QString::fromStdString(counted_score_text(c.total, c.decimals)),
                                   QString::number(c.inner_tens),
                                   QString::number(s.shots)};
        for (int column = 0; column < cells.size(); ++column) {
            // Rows added by setRowCount() have no items yet, so they are made once, owned by the
            // table, and reused. Later refreshes only change the text.
            auto* item = results_->item(row, column);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                results_->setItem(row, column, item);
            }
            item->setText(cells[column]);
        }
    }
}

}  // namespace halvik::range
