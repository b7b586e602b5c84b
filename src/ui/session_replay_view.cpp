/*
 * Steps through the shots of a stored session, drawing the target face as it stood after each one.
 * The position k_ counts the shots shown, from 1, and is 0 only when there are none. Buttons and
 * keys both go through go_to(), which brings the position into range and has show_step() redraw
 * face and label.
 */
#include "ui/session_replay_view.h"

#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "history/history_csv.h"
#include "history/replay_face.h"
#include "session/discipline_catalogue.h"

namespace halvik {
namespace {

constexpr int kFaceSize = 560;

QPixmap face_pixmap(const cv::Mat& rgb) {
    // The image borrows the matrix's pixels without copying, so the pixmap must be made while the
    // matrix is alive. The row step is passed because rows may be padded.
    const QImage image(rgb.data, rgb.cols, rgb.rows, static_cast<qsizetype>(rgb.step),
                       QImage::Format_RGB888);
    return QPixmap::fromImage(
        image.scaled(kFaceSize, kFaceSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

}  // namespace

SessionReplayView::SessionReplayView(HistorySession session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(std::move(session)) {
    steps_ = replay_steps(session_.shots);
    // The replay opens on the last step, with the whole session on the face.
    k_ = steps_.size();
    replay_face(session_.discipline, steps_, 0);  // a discipline without a face fails here
    setWindowTitle(QString::fromStdString("Replay: " + session_.shooter + ", " +
                                          discipline_display_name(session_.discipline) + ", " +
                                          session_date_text(session_)));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);

    auto* column = new QVBoxLayout(this);
    face_ = new QLabel(this);
    face_->setObjectName("replay_face");
    face_->setFixedSize(kFaceSize, kFaceSize);
    column->addWidget(face_);
    label_ = new QLabel(this);
    label_->setObjectName("replay_label");
    QFont big = label_->font();
    big.setPointSize(16);
    label_->setFont(big);
    column->addWidget(label_);

    auto* buttons = new QHBoxLayout;
    const struct {
        const char* text;
        const char* name;
        std::function<std::size_t()> target;
    } actions[] = {
        {"|<", "first_button", [] { return std::size_t{1}; }},
        {"<", "back_button", [this] { return k_ > 1 ? k_ - 1 : k_; }},
        {">", "forward_button", [this] { return k_ + 1; }},
        {">|", "last_button", [this] { return steps_.size(); }},
    };
    for (const auto& action : actions) {
        auto* button = new QPushButton(action.text, this);
        button->setObjectName(action.name);
        button->setFocusPolicy(Qt::NoFocus);  // the arrow keys stay with the window
        // The target is worked out at the click, from the position at that moment.
        connect(button, &QPushButton::clicked, this,
                [this, target = action.target] { go_to(target()); });
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    show_step();
}

void SessionReplayView::go_to(std::size_t k) {
    // The empty case is split off because std::clamp needs its lower bound to be no greater than
    // its upper one, and 1 to 0 would break that.
    k_ = steps_.empty() ? 0 : std::clamp<std::size_t>(k, 1, steps_.size());
    show_step();
}

void SessionReplayView::show_step() {
    face_->setPixmap(face_pixmap(replay_face(session_.discipline, steps_, k_)));
    if (k_ == 0) {
        label_->setText("No counted shots");
        return;
    }
    // Positions count from 1 and the vector from 0, so position 1 is element 0; the return above
    // keeps 0 from getting here.
    const HistoryShot& shot = steps_[k_ - 1];
    char score[32];
    // With decimals a score reads "10.4", without them "9".
    std::snprintf(score, sizeof score, session_.decimals ? "%.1f" : "%.0f", shot.score);
    QString text = QString("Shot %1 of %2: %3").arg(k_).arg(steps_.size()).arg(score);
    if (shot.kind == "miss") text += " (miss)";
    if (shot.inner_ten) text += " (inner ten)";
    label_->setText(text);
}

void SessionReplayView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            go_to(k_ > 1 ? k_ - 1 : k_);
            return;
        case Qt::Key_Right:
            go_to(k_ + 1);
            return;
        case Qt::Key_Home:
            go_to(1);
            return;
        case Qt::Key_End:
            go_to(steps_.size());
            return;
        default:
            // Other keys go to the base class, so Qt's own handling of them still works.
            QWidget::keyPressEvent(event);
    }
}

}  // namespace halvik
