#include "ui/qt_station_windows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QList>
#include <QWidget>

#include "ui/shooting_window.h"

namespace halvik {

QtStationWindows::~QtStationWindows() {
    delete_windows();
}

void QtStationWindows::delete_windows() {
    // A dialog parented to another window goes with it: each is deleted only if still there.
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        windows.append(widget);
    }
    for (const QPointer<QWidget>& widget : windows) {
        delete widget.data();
    }
}

MainWindowView& QtStationWindows::build_main_window(Station& station) {
    main_window_ = new QtMainWindowView(station);
    if (prompter_ != nullptr) {
        prompter_->set_parent(main_window_);
    }
    main_window_->show();
    // "Connecting" is on the screen before anything waits on the target.
    QtMainWindowView::refresh_display();
    return *main_window_;
}

void QtStationWindows::show_main_window() {
    if (main_window_ != nullptr) {
        main_window_->show();
        main_window_->raise();
        QtMainWindowView::refresh_display();
    }
}

void QtStationWindows::hide_main_window() {
    if (main_window_ != nullptr) {
        main_window_->hide();
    }
}

void QtStationWindows::create_ip_window() {
    if (main_window_ != nullptr) {
        main_window_->create_ip_window();
    }
}

void QtStationWindows::set_server_status(const std::string& text) {
    if (main_window_ != nullptr) {
        main_window_->set_server_status(text);
    }
}

void QtStationWindows::open_shooting_window(ShootingContext context,
                                            WindowMatchPartFactory match_part) {
    auto* window = open_shooting_view(std::move(context), std::move(match_part));
    shooting_window_ = window;
    window->show();
}

void QtStationWindows::destroy() {
    // Every other window goes without its own closing operation (a shooting window writes no
    // exit lines to the match log). They are deleted once the event loop has ended
    // (delete_windows), when no code of theirs can be waiting in a pause.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        widget->hide();
    }
    QCoreApplication::quit();
}

}  // namespace halvik
