/*
 * Builds the start window and turns its clicks, keys and closing into calls on the station. Each
 * of these actions goes through guarded() with a name, and from there either calls the station or
 * opens a dialog. In the other direction the set_ and show_ methods put status, messages and
 * warnings into the labels. The server frame is the one part built later, by create_ip_window(),
 * so the code that writes to it has to cope with its absence.
 */
#include "ui/main_window_view.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/console.h"
#include "station/entry_guard.h"
#include "station/station.h"
#include "ui/history_window.h"
#include "ui/match_settings_dialog.h"
#include "ui/practise_settings_dialog.h"
#include "ui/settings_window.h"

namespace halvik {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 450;
constexpr int kButtonCharacters = 20;

QFont helvetica(int points) {
    QFont font("Helvetica");
    font.setPointSize(points);
    return font;
}

QLabel* make_label(const QString& text, int points, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(helvetica(points));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The position is fixed in the parent's coordinates; no layout moves the frame later.
QFrame* grooved_frame(QWidget* parent, int x, int y, int width, int height) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);  // a groove
    frame->setLineWidth(1);
    frame->setMidLineWidth(1);
    frame->setGeometry(x, y, width, height);
    return frame;
}

}  // namespace

// For example, "red" becomes "background-color: red;". An empty colour gives an empty style, which
// removes an earlier background.
QString background_style(const Colour& colour) {
    return colour.empty() ? QString()
                          : QString("background-color: %1;").arg(QString::fromStdString(colour));
}

// Passes the action to guarded_entry() with the main window, the station and the action's name. A
// new button or key should start its work through here too, so that it is handled like the others.
template <class Action>
void QtMainWindowView::guarded(const std::string& action, Action&& run) {
    guarded_entry(station_.mainwindow(), station_, action, std::forward<Action>(run));
}

QtMainWindowView::QtMainWindowView(Station& station, QWidget* parent)
    : QWidget(parent), station_(station) {
    setWindowTitle(kApplicationTitle);
    // The widgets are placed by fixed coordinates, so the window must not be resized.
    setFixedSize(kWidth, kHeight);
    move(20, 20);
    // The path is relative to the working directory; without the file the default icon stays.
    if (QFile::exists("favicon.ico")) {
        setWindowIcon(QIcon("favicon.ico"));
    }
    // Lets the window itself take the keyboard focus, which keyPressEvent() needs for its keys.
    setFocusPolicy(Qt::StrongFocus);

    left_column_ = new QWidget(this);
    left_column_->setGeometry(0, 0, 400, 430);
    connect(column_button("PRACTISE", 0), &QPushButton::clicked, this,
            [this] { guarded("PRACTISE", [this] { open_practise_dialog(); }); });
    connect(column_button("MATCH", 1), &QPushButton::clicked, this, [this] {
        guarded("MATCH", [this] {
            auto* dialog = new Match_settings(station_.mainwindow(), station_);
            dialog->show();
        });
    });
    connect(column_button("AMMUNITION TEST", 2), &QPushButton::clicked, this, [this] {
        guarded("AMMUNITION TEST", [this] {
            // The station is told first, so the practise dialog is built after it has switched to
            // the ammunition test.
            station_.ammunition_test();
            open_practise_dialog();
        });
    });
    connect(column_button("SETTINGS", 3), &QPushButton::clicked, this,
            [this] { guarded("SETTINGS", [this] { open_settings_window(); }); });

    // The right column is stacked by hand: this box covers y 10 to 190, the server frame 200 to
    // 300, the warnings 305 to 375 and HISTORY 380 to 414, with the message line at 420 to 446 in
    // a window 450 high. Changing one height means moving those below it.
    status_box_ = grooved_frame(this, 430, 10, 180, 180);
    auto* box = new QVBoxLayout(status_box_);
    box->addWidget(make_label("TARGET STATUS", 10, status_box_));
    info_label_ = make_label("Connecting", 20, status_box_);
    info_label_->setObjectName("info_label");
    // Room for nine digits, so that the label does not become narrower with a short status.
    info_label_->setMinimumWidth(info_label_->fontMetrics().horizontalAdvance('0') * 9);
    info_label_->setStyleSheet(background_style("yellow"));
    box->addWidget(info_label_);
    target_label_ = make_label("", 15, status_box_);
    target_label_->setObjectName("target_label");
    box->addWidget(target_label_);

    bottom_label_ = new QLabel("", this);
    bottom_label_->setObjectName("bottom_label");
    bottom_label_->setGeometry(10, 420, 620, 26);

    // Under the server frame, beside the buttons: a reset setting stays in view.
    warning_label_ = new QLabel("", this);
    warning_label_->setObjectName("warning_label");
    warning_label_->setGeometry(405, 305, 230, 70);
    warning_label_->setWordWrap(true);
    warning_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    warning_label_->setStyleSheet("color: red;");

    // The shooter's history, in the right column under the warnings.
    auto* history = new QPushButton("HISTORY", this);
    history->setObjectName("history_button");
    history->setFont(helvetica(12));
    history->setGeometry(440, 380, 160, 34);
    connect(history, &QPushButton::clicked, this,
            [this] { guarded("HISTORY", [this] { open_history_window(); }); });
}

