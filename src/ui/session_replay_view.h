#pragma once
// A past session replayed on its face, read-only: Left and Right step back and forward through
// its shots, Home goes to the first, End to the last (as do the buttons); the face shows shots
// 1..k with the k-th red, and the line under it names shot k.

#include <QWidget>
#include <vector>

#include "history/history_records.h"

class QLabel;

namespace halvik {

class SessionReplayView : public QWidget {
    Q_OBJECT
  public:
    // Opens on the last shot. Throws HistoryError for a discipline without a face.
    explicit SessionReplayView(HistorySession session, QWidget* parent = nullptr);

    std::size_t step() const { return k_; }
    std::size_t steps() const { return steps_.size(); }
    QLabel* face() const { return face_; }
    QLabel* shot_label() const { return label_; }
    void go_to(std::size_t k);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void show_step();

    HistorySession session_;
    std::vector<HistoryShot> steps_;
    std::size_t k_ = 0;
    QLabel* face_ = nullptr;
    QLabel* label_ = nullptr;
};

}  // namespace halvik
