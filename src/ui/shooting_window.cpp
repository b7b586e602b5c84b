/*
 * Lays out the shooting screen and links it to a general_match: clicks, keys and the close request
 * go to the match logic, which was handed this window to show its results in. build creates the
 * widgets and records them by Element; later calls look them up there, and an element that was not
 * built is passed over. Widgets over the face have no layout, so anchor computes their places and
 * set_text repeats that when a text changes size. The window owns the logic, and the logic is
 * adopted after both exist.
 */
#include "ui/shooting_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "core/console.h"
#include "faces/draw_functions.h"
#include "ui/select_sequence_dialog.h"

namespace halvik {
namespace {

// The scoreboard keeps the labels of its newest rows only: 120 shots, the longest match. A
// label per shot of a long practice would grow the station by kilobytes a shot, and older rows
// no longer fit the board anyway.
constexpr int kScoreboardRows = 12;

// Removing a label from the layout does not take it off the board: it stays a child at its last
// place. It is therefore hidden at once, while the deletion waits for the event loop.
void delete_cell(QGridLayout& board, QLabel* cell) {
    board.removeWidget(cell);
    cell->hide();
    cell->deleteLater();
}

// Expects 8-bit RGB with three channels. The row step is passed along because the rows of a
// cv::Mat may be longer than cols * 3 bytes; without it such an image would come out slanted.
QPixmap to_pixmap(const cv::Mat& rgb) {
    const QImage image(rgb.data, rgb.cols, rgb.rows, static_cast<qsizetype>(rgb.step),
                       QImage::Format_RGB888);
    return QPixmap::fromImage(image.copy());  // deep copy: the raster goes away
}

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

void set_point_size(QWidget* widget, int point_size, bool bold = false) {
    QFont font = widget->font();
    // Qt refuses a point size of 0 or less, and some callers subtract from the configured size: a
    // button font size of 4 would give the timer buttons 0.
    font.setPointSize(std::max(1, point_size));
    font.setBold(bold);
    widget->setFont(font);
}

// A widget at least `chars` characters of its font wide (at most `limit` pixels).
void set_width_chars(QWidget* widget, int chars, int limit) {
    // Measured with the font the widget has now, so the point size must be set first. With
    // 60-pixel digits, 20 characters ask for 1200 pixels, and a face of 1070 caps that at 1070.
    widget->setMinimumWidth(std::min(limit, chars * widget->fontMetrics().horizontalAdvance('0')));
}

constexpr const char* kRaisedRed =
    "background-color: red; border: 3px outset #a00000; padding: 4px;";

}  // namespace

ShootingWindow::ShootingWindow(QWidget* parent) : QWidget(parent) {
    // The window itself must take the keyboard focus, since keyPressEvent passes the keys on and
    // the buttons made here refuse focus.
    setFocusPolicy(Qt::StrongFocus);
}

// Defined here, where general_match is a complete type, as the owning pointer needs for deleting
// it.
ShootingWindow::~ShootingWindow() = default;

void ShootingWindow::adopt(std::unique_ptr<general_match> logic) {
    logic_ = std::move(logic);
}

// Window and logic need each other, so this goes in two steps: the window first, then the logic
// with a reference to it, then the hand-over. Until adopt has run logic_ is null, and clicks, keys
// and close requests arriving while the logic is being constructed do not reach it. The window has
// no parent; destroy deletes it.
ShootingWindow* open_shooting_view(ShootingContext context, WindowMatchPartFactory match_part) {
    auto* window = new ShootingWindow;
    window->adopt(std::make_unique<general_match>(context, *window, std::move(match_part)));
    return window;
}

// The area without the space the desktop reserves for task bars and the like. With no screen at
// all the result is a default ScreenSize.
ScreenSize ShootingWindow::available_screen() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect area = screen->availableGeometry();
    return {area.width(), area.height()};
}

// Creates the label hidden and records it under its element; it appears when set_visible asks for
// it. A second call for the same element would replace the entry in the map.
QLabel* ShootingWindow::label(Element element, QWidget* parent, int point_size, bool bold) {
    auto* widget = new QLabel(parent);
    widget->setAlignment(Qt::AlignCenter);
    set_point_size(widget, point_size, bold);
    widget->hide();
    elements_[element] = widget;
    return widget;
}

