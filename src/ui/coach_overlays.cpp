// The coach's parts of the shooting window: the statistics panel over the scoreboard, the
// replay buttons and sign over the face, the direction under the latest score, and the boxed
// latest score that stays readable over the black aiming mark.

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <tuple>

#include "ui/shooting_window.h"

namespace halvik {
namespace {

// Dark digits in a light box read over every ring colour and over the aiming mark.
constexpr const char* kBoxed =
    "background-color: rgba(255, 255, 255, 225); color: black; border: 2px solid black; "
    "padding: 2px 8px;";
constexpr const char* kScoreCell = "border: 2px ridge gray;";
constexpr const char* kMarkedCell =
    "border: 3px solid red; background-color: yellow; color: black;";

}  // namespace

void ShootingWindow::build_coach_view(QWidget* board) {
    const int bsize = setup_.button_fontsize;
    elements_[Element::LatestScore]->setStyleSheet(kBoxed);
    label(Element::ShotDirection, face_, std::max(8, bsize + 4))->setStyleSheet(kBoxed);

    // Over the lower part of the scoreboard, so the newest rows stay readable above it.
    QLabel* panel =
        label(Element::StatisticsPanel, board, std::max(7, setup_.scoreboard_fontsize - 7));
    panel->setFont([&] {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(std::max(7, setup_.scoreboard_fontsize - 7));
        return font;
    }());
    panel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    panel->setStyleSheet(
        "background-color: rgba(255, 255, 240, 240); color: black; border: 2px solid #404040; "
        "padding: 4px;");
    panel->setGeometry(0, board->height() / 4, board->width(),
                       board->height() - board->height() / 4);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* bar = new QWidget(face_);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    for (auto [text, action, tip] :
         {std::tuple{"|<", Button::ReplayFirst, "Replay from the first shot (Home)"},
          std::tuple{"<", Button::ReplayBack, "One shot back (Left)"},
          std::tuple{">", Button::ReplayForward, "One shot forward (Right)"},
          std::tuple{">|", Button::ReplayLive, "Back to live (End)"}}) {
        auto* b = new QPushButton(text, bar);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(tip);
        QFont font = b->font();
        font.setPointSize(std::max(8, bsize));
        b->setFont(font);
        connect(b, &QPushButton::clicked, this, [this, action] {
            if (logic_) logic_->on_button(action);
        });
        row->addWidget(b);
    }
    bar->hide();
    elements_[Element::ReplayButtons] = bar;
    label(Element::ReplaySign, face_, std::max(8, 2 * bsize))->setStyleSheet(kBoxed);
}

void ShootingWindow::anchor_coach(Element which, QWidget& widget) {
    const int side = face_->width();
    const int w = widget.width();
    const int h = widget.height();
    if (which == Element::ShotDirection) {
        const QWidget* score = element(Element::LatestScore);
        widget.move(side - w - 10, 15 + (score ? score->height() : 0));
    } else if (which == Element::ReplayButtons) {
        const QWidget* zoom = element(Element::ZoomOut);
        widget.move(10, side - h - 20 - (zoom ? zoom->height() : 0));
    } else if (which == Element::ReplaySign) {
        widget.move((side - w) / 2, side - h - 80);
    }
}

void ShootingWindow::set_alert(Element which, bool alert) {
    // Called on every tick: an unchanged style is not set again (that would restyle the label).
    const QString style = alert ? "color: red;" : "";
    QWidget* widget = element(which);
    if (widget && widget->styleSheet() != style) widget->setStyleSheet(style);
}

void ShootingWindow::highlight_cell(int row, int column, bool highlighted) {
    if (!scoreboard_) return;
    QLayoutItem* item = scoreboard_->itemAtPosition(row, column);
    if (auto* cell = item ? qobject_cast<QLabel*>(item->widget()) : nullptr) {
        cell->setStyleSheet(highlighted ? kMarkedCell : kScoreCell);
    }
}

}  // namespace halvik
