/*
 * Shows the station's settings for editing and runs the maintenance functions. The constructor
 * fills the widgets from the Settings_data in the station's main window; check boxes and light
 * buttons act at once, while the entry fields are read back when the window closes. Closing runs
 * take_over_fields, save_settings and settings_closed in that order, and a field out of range
 * stops it at the first step. The calibration update, the Bluetooth check and the printer
 * calibration raise busy_, which refuses closing until they return; the first two also hold the
 * station's ticks.
 */
#include "ui/settings_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/console.h"
#include "core/scoped_count.h"
#include "match/match_log.h"
#include "reports/calibration_report.h"
#include "station/station.h"
#include "target_link/bluetooth_check.h"
#include "target_link/calibration_exchange.h"
#include "ui/diagnostic_window.h"
#include "ui/qt_prompter.h"
#include "ui/station_font.h"

namespace halvik {
namespace {

constexpr int kLightStep = 10;
constexpr int kLightMax = 255;
constexpr double kPrinterBoxMm = 140.0;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// No tick may read the port while a maintenance exchange waits on the target: the exchange's
// pauses run the event loop, and the tick would take its replies as frames.
class TicksHeld {
  public:
    // The result of hold_ticks decides whether the destructor schedules a tick again, so a holder
    // that got false leaves the ticks as it found them.
    explicit TicksHeld(Station& station) : station_(station), resume_(station.hold_ticks()) {}
    ~TicksHeld() {
        // A station that began closing during the exchange gets no new tick.
        if (resume_ && !station_.closing()) station_.schedule_tick();
    }
    // Not copyable: a second holder would schedule the tick a second time.
    TicksHeld(const TicksHeld&) = delete;
    TicksHeld& operator=(const TicksHeld&) = delete;

  private:
    Station& station_;
    bool resume_;
};

// The settings window stays above all others: its questions are parented to it, or they would
// open behind it and the window would seem frozen.
class DialogsOver {
  public:
    DialogsOver(Prompter& prompter, QWidget* window)
        : prompter_(dynamic_cast<QtPrompter*>(&prompter)) {
        if (prompter_ != nullptr) {
            previous_ = prompter_->parent();
            prompter_->set_parent(window);
        }
    }
    ~DialogsOver() {
        if (prompter_ != nullptr) prompter_->set_parent(previous_);
    }
    DialogsOver(const DialogsOver&) = delete;
    DialogsOver& operator=(const DialogsOver&) = delete;