QPushButton* ShootingWindow::button(Element element, Button action, QWidget* parent,
                                    int point_size) {
    auto* widget = new QPushButton(parent);
    set_point_size(widget, point_size);
    // With focus on a button, the space key would press that button instead of reaching
    // keyPressEvent.
    widget->setFocusPolicy(Qt::NoFocus);  // keys go to the window's key handler
    widget->hide();
    connect(widget, &QPushButton::clicked, this, [this, action] {
        // Tested at each click rather than when connecting, because build can run before the logic
        // has been adopted.
        if (logic_) logic_->on_button(action);
    });
    elements_[element] = widget;
    return widget;
}

void ShootingWindow::build(const WindowSetup& setup) {
    // Kept because add_cell needs the scoreboard font size long after build has returned.
    setup_ = setup;
    const int W = setup.width;
    const int H = setup.height;
    const int bsize = setup.button_fontsize;
    const int ssize = setup.scoreboard_fontsize;
    setWindowTitle(qt(setup.title));
    setGeometry(0, 0, W, H);
    // The fixed size is what lets the areas below be computed once, in pixels, with no resize
    // handling.
    setFixedSize(W, H);

    // The square target area on the left, with everything that lies over the face.
    const int side = std::max(1, H - 10);
    face_ = new QLabel(this);
    face_->setGeometry(5, 5, side, side);
    face_->setAlignment(Qt::AlignCenter);
    // Named, so that the overlays over the face do not inherit the black ground.
    face_->setObjectName("face");
    face_->setStyleSheet("#face { background-color: black; }");

    label(Element::LatestScore, face_, 6 * bsize, true);
    label(Element::ShotCounter, face_, 40);
    label(Element::Accuracy, face_, 30);
    auto* mark = label(Element::SighterMark, face_, bsize);
    // The one label that holds a picture; set_text leaves it alone, as a text would replace the
    // pixmap.
    mark->setPixmap(to_pixmap(draw_sighter()));
    button(Element::ZoomOut, Button::ZoomOut, face_, 2 * bsize + 4);
    button(Element::ZoomIn, Button::ZoomIn, face_, 2 * bsize + 4);
    button(Element::Feed, Button::Feed, face_, bsize);
    // Read from the firing line over the black face: as large as the phase signs.
    label(Element::ConnectionLost, face_, std::max(60, 3 * bsize))->setStyleSheet(kRaisedRed);
    label(Element::CalibratingSign, face_, 2 * bsize)->setStyleSheet(kRaisedRed);
    // The signs at the top centre and the big phase elements are a number of characters wide.
    for (auto [sign, size, chars] : {std::tuple{Element::LateShotSign, 2 * bsize, 20},
                                     std::tuple{Element::ShotsDoneSign, 2 * bsize, 20},
                                     std::tuple{Element::ShotsRemovedSign, bsize, 25},
                                     std::tuple{Element::DebugModeSign, bsize, 25},
                                     std::tuple{Element::ShooterMessage, 2 * bsize, 25}}) {
        QLabel* widget = label(sign, face_, size);
        widget->setStyleSheet(kRaisedRed);
        set_width_chars(widget, chars, side);
    }
    for (Element big : {Element::MatchEndedSign, Element::CommandSign}) {
        QLabel* widget = label(big, face_, 3 * bsize);
        widget->setStyleSheet(kRaisedRed);
        set_width_chars(widget, 20, side);
    }
    for (auto [big, action] : {std::pair{Element::StartSightersButton, Button::StartSighters},
                               std::pair{Element::StartMatchButton, Button::StartMatch}}) {
        QPushButton* widget = button(big, action, face_, 3 * bsize);
        widget->setStyleSheet(kRaisedRed);
        set_width_chars(widget, 20, side);
    }
    QLabel* countdown = label(Element::Countdown, face_, 60);
    countdown->setStyleSheet(kRaisedRed);
    set_width_chars(countdown, 3, side);

    // These four share a container with a layout, so the group is anchored as one block and closes
    // up when some of its buttons are hidden. The container is recorded as an element itself and
    // can be shown or hidden whole.
    target_buttons_ = new QWidget(face_);
    auto* target_layout = new QVBoxLayout(target_buttons_);
    for (auto [element, action] : {std::pair{Element::SightersButton, Button::Sighters},
                                   std::pair{Element::CenterGroupButton, Button::CenterGroup},
                                   std::pair{Element::EndSightersButton, Button::EndSighters},
                                   std::pair{Element::ChangeoverButton, Button::Changeover}}) {
        target_layout->addWidget(button(element, action, target_buttons_, bsize));
    }
    target_buttons_->hide();
    elements_[Element::TargetButtons] = target_buttons_;

    // The column on the right: header, scoreboard, timer row, bottom area.
    const int x0 = side + 10;
    const int rw = std::max(1, W - x0 - 5);
    const int header_h = H / 8;
    const int bottom_h = setup.timer_row ? H / 4 + 10 : H / 4 + 30;
    // The board takes the height the other areas leave. At 1080 with a timer row: header 135,
    // bottom 280 and 130 reserved give a board of 535; the timer row then spans 680 to 775 and the
    // bottom area starts at 800. Without it the bottom is 300, 80 are reserved and the board gets
    // 565. The 130 must cover the row's 95 pixels and its 10-pixel gap.
    const int board_h = std::max(1, H - header_h - bottom_h - (setup.timer_row ? 130 : 80));

    auto* header = new QFrame(this);
    header->setGeometry(x0, 0, rw, header_h);
    auto* header_grid = new QGridLayout(header);
    header_grid->addWidget(label(Element::ShooterName, header, ssize + 4, true), 0, 0);
    header_grid->addWidget(label(Element::ClubName, header, ssize), 0, 1);
    header_grid->addWidget(label(Element::Event, header, ssize + 2), 1, 0);
    header_grid->addWidget(label(Element::Date, header, ssize), 1, 1);
    header_grid->addWidget(label(Element::Discipline, header, ssize + 2, true), 2, 0, 1, 2);
    header_grid->setColumnStretch(0, 3);
    header_grid->setColumnStretch(1, 1);

    auto* board = new QFrame(this);
    board->setGeometry(x0, header_h, rw, board_h);
    board->setFrameStyle(QFrame::Box | QFrame::Sunken);
    scoreboard_ = new QGridLayout(board);
    scoreboard_->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    // Without a timer row these elements are never created, and set_text and set_visible for them
    // do nothing.
    if (setup.timer_row) {
        auto* timer = new QFrame(this);
        timer->setGeometry(x0, header_h + board_h + 10, rw, 95);
        auto* row = new QHBoxLayout(timer);
        for (auto [element, action] :
             {std::pair{Element::SelectProgramButton, Button::SelectProgram},
              std::pair{Element::SetLoadTimeButton, Button::SetLoadTime},
              std::pair{Element::TimerStartButton, Button::TimerStart},
              std::pair{Element::TimerStopButton, Button::TimerStop}}) {
            QPushButton* widget = button(element, action, timer, bsize - 4);
            widget->setMinimumHeight(3 * widget->fontMetrics().lineSpacing());
            row->addWidget(widget);
        }
        auto* description = label(Element::TimerDescription, timer, ssize - 2);
        description->setWordWrap(true);
        set_width_chars(description, 35, rw);
        description->setMinimumHeight(2 * description->fontMetrics().lineSpacing());
        row->addWidget(description, 1);
    }

    auto* controls = new QFrame(this);
    controls->setGeometry(x0, H - bottom_h, rw / 2, bottom_h);
    auto* control_grid = new QGridLayout(controls);
    control_grid->addWidget(button(Element::QuitButton, Button::Quit, controls, bsize), 0, 0);
    control_grid->addWidget(button(Element::AddShotButton, Button::AddShot, controls, bsize), 0, 1);
    // RESET (practice) and ADD SHOT (standalone match) never show together: one column.
    control_grid->addWidget(button(Element::ResetButton, Button::Reset, controls, bsize), 0, 1);
    elements_[Element::ResetButton]->setStyleSheet("background-color: red;");
    control_grid->addWidget(button(Element::ReportButton, Button::Report, controls, bsize), 0, 2);
    auto* shooter = button(Element::ShooterCommandButton, Button::ShooterCommand, controls, bsize);
    shooter->setStyleSheet("background-color: red;");
    control_grid->addWidget(shooter, 0, 3);
    // The status line is kept in its own member, not among the elements, so it is reached through
    // the set_status calls and not through set_text.
    status_ = new QLabel(controls);
    status_->setWordWrap(true);
    set_point_size(status_, bsize);
    // At most three lines, so a long message cannot squeeze the buttons above it.
    status_->setMaximumHeight(status_->fontMetrics().height() * 3);
    control_grid->addWidget(status_, 1, 0, 1, 4);

    auto* boxes = new QFrame(this);
    // rw - rw / 2 rather than rw / 2 again, so an odd width loses no pixel: 835 splits into 417
    // and 418.
    boxes->setGeometry(x0 + rw / 2, H - bottom_h, rw - rw / 2, bottom_h);
    auto* box_layout = new QHBoxLayout(boxes);
    auto* total_box = new QFrame(boxes);
    total_box->setFrameStyle(QFrame::Box | QFrame::Raised);
    auto* total_layout = new QVBoxLayout(total_box);
    auto* total_title = new QLabel("TOTAL SCORE", total_box);
    total_title->setAlignment(Qt::AlignCenter);
    set_point_size(total_title, ssize);
    total_layout->addWidget(total_title);
    total_layout->addWidget(label(Element::Total, total_box, 3 * ssize, true));
    total_layout->addWidget(label(Element::InnerTens, total_box, ssize));
    box_layout->addWidget(total_box);
    auto* time_box = new QFrame(boxes);
    time_box->setFrameStyle(QFrame::Box | QFrame::Raised);
    auto* time_layout = new QVBoxLayout(time_box);
    time_layout->addWidget(label(Element::TimeTitle, time_box, bsize + 8));
    time_layout->addWidget(label(Element::Time, time_box, bsize + 8));
    box_layout->addWidget(time_box);

    // The signs at the top centre are wide enough to reach under the latest score and the shot
    // counter; those stay on top so that a sign never hides them.
    build_coach_view(board);
    for (Element top : {Element::LatestScore, Element::ShotCounter, Element::Accuracy}) {
        elements_[top]->raise();
    }
    place_overlays();
}

