#pragma once
// The main window as the user sees it: four buttons on the left, the "TARGET STATUS" box on
// the right, the server frame under it when remote control is allowed, the HISTORY button,
// and the message line.
// It holds no rules: buttons, keys and closing go to the Station.

#include <QWidget>
#include <string>

#include "core/views.h"

class QFrame;
class QLabel;
class QPushButton;

namespace halvik {

class Station;

inline constexpr const char* kApplicationTitle = "Halvik Scoring v4.99";

class QtMainWindowView : public QWidget, public MainWindowView {
    Q_OBJECT
  public:
    explicit QtMainWindowView(Station& station, QWidget* parent = nullptr);

    // --- MainWindowView ---
    void set_info_label(const std::string& text, const Colour& colour) override;
    void set_target_label(const std::string& text) override;
    void main_window_message(const std::string& text) override;
    void on_ack() override;
    void show_warning(const std::string& text) override;
    void show_serial_advice(const std::string& text) override;

    // `create_ip_window`: the server frame, built once.
    void create_ip_window();
    void set_server_status(const std::string& text);
    // Refreshes the whole display at once, letting queued window events run.
    static void refresh_display();

    // The practice dialog ("PRACTISE", and "AMMUNITION TEST" after its settings change).
    void open_practise_dialog();
    void open_settings_window();
    // The HISTORY window on the history file, at the current shooter.
    void open_history_window();

    QLabel* info_label() const { return info_label_; }
    QLabel* target_label() const { return target_label_; }
    QLabel* bottom_label() const { return bottom_label_; }
    QLabel* server_status_label() const { return server_status_label_; }
    QLabel* warning_label() const { return warning_label_; }
    QFrame* server_frame() const { return server_frame_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QPushButton* column_button(const char* text, int index);
    // Every key and button runs through this: no failure reaches the event loop.
    template <class Action>
    void guarded(const std::string& action, Action&& run);
    void show_warnings();

    Station& station_;
    QWidget* left_column_ = nullptr;
    QFrame* status_box_ = nullptr;
    QLabel* info_label_ = nullptr;
    QLabel* target_label_ = nullptr;
    QLabel* bottom_label_ = nullptr;
    QFrame* server_frame_ = nullptr;
    QLabel* server_status_label_ = nullptr;
    QLabel* warning_label_ = nullptr;
    std::string warning_text_;
    std::string serial_advice_;
};

// The colour names the engine uses ("red", "green", "yellow") as a label background.
QString background_style(const Colour& colour);

}  // namespace halvik
