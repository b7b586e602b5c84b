#pragma once
// The timer program dialog: the list of timer programs and "SELECT".

#include <QDialog>
#include <optional>

class QListWidget;
class QPushButton;

namespace halvik {

class select_sequence : public QDialog {
    Q_OBJECT
  public:
    // `current` is the line of the program chosen so far; "SELECT" without a new choice keeps it.
    explicit select_sequence(int current, QWidget* parent = nullptr);
    // The line chosen with "SELECT", or none when the dialog was closed otherwise.
    std::optional<int> chosen() const { return chosen_; }
    QListWidget* list() const { return list_; }
    QPushButton* select_button() const { return select_; }

    // Runs the dialog modally and returns the line chosen.
    static std::optional<int> choose(int current, QWidget* parent);

  private:
    QListWidget* list_;
    QPushButton* select_;
    int current_;
    std::optional<int> chosen_;
};

}  // namespace halvik