// Places the direct children of the face. The buttons inside the target group are left out, since
// their layout positions them within the container.
void ShootingWindow::place_overlays() {
    for (const auto& [element, widget] : elements_) {
        if (widget->parentWidget() == face_ || widget == target_buttons_) anchor(element);
    }
}

// Gives an overlay its natural size and then moves it to its fixed spot on the face. Can be called
// at any time and as often as wanted; before build, or for an element that does not exist, it does
// nothing.
void ShootingWindow::anchor(Element which) {
    QWidget* widget = element(which);
    if (!widget || !face_) return;
    const int side = face_->width();
    // Must come before the width and height are read: the right-aligned and centred places below
    // depend on the size the present text needs.
    widget->adjustSize();
    const int w = widget->width();
    const int h = widget->height();
    switch (which) {
        case Element::SighterMark:
            widget->move(0, 0);
            break;
        // Both have the same place, so they would cover each other if shown together.
        case Element::ShotCounter:
        case Element::Accuracy:
            widget->move(160, 10);
            break;
        case Element::LatestScore:
            // Counted from the right edge: on a face of 1070 a score 200 wide starts at 860, and a
            // wider one grows to the left.
            widget->move(side - w - 10, 10);
            break;
        case Element::LateShotSign:
        case Element::ShotsDoneSign:
        case Element::ShotsRemovedSign:
        case Element::DebugModeSign:
        case Element::ShooterMessage:
        case Element::CalibratingSign:
            widget->move((side - w) / 2, 30);
            break;
        case Element::ZoomOut:
            widget->move(10, side - h - 10);
            // ZoomIn stands to the right of ZoomOut and has to follow when that one changes its
            // width. ZoomIn does not call back, so this ends after one step.
            anchor(Element::ZoomIn);
            break;
        case Element::ZoomIn: {
            const QWidget* out = element(Element::ZoomOut);
            // 10 pixels of margin, the width of ZoomOut and a gap of 10: with ZoomOut 60 wide,
            // ZoomIn starts at 80.
            widget->move(20 + (out ? out->width() : 0), side - h - 10);
            break;
        }
        case Element::Feed:
            widget->move((side - w) / 2, side - h - 10);
            break;
        case Element::TargetButtons:
            widget->move(side - w - 10, side - h - 10);
            break;
        case Element::ShotDirection:
        case Element::ReplayButtons:
        case Element::ReplaySign:
            anchor_coach(which, *widget);
            break;
        default:  // the big elements and signs in the centre
            widget->move((side - w) / 2, (side - h) / 2);
            break;
    }
}

