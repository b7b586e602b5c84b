#pragma once
// The station's windows on the desktop: the Qt main window, the server frame and the shooting
// windows, created and destroyed as the Station asks.

#include <QPointer>

#include "station/station.h"
#include "ui/main_window_view.h"
#include "ui/qt_prompter.h"

namespace halvik {

class QtStationWindows : public StationWindows {
  public:
    // Dialogs of the prompter are parented to the main window once it exists.
    explicit QtStationWindows(QtPrompter* prompter = nullptr) : prompter_(prompter) {}
    ~QtStationWindows() override;
    QtStationWindows(const QtStationWindows&) = delete;
    QtStationWindows& operator=(const QtStationWindows&) = delete;

    MainWindowView& build_main_window(Station& station) override;
    void show_main_window() override;
    void hide_main_window() override;
    void create_ip_window() override;
    void set_server_status(const std::string& text) override;
    void open_shooting_window(ShootingContext context, WindowMatchPartFactory match_part) override;
    void destroy() override;
    // Deletes every top-level window; the program calls it after its event loop, before the
    // Station they refer to goes.
    void delete_windows();

    QtMainWindowView* main_window() const { return main_window_.data(); }
    // The shooting window opened last, while it exists.
    QWidget* shooting_window() const { return shooting_window_.data(); }

  private:
    QtPrompter* prompter_;
    QPointer<QtMainWindowView> main_window_;
    QPointer<QWidget> shooting_window_;
};

}  // namespace halvik