  private:
    QtPrompter* prompter_;
    // A QPointer, because the former parent may be destroyed while a dialog is open; it then reads
    // as null and the prompter is left without a parent instead of with a dangling one.
    QPointer<QWidget> previous_;
};

// Surrounding blanks are allowed, anything else around the digits is not: " 12 " gives 12, while
// "12.5", "12a" and an empty field give nothing. A number too large for an int fails as well.
std::optional<int> parse_integer(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> parse_number(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::string number_text(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// The two factors, one per line; written to a temporary name and renamed.
void write_printer_file(const std::filesystem::path& file, double x, double y) {
    // The temporary file lies beside the real one, so the rename stays within one directory and a
    // failed write leaves the former file untouched.
    const std::filesystem::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << number_text(x) << '\n' << number_text(y) << '\n';
        // A stream that could not be opened has failed by now too, so this one test covers
        // opening, writing and flushing.
        if (!out.flush()) {
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    // Comes after the inner block, whose end closes the stream: some platforms refuse to rename a
    // file that is still open. An existing file of that name is replaced.
    std::filesystem::rename(temporary, file);
}

}  // namespace

// At the limit the value comes back unchanged, which light_plus uses to see that nothing needs
// sending. 240 gives 250, 245 gives 255, and 250 gives 255 rather than 260.
int light_up(int brightness) {
    if (brightness >= kLightMax) return brightness;
    if (brightness > kLightMax - kLightStep) return kLightMax;
    return brightness + kLightStep;
}

// Mirror of light_up: 25 gives 15, 10 gives 0, and 7 gives 0 rather than a negative level. 0 comes
// back unchanged.
int light_down(int brightness) {
    if (brightness <= 0) return brightness;
    if (brightness < kLightStep) return 0;
    return brightness - kLightStep;
}

// Rounded down, so 100 appears at full light and not before: 255 gives 100, 250 gives 98 (98.04)
// and 10 gives 3 (3.92).
int light_percent(int brightness) {
    return static_cast<int>(std::floor(brightness / 255.0 * 100.0));
}

// A box that came out at 138 mm gives about 1.014, one at 142 mm about 0.986. The measure must be
// above 0; printer_calibration checks that before it calls.
double printer_factor(double measured_mm) {
    return kPrinterBoxMm / measured_mm;
}

// Entry fields and maintenance buttons go into the left column, light and check boxes into the
// right, sharing the width 3 to 2. The stretch at the end of each column keeps the groups at the
// top.
Settings::Settings(Station& station, QWidget* parent) : QWidget(parent), station_(station) {
    setWindowTitle("Settings");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setGeometry(50, 50, 1000, 700);

    auto* columns = new QHBoxLayout(this);
    auto* left = new QWidget(this);
    auto* right = new QWidget(this);
    columns->addWidget(left, 3);
    columns->addWidget(right, 2);
    auto* left_column = new QVBoxLayout(left);
    auto* right_column = new QVBoxLayout(right);
    auto* personal = new QFrame(left);
    personal->setFrameStyle(QFrame::Box | QFrame::Sunken);
    left_column->addWidget(personal);
    build_fields(personal);
    auto* maintenance = new QWidget(left);
    left_column->addWidget(maintenance);
    build_maintenance(maintenance);
    left_column->addStretch();
    auto* light = new QWidget(right);
    right_column->addWidget(light);
    build_light(light);
    auto* options = new QWidget(right);
    right_column->addWidget(options);
    build_check_boxes(options);
    right_column->addStretch();
}

void Settings::build_fields(QWidget* column) {
    Settings_data& s = station_.mainwindow().settings;
    // The rows must stand in the order of the Field enum: the row index is also the index into
    // fields_, through which take_over_fields finds each entry. A new field needs its enum value
    // and its row at the same place.
    const std::array<std::pair<const char*, QString>, FIELD_COUNT> rows = {{
        {"Name:", q(s.shooter_name)},
        {"Club:", q(s.club_name)},
        {"Series:", q(s.series)},
        {"Server IP:", q(s.master_ip_address)},
        {"LANE #:", QString::number(s.lane)},
        {"Shooting dist (%)", q(number_text(s.scale))},
        {"Band move value 0-9", QString::number(s.band_move_airpistol)},
        {"Detection treshold 0-255", QString::number(s.sensitivity)},
    }};
    auto* grid = new QGridLayout(column);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        grid->addWidget(new QLabel(rows[i].first, column), row, 0);
        auto* edit = new QLineEdit(rows[i].second, column);
        // The object name is the row's caption, colon included.
        edit->setObjectName(rows[i].first);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance('0') * 35);
        grid->addWidget(edit, row, 1);
        fields_[i] = edit;
    }
    // A scale the user has not touched stays as the file had it.
    if (!s.scale_edited && std::floor(s.scale) == s.scale) {
        fields_[SCALE]->setText(QString::number(static_cast<long long>(s.scale)));
    }
}

void Settings::build_maintenance(QWidget* column) {
    auto* list = new QVBoxLayout(column);
    const std::array<std::pair<const char*, void (Settings::*)()>, 6> actions = {{
        {"UPDATE CALIBRATION", &Settings::update_calibration},
        {"CHECK BLUETOOTH", &Settings::check_bluetooth},
        {"DIAGNOSE", &Settings::diagnose},
        {"SAVE LOG FILE", &Settings::save_log_file},
        {"BACKUP FILE", &Settings::choose_backup_file},
        {"PRINTER CALIBRATION", &Settings::printer_calibration},
    }};
    // The width is measured after the font is set; measured before, it would be 20 digits of the
    // default font.
    auto add = [&](const char* text) {
        auto* b = new QPushButton(text, column);
        b->setFont(helvetica(16));
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance('0') * 20);
        list->addWidget(b);
        return b;
    };
    for (const auto& [text, action] : actions) {
        // The init-capture copies the member pointer, since C++17 lambdas cannot capture a
        // structured binding by name. The DialogsOver lives as long as the action runs, so the
        // questions of the whole function open over this window.
        connect(add(text), &QPushButton::clicked, this, [this, action = action] {
            const DialogsOver over(station_.prompter(), this);
            (this->*action)();
        });
    }
    connect(add("CLOSE"), &QPushButton::clicked, this, [this] {
        // close_settings ends in deleteLater, not delete, so the window still exists when this
        // guard hands the prompter its former parent back.
        const DialogsOver over(station_.prompter(), this);
        close_settings();
    });
}

void Settings::build_light(QWidget* column) {
    auto* row = new QHBoxLayout(column);
    auto* minus = new QPushButton("LIGHT -", column);
    auto* plus = new QPushButton("LIGHT +", column);
    minus->setFont(helvetica(20));
    plus->setFont(helvetica(20));
    light_display_ = new QLabel(column);
    light_display_->setObjectName("light_display");
    light_display_->setFont(helvetica(35));
    light_display_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    light_display_->setAlignment(Qt::AlignCenter);
    light_display_->setText(
        QString::number(light_percent(station_.mainwindow().settings.brightness)));
    row->addWidget(minus);
    row->addWidget(light_display_);
    row->addWidget(plus);
    connect(minus, &QPushButton::clicked, this, &Settings::light_minus);
    connect(plus, &QPushButton::clicked, this, &Settings::light_plus);
}

void Settings::build_check_boxes(QWidget* column) {
    Settings_data& s = station_.mainwindow().settings;
    auto* list = new QVBoxLayout(column);
    // Each row points straight at the bool in the station's settings, and the toggle handlers keep
    // that pointer. The Settings_data must therefore stay where it is for as long as the window
    // lives.
    const std::array<std::pair<const char*, bool*>, 8> boxes = {{
        {"Use decimals on pistol", &s.airpistol_decimals},
        {"Use decimals on rifle", &s.airrifle_decimals},
        {"Voice Command", &s.voice},
        {"Allow remote control", &s.allow_ip},
        // Reaches the listeners when the window closes, with the server address.
        {"Accept commands only from the master address", &s.accept_only_master_address},
        {"Timer control", &s.timer},
        {"Allways use same treshold", &s.use_same_treshold},
        {"Precise location", &s.precise_location},
    }};
    for (const auto& [text, setting] : boxes) {
        auto* box = new QCheckBox(text, column);
        // Set before the toggled signal is connected: otherwise showing a ticked "Allow remote
        // control" would already call remote_control_switched.
        box->setChecked(*setting);
        if (setting == &s.accept_only_master_address) {
            // A detail of remote control, indented under it and smaller, so its long text
            // fits the column.
            box->setFont(helvetica(12));
            auto* indented = new QHBoxLayout;
            indented->addSpacing(box->fontMetrics().horizontalAdvance('0') * 3);
            indented->addWidget(box);
            list->addLayout(indented);
        } else {
            box->setFont(helvetica(18));
            list->addWidget(box);
        }
        // Remote control is switched through the station instead of by writing the bool here. The
        // choice hangs on the caption, so this text must change together with the one in the
        // table.
        const bool remote = std::string(text) == "Allow remote control";
        connect(box, &QCheckBox::toggled, this, [this, remote, setting = setting](bool on) {
            if (remote) {
                station_.remote_control_switched(on);
            } else {
                *setting = on;
            }
        });
    }
}

// Finds a button at any depth under the window by its exact caption; null when none has it.
QPushButton* Settings::button(const QString& text) const {
    for (auto* b : findChildren<QPushButton*>()) {
        if (b->text() == text) return b;
    }
    return nullptr;
}

QCheckBox* Settings::check_box(const QString& text) const {
    for (auto* b : findChildren<QCheckBox*>()) {
        if (b->text() == text) return b;
    }
    return nullptr;
}

void Settings::light_plus() {
    int& brightness = station_.mainwindow().settings.brightness;
    const int before = brightness;
    brightness = light_up(brightness);
    // At the end of the range the value does not move, and nothing is sent or redrawn.
    if (brightness != before) light_changed();
}

void Settings::light_minus() {
    int& brightness = station_.mainwindow().settings.brightness;
    const int before = brightness;
    brightness = light_down(brightness);
    if (brightness != before) light_changed();
}

// The new level is already stored when this runs. A failed send is logged and goes no further, so
// the display follows the stored level, not what the target confirmed.
void Settings::light_changed() {
    const int brightness = station_.mainwindow().settings.brightness;
    try {
        station_.send_light(brightness);  // nothing is sent without an open port
    } catch (const std::exception& e) {
        console::printf("Sending the light failed: %s", e.what());
    }
    light_display_->setText(QString::number(light_percent(brightness)));
}

// The guards go in reverse order: the ticks resume first, then busy_ falls and the window may
// close again.
void Settings::update_calibration() {
    const ScopedCount busy(busy_);
    TicksHeld held(station_);
    load_calibration_from_file(station_.link(), station_.prompter());
}

void Settings::check_bluetooth() {
    MainWindow& mw = station_.mainwindow();
    SerialPort* port = mw.target.port();
    if (port == nullptr) {
        console::line("no serial");
        return;
    }
    // Counted after the port test, so a check that ends with "no serial" never blocks closing.
    const ScopedCount busy(busy_);
    TicksHeld held(station_);
    try {
        port->reset_input_buffer();
        station_.prompter().warning("Bluetooth check",
                                    "Please make sure target is connected via Bluetooth");
        // The port may have gone while the message was shown.
        port = mw.target.port();
        if (port == nullptr) return;
        if (const auto message =
                bluetooth_check_message(halvik::check_bluetooth(*port, station_.clock()))) {
            station_.prompter().warning("Bluetooth check", *message);
        }
    } catch (const std::exception& e) {
        console::printf("Bluetooth check failed: %s", e.what());
        station_.prompter().warning("Bluetooth check", "Failed checking Bluetooth");
    }
}

// This window hides but lives on, and the callback brings it back. The QPointer covers the case
// that it is deleted while the diagnostic window is open; the callback then does nothing.
void Settings::diagnose() {
    hide();
    auto* window = new Diagnostic_window(station_, [self = QPointer<Settings>(this)] {
        if (self) self->show();
    });
    window->show();
}

void Settings::save_log_file() {
    const Settings_data& s = station_.mainwindow().settings;
    const auto documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    const auto target = station_.prompter().save_file("Save log file", {{"txt file", "*.txt"}},
                                                      "Halvik_log.txt", ".txt", documents);
    if (!target || target->empty()) return;
    // Named after the day the station started, not today's date, so a station left running past
    // midnight still looks for the log under its start day.
    const auto log = s.data_dir() / log_file_name(station_start_day());
    try {
        // Without overwrite_existing the copy would throw when the chosen file already exists.
        std::filesystem::copy_file(log, *target, std::filesystem::copy_options::overwrite_existing);
    } catch (const std::exception& e) {
        console::printf("Copying the log file failed: %s", e.what());
        station_.prompter().warning("Save log file",
                                    "The log file could not be copied: " + std::string(e.what()));
    }
}

// Proposes the name of the present backup file, but in the data directory, wherever the present
// one lies. The choice is held in memory and reaches the settings file when the window closes.
void Settings::choose_backup_file() {
    Settings_data& s = station_.mainwindow().settings;
    const auto chosen = station_.prompter().save_file(
        "Backup file", {{"txt file", "*.txt"}},
        std::filesystem::path(s.backupfile).filename().string(), ".txt", s.data_dir().string());
    // A cancelled dialog keeps the backup file that was set.
    if (chosen && !chosen->empty()) {
        s.backupfile = *chosen;
    }
}

void Settings::printer_calibration() {
    const ScopedCount busy(busy_);
    Settings_data& s = station_.mainwindow().settings;
    s.printer_X = 1.0;
    s.printer_Y = 1.0;
    Prompter& prompter = station_.prompter();
    const auto file = prompter.save_file("Printer calibration", {{"pdf file", "*.pdf"}}, "foo.pdf",
                                         ".pdf", s.data_dir().string());
    if (!file || file->empty()) return;
    if (!print_shots(printer_test_page(), *file, station_.file_opener())) {
        prompter.warning("PRINTER CALIBRATION", "The test page could not be written");
        return;
    }
    prompter.info("Note", "Please print the test page now");
    const auto x =
        prompter.ask_real("PRINTER CALIBRATION", "X-dimension of the box in mm e.g 14.42 ?",
                          kPrinterBoxMm, 1.0, 1000.0);
    // A cancel at either question ends here, before any factor is computed, so one measured side
    // is never stored without the other.
    if (!x) return;
    const auto y =
        prompter.ask_real("PRINTER CALIBRATION", "Y-dimension of the box in mm e.g 14.42 ?",
                          kPrinterBoxMm, 1.0, 1000.0);
    if (!y) return;
    // Written as a negated comparison so that a NaN is turned away along with zero and negative
    // sizes; printer_factor divides by these values.
    if (!(*x > 0) || !(*y > 0)) {
        prompter.warning("PRINTER CALIBRATION", "The box sizes must be above 0 mm");
        return;
    }
    s.printer_X = printer_factor(*x);
    s.printer_Y = printer_factor(*y);
    // When the file cannot be written the new factors still hold in memory for this run.
    try {
        write_printer_file(s.printer_file(), s.printer_X, s.printer_Y);
    } catch (const std::exception& e) {
        console::printf("Writing the printer calibration failed: %s", e.what());
        prompter.warning("PRINTER CALIBRATION",
                         "The printer calibration could not be saved: " + std::string(e.what()));
    }
}

// Each value is stored as soon as it passes, and the first bad one returns at once: with a lane of
// 1000 the four texts before it are already stored, the scale and everything after it are not. The
// window then stays open, and the next close reads every field again.
std::optional<std::string> Settings::take_over_fields() {
    Settings_data& s = station_.mainwindow().settings;
    auto text = [this](Field f) { return field(f)->text(); };
    s.shooter_name = text(NAME).toStdString();
    s.club_name = text(CLUB).toStdString();
    s.series = text(SERIES).toStdString();
    s.master_ip_address = text(SERVER_IP).trimmed().toStdString();

    // The ranges are those the settings file is read with.
    const auto lane = parse_integer(text(LANE));
    if (!lane || !in_range(kLaneRange, *lane))
        return "\"LANE #:\" must be a whole number from 1 to 999";
    s.lane = *lane;
    const auto scale = parse_number(text(SCALE));
    if (!scale || !in_range(kScaleRange, *scale))
        return "\"Shooting dist (%)\" must be a number from 1 to 1000";
    // Taken over from the field it is a number, and is written as one ("100.0") from now on.
    s.scale_edited = true;
    s.scale = *scale;
    const auto band = parse_integer(text(BAND_MOVE));
    if (!band || !in_range(kBandMoveRange, *band))
        return "\"Band move value 0-9\" must be a whole number from 0 to 9";
    s.band_move_airpistol = *band;
    const auto threshold = parse_integer(text(THRESHOLD));
    if (!threshold || !in_range(kSensitivityRange, *threshold)) {
        return "\"Detection treshold 0-255\" must be a whole number from 0 to 255";
    }
    s.sensitivity = *threshold;
    return std::nullopt;
}

// Shared by the CLOSE button and the window's close action, and callable again once it has
// succeeded. A bad field keeps the window open; a settings file that cannot be written does not.
bool Settings::close_settings() {
    if (closed_) return true;
    if (busy_ > 0) {
        // A maintenance function waits on the target or the user; it ends first.
        console::line("Settings stay open until the running function has ended");
        return false;
    }
    if (const auto problem = take_over_fields()) {
        console::printf("Settings not closed: %s", problem->c_str());
        station_.prompter().warning("Settings", "The settings were not saved: " + *problem);
        return false;
    }
    try {
        station_.mainwindow().settings.save_settings();
    } catch (const std::exception& e) {
        // The settings stay in memory for this run; the user is told they were not written.
        console::printf("Saving the settings failed: %s", e.what());
        station_.prompter().warning("Settings",
                                    "The settings could not be saved: " + std::string(e.what()));
    }
    // Set before settings_closed, so a close request that arrives from within that call returns at
    // once instead of saving twice.
    closed_ = true;
    station_.settings_closed();
    hide();
    // Deferred, because this runs inside the window's own click handler or close event, which
    // still needs the object after the return.
    deleteLater();
    return true;
}

void Settings::closeEvent(QCloseEvent* event) {
    const DialogsOver over(station_.prompter(), this);
    if (closed_ || close_settings()) {
        event->accept();
    } else {
        // Without this Qt would hide the window although a field is wrong or a maintenance
        // function is still running.
        event->ignore();
    }
}

}  // namespace halvik
