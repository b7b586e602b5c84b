#pragma once
// The diagnostics window: the four microphone labels, "CALIBRATE TEMP" and the temperature.
// While it is open the station is in DIAGNOSE and every poll tick refreshes it.

#include <QWidget>
#include <array>
#include <functional>

#include "target_link/diagnostics.h"

class QLabel;

namespace halvik {

class Station;

class Diagnostic_window : public QWidget, public DiagnosticsView, public DiagnosticsRefresh {
    Q_OBJECT
  public:
    // Sends "d" and puts the station into DIAGNOSE; on_closed runs once the window has gone
    // (the settings window shows itself again).
    Diagnostic_window(Station& station, std::function<void()> on_closed, QWidget* parent = nullptr);

    // --- DiagnosticsView ---
    void set_mic_on(int microphone) override;
    void set_temperature_text(const std::string& text) override;
    void set_counters_text(const std::string& text) override;
    // --- DiagnosticsRefresh: the tick's refresh, kept safe from a close during its pause ---
    void refresh() override;

    void cal_temp();
    Diagnostics& logic() { return diagnostics_; }
    QLabel* mic_label(int microphone) const {
        return mics_.at(static_cast<std::size_t>(microphone - 1));
    }
    QLabel* temperature_label() const { return temperature_; }
    QLabel* counters_label() const { return counters_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    Station& station_;
    Diagnostics diagnostics_;
    std::function<void()> on_closed_;
    std::array<QLabel*, 4> mics_{};
    QLabel* temperature_ = nullptr;
    QLabel* counters_ = nullptr;
    bool refreshing_ = false;
    bool closed_ = false;
};

}  // namespace halvik