// The image is shown at its own size, centred on the black ground and not scaled to the label.
// Before build there is no face, and the call does nothing.
void ShootingWindow::show_face(const cv::Mat& rgb) {
    if (face_) face_->setPixmap(to_pixmap(rgb));
}

// Null for an element that was not built, such as the timer buttons in a window without a timer
// row; callers have to test for it.
QWidget* ShootingWindow::element(Element element) const {
    auto found = elements_.find(element);
    return found == elements_.end() ? nullptr : found->second;
}

void ShootingWindow::set_text(Element which, const std::string& text) {
    QWidget* widget = element(which);
    if (auto* l = qobject_cast<QLabel*>(widget)) {
        if (which == Element::SighterMark) return;  // a picture, not a text
        l->setText(qt(text));
    } else if (auto* b = qobject_cast<QPushButton*>(widget)) {
        b->setText(qt(text));
    } else {
        // Neither label nor button, such as the TargetButtons container, or not built at all:
        // there is no text to set and nothing to move.
        return;
    }
    // Overlays keep their anchor (centre, right edge) as their text changes.
    if (widget->parentWidget() == face_) {
        anchor(which);
        // ShotDirection is placed again with the latest score, whose left edge has just moved if
        // the new text has another width.
        if (which == Element::LatestScore) anchor(Element::ShotDirection);
    } else if (widget->parentWidget() == target_buttons_) {
        anchor(Element::TargetButtons);
    }
}

