#pragma once
// The HISTORY window: a shooter's sessions by discipline, a chart of totals and mean radius
// over time, the personal bests, and any session opened in replay. It reads the history file;
// it changes nothing in it.

#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "history/history_records.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace halvik {

class HistoryWindow : public QWidget {
    Q_OBJECT
  public:
    // Opens on `shooter` when the history has sessions of that name, else on the first name.
    HistoryWindow(std::filesystem::path file, const std::string& shooter,
                  QWidget* parent = nullptr);

    QComboBox* shooter_box() const { return shooter_box_; }
    QComboBox* discipline_box() const { return discipline_box_; }
    QTableWidget* sessions_table() const { return table_; }
    QLabel* bests_label() const { return bests_; }
    QLabel* message_label() const { return message_; }
    QWidget* chart() const { return chart_; }
    // The sessions in the table, oldest first.
    const std::vector<HistorySession>& shown_sessions() const { return shown_; }
    // Opens the session of the table's row in a replay window; returns it (null on failure).
    QWidget* replay_row(int row);

  private:
    void load_shooters(const std::string& preferred);
    void load_disciplines();
    void show_sessions();
    void show_failure(const std::string& what);

    std::filesystem::path file_;
    std::vector<HistorySession> all_;  // the chosen shooter's sessions
    std::vector<HistorySession> shown_;
    QComboBox* shooter_box_ = nullptr;
    QComboBox* discipline_box_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* bests_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* replay_ = nullptr;
    QVBoxLayout* chart_column_ = nullptr;
    QWidget* chart_ = nullptr;
};

}  // namespace halvik