// The width follows the font but is capped to fit the 400 wide column: a digit of 15 pixels gives
// 20 * 15 + 16 = 316, placed at x = 42, while one of 20 gives 416, cut to 380 at x = 10. The
// buttons are 100 apart, so index 3 covers y 320 to 400 of the column's 430.
QPushButton* QtMainWindowView::column_button(const char* text, int index) {
    auto* button = new QPushButton(text, left_column_);
    button->setFont(helvetica(20));
    const int width =
        std::min(380, button->fontMetrics().horizontalAdvance('0') * kButtonCharacters + 16);
    button->setGeometry((400 - width) / 2, 20 + index * 100, width, 80);
    return button;
}

void QtMainWindowView::set_info_label(const std::string& text, const Colour& colour) {
    console::printf("Target status: %s", text.c_str());
    info_label_->setText(QString::fromStdString(text));
    info_label_->setStyleSheet(background_style(colour));
}

void QtMainWindowView::set_target_label(const std::string& text) {
    target_label_->setText(QString::fromStdString(text));
}

// The event loop is run at once so that the text is painted even if the caller then keeps the
// thread busy.
void QtMainWindowView::main_window_message(const std::string& text) {
    bottom_label_->setText(QString::fromStdString(text));
    refresh_display();
}

// Replaces only its own half of the shared label; an empty text removes that half and leaves the
// serial advice.
void QtMainWindowView::show_warning(const std::string& text) {
    warning_text_ = text;
    show_warnings();
}

void QtMainWindowView::show_serial_advice(const std::string& text) {
    serial_advice_ = text;
    show_warnings();
}

// The reset settings and the serial advice share the label; each stays until it is replaced.
void QtMainWindowView::show_warnings() {
    // The line break is added only when both texts are there, so one alone does not start or end
    // with an empty line.
    const std::string joined = warning_text_ +
                               (warning_text_.empty() || serial_advice_.empty() ? "" : "\n") +
                               serial_advice_;
    warning_label_->setText(QString::fromStdString(joined));
}

void QtMainWindowView::on_ack() {
    set_server_status("SERVER CONNECTED");
}

void QtMainWindowView::create_ip_window() {
    if (server_frame_ != nullptr) {
        return;  // built once; stays until the program ends
    }
    server_frame_ = grooved_frame(this, 440, 200, 160, 100);
    server_frame_->setObjectName("server_frame");
    auto* column = new QVBoxLayout(server_frame_);
    server_status_label_ = make_label("NO SERVER", 10, server_frame_);
    server_status_label_->setObjectName("server_status_label");
    column->addWidget(server_status_label_);
    auto* ping = new QPushButton("PING SERVER", server_frame_);
    ping->setFont(helvetica(10));
    connect(ping, &QPushButton::clicked, this,
            [this] { guarded("PING SERVER", [this] { station_.ping_server(); }); });
    column->addWidget(ping);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    server_frame_->show();
}

// Before create_ip_window() has run there is no label, and the text is dropped, not kept for
// later; an early on_ack() therefore leaves no trace.
void QtMainWindowView::set_server_status(const std::string& text) {
    if (server_status_label_ != nullptr) {
        server_status_label_->setText(QString::fromStdString(text));
    }
}

// Handles all pending events, not just painting, so a click or key handler can run inside this
// call. Callers must be ready for state to have changed when it returns.
void QtMainWindowView::refresh_display() {
    QCoreApplication::processEvents();
}

void QtMainWindowView::open_practise_dialog() {
    auto* dialog = new Practise_settings(station_.mainwindow(), station_);
    dialog->show();
}

// Starts on the shooter name in the settings at this moment. The window deletes itself when
// closed, or goes with this one as its child, so no pointer is kept and each click opens another.
void QtMainWindowView::open_history_window() {
    auto* window = new HistoryWindow(station_.history_file(),
                                     station_.mainwindow().settings.shooter_name, this);
    window->show();
}

// Hides the main window before the settings appear; showing it again is not done here.
void QtMainWindowView::open_settings_window() {
    station_.hide_main_window();
    auto* window = new Settings(station_);
    window->show();
}

void QtMainWindowView::keyPressEvent(QKeyEvent* event) {
    // Compares the typed text, not the key code, so a capital R or P is not taken and goes to the
    // base class like other keys.
    const QString key = event->text();
    if (key == "r" || key == "p") {
        guarded("Key " + key.toStdString(), [&] { station_.key_pressed(key.toStdString()); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void QtMainWindowView::closeEvent(QCloseEvent* event) {
    // Accepted before the station is told, so the window closes whatever on_closing() does.
    event->accept();
    guarded("Closing", [this] { station_.on_closing(); });
}

}  // namespace halvik
