#pragma once
// The range officer's window: the event and its start list (an editable table, saved as CSV),
// the lanes table, the commands for every lane of the relay or the selected ones, the timed
// phases with their countdown, and the results board of the relay. It drives the range engine
// on the window's thread: a timer ticks the engine and refreshes what is shown.

#include <QString>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QTimer;

namespace halvik {
class Clock;
}

namespace halvik::range {

class HallScreen;
class RangeEngine;
class RangeLanesModel;
class ResultStore;
class StartListModel;

class RangeOfficerWindow : public QWidget {
    Q_OBJECT
  public:
    // The command buttons in their order: the button's text, the message type the engine sends.
    static const std::vector<std::pair<QString, std::string>>& command_buttons();

    // tick_ms 0: no timer, the owner calls tick_and_refresh() (the tests, on their own clock).
    // The store is the engine's, read for the result lists.
    RangeOfficerWindow(RangeEngine& engine, ResultStore& store, Clock& clock, int tick_ms = 250,
                       QWidget* parent = nullptr);

    void open_event(const QString& name);
    // Reads a start list file into the editor and hands it to the engine.
    bool load_start_list_file(const QString& path);
    // Checks the edited list with the start list reader, writes it and hands it to the engine;
    // false, with the line at fault in the message, when it is refused.
    bool save_start_list(const QString& path);
    void init_relay(int relay);
    // The button's command for every lane of the relay or for the selected lanes.
    void send_command(const QString& button);
    void select_lanes(const std::vector<int>& lanes);
    // The result list of the relay or of the whole event: a PDF when the name ends in ".pdf",
    // else CSV. False, with why in the message, when there is nothing to list or no file.
    bool export_results(bool whole_event, const QString& path);

    // The hall screen, full screen on the second monitor when there is one; again: closed.
    void toggle_hall_screen();
    HallScreen* hall_screen() const { return hall_screen_; }

    void tick_and_refresh();
    void refresh();

    // What the tests and the officer read.
    RangeLanesModel& lanes_model() { return *lanes_model_; }
    StartListModel& start_list_model() { return *start_list_model_; }
    QTableView* lanes_view() const { return lanes_view_; }
    QTableWidget* results_board() const { return results_; }
    QLabel* countdown_label() const { return countdown_; }
    QLabel* message_label() const { return message_; }
    QRadioButton* all_lanes_choice() const { return all_lanes_; }
    QRadioButton* selected_lanes_choice() const { return selected_lanes_; }
    QSpinBox* sighting_minutes() const { return sighting_minutes_; }
    QSpinBox* match_minutes() const { return match_minutes_; }
    QSpinBox* light_percent() const { return light_percent_; }
    QPushButton* button(const QString& text) const;

  private:
    QWidget* build_event_bar();
    QWidget* build_start_list_editor();
    QWidget* build_commands();
    QWidget* build_results();
    void tell(const QString& text, bool fault = false);
    void refresh_countdown();
    void refresh_results();
    void choose_start_list_file();
    void choose_save_file();
    void choose_export_file(bool whole_event);

    RangeEngine& engine_;
    ResultStore& store_;
    Clock& clock_;
    QString event_;
    RangeLanesModel* lanes_model_ = nullptr;
    StartListModel* start_list_model_ = nullptr;
    QTableView* lanes_view_ = nullptr;
    QTableView* start_list_view_ = nullptr;
    QTableWidget* results_ = nullptr;
    QLabel* results_title_ = nullptr;
    QLabel* countdown_ = nullptr;
    QLabel* message_ = nullptr;
    QLineEdit* event_name_ = nullptr;
    QSpinBox* relay_ = nullptr;
    QRadioButton* all_lanes_ = nullptr;
    QRadioButton* selected_lanes_ = nullptr;
    QSpinBox* sighting_minutes_ = nullptr;
    QSpinBox* match_minutes_ = nullptr;
    QSpinBox* light_percent_ = nullptr;
    QString start_list_path_;
    QTimer* timer_ = nullptr;
    HallScreen* hall_screen_ = nullptr;
};

}  // namespace halvik::range