void ShootingWindow::set_visible(Element which, bool visible) {
    if (QWidget* widget = element(which)) {
        widget->setVisible(visible);
        // A hidden button takes no room in the group's layout, so the container changes size and
        // must be moved back to its corner at the lower right.
        if (widget->parentWidget() == target_buttons_) anchor(Element::TargetButtons);
    }
}

void ShootingWindow::show_status_colour() {
    if (status_) {
        status_->setStyleSheet(qt("background-color: " + status_colour_ + ";"));
    }
}

// The colour is remembered even when there is no status label yet; the text is not.
void ShootingWindow::set_status(const std::string& text, const Colour& colour) {
    status_colour_ = colour;
    if (status_) status_->setText(qt(text));
    show_status_colour();
}

void ShootingWindow::set_status_text(const std::string& text) {
    if (status_) status_->setText(qt(text));
}

void ShootingWindow::set_status_colour(const Colour& colour) {
    status_colour_ = colour;
    show_status_colour();
}

// Adds one label to the score grid at the row and column the caller gives, then trims the board if
// this opened a new row. Does nothing before build.
void ShootingWindow::add_cell(const ScoreCell& cell) {
    if (!scoreboard_) return;
    auto* widget = new QLabel(qt(cell.text), scoreboard_->parentWidget());
    if (cell.line) {
        // A line shot: a small "L" in the cell's corner; the score and colours stay as they are.
        auto* sign = new QLabel("L", widget);
        sign->setObjectName("line_sign");
        // Half the score's size but not below 6 points: 16 gives 8, while 10 would give 5 and is
        // lifted to 6.
        set_point_size(sign, std::max(6, setup_.scoreboard_fontsize / 2));
        sign->move(3, 1);
        widget->setToolTip("Line shot");
    }
    widget->setAlignment(Qt::AlignCenter);
    const int size = setup_.scoreboard_fontsize;
    switch (cell.kind) {
        case CellKind::Score:
            set_point_size(widget, size);
            // Scores of fewer characters get the width of four digits too, which keeps the columns
            // even. Measured after the point size is set.
            widget->setMinimumWidth(widget->fontMetrics().horizontalAdvance("0000"));
            widget->setStyleSheet("border: 2px ridge gray;");
            break;
        case CellKind::StringNumber:
            set_point_size(widget, size);
            break;
        case CellKind::StringSum:
            set_point_size(widget, size, true);
            widget->setStyleSheet("border: 2px groove gray;");
            break;
    }
    scoreboard_->addWidget(widget, cell.row, cell.column);
    // cells_ and cell_rows_ run in parallel: entry i of one belongs to entry i of the other, and
    // whatever changes one must change the other.
    cells_.push_back(widget);
    cell_rows_.push_back(cell.row);
    // Trimming is needed when a row above the highest so far appears; further cells in the same
    // row leave the number of rows as it is.
    if (cell.row > newest_row_) {
        newest_row_ = cell.row;
        drop_old_rows();
    }
}

