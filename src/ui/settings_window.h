#pragma once
// The settings window: the personal and station settings, the target's light, the main
// options, and the target maintenance functions. Closing it stores the fields, saves the
// settings and shows the main window again.

#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace halvik {

class Station;

// The light rules: +10 up to 255 (above 245 straight to 255), -10 down to 0 (below 10 to 0).
int light_up(int brightness);
int light_down(int brightness);
// The level display: the integer part of brightness / 255 x 100.
int light_percent(int brightness);
// The printer factor for a measured box: 140 mm / measured.
double printer_factor(double measured_mm);

class Settings : public QWidget {
    Q_OBJECT
  public:
    explicit Settings(Station& station, QWidget* parent = nullptr);

    // The entry fields in the order they are taken over.
    enum Field { NAME, CLUB, SERIES, SERVER_IP, LANE, SCALE, BAND_MOVE, THRESHOLD, FIELD_COUNT };
    QLineEdit* field(Field f) const { return fields_.at(static_cast<std::size_t>(f)); }
    QLabel* light_display() const { return light_display_; }
    QPushButton* button(const QString& text) const;
    QCheckBox* check_box(const QString& text) const;

    void light_plus();
    void light_minus();
    void update_calibration();
    void check_bluetooth();
    void diagnose();
    void save_log_file();
    void choose_backup_file();
    void printer_calibration();
    // "CLOSE" and the window's close action; false when a field did not parse (the window
    // stays open and a message names the field).
    bool close_settings();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void build_fields(QWidget* column);
    void build_maintenance(QWidget* column);
    void build_light(QWidget* column);
    void build_check_boxes(QWidget* column);
    void light_changed();
    // Takes the fields over in table order; the name of the first that does not parse.
    std::optional<std::string> take_over_fields();

    Station& station_;
    std::array<QLineEdit*, FIELD_COUNT> fields_{};
    QLabel* light_display_ = nullptr;
    bool closed_ = false;
    // Maintenance functions running: their pauses run the event loop, and the window must not
    // go away under them.
    int busy_ = 0;
};

}  // namespace halvik