// Deletes the cells of rows that have fallen out of the newest kScoreboardRows and closes the gaps
// in both vectors in place. With row 12 the newest, 12 - 12 + 1 = 1 is the first kept and row 0
// goes; up to row 11 nothing is dropped. Kept cells retain their order and their grid row.
void ShootingWindow::drop_old_rows() {
    const int first_kept = newest_row_ - kScoreboardRows + 1;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (cell_rows_[i] < first_kept) {
            delete_cell(*scoreboard_, cells_[i]);
        } else {
            // kept never runs ahead of i, so no entry is overwritten before it has been looked at.
            cells_[kept] = cells_[i];
            cell_rows_[kept] = cell_rows_[i];
            ++kept;
        }
    }
    cells_.resize(kept);
    cell_rows_.resize(kept);
}

void ShootingWindow::clear_cells() {
    for (QLabel* cell : cells_) delete_cell(*scoreboard_, cell);
    cells_.clear();
    cell_rows_.clear();
    // Rows count from the start again on an empty board. With the old number left in place, new
    // rows would not count as newer and drop_old_rows would not run for them.
    newest_row_ = -1;
}

std::optional<int> ShootingWindow::choose_timer_program(int current) {
    // This window is passed as the dialog's parent, so that the dialog belongs to the shooting
    // screen.
    return select_sequence::choose(current, this);
}

// The caller may be the match logic, which this window owns: deleting at once would destroy the
// logic in the middle of its own call. The window vanishes now and is deleted from the event loop.
void ShootingWindow::destroy() {
    hide();
    deleteLater();
}

// Turns a key into the name on_key expects. Arrow keys, Home and End produce no text of their own
// and the space would arrive as a blank, so these are named; other keys go by the text they type.
void ShootingWindow::keyPressEvent(QKeyEvent* event) {
    if (!logic_) return;
    std::string name;
    if (event->key() == Qt::Key_Space) {
        name = "space";
    } else if (event->key() == Qt::Key_Left) {
        name = "Left";
    } else if (event->key() == Qt::Key_Right) {
        name = "Right";
    } else if (event->key() == Qt::Key_Home) {
        name = "Home";
    } else if (event->key() == Qt::Key_End) {
        name = "End";
    } else {
        name = event->text().toStdString();
    }
    // Keys that type nothing, such as Shift alone, end here.
    if (!name.empty()) {
        logic_->on_key(name);
    }
}

void ShootingWindow::closeEvent(QCloseEvent* event) {
    // A logic that has already closed is not asked again, so closing the window after the match
    // ended it does not repeat the question.
    if (logic_ && !logic_->closed()) {
        logic_->on_closing();
        // on_closing reports nothing back itself; whether the close went through is read from
        // closed() afterwards.
        if (!logic_->closed()) {
            event->ignore();  // the shooter cancelled: the shots stay on the screen
            return;
        }
    }
    event->accept();
}

}  // namespace halvik
