// halvik-scoring: the scoring station.

#include <QApplication>
#include <QEvent>
#include <QIcon>

#include "command_line.h"

#include "station/qt_devices.h"
#include "station/station.h"
#include "ui/charts/histogram_view.h"
#include "ui/qt_prompter.h"
#include "ui/qt_station_windows.h"

int main(int argc, char** argv) {
    const halvik::app::StationCommandLine command_line = halvik::app::read_command_line(argc, argv);
    if (command_line.exit_code) {
        return *command_line.exit_code;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Halvik Scoring");
    // The menu's icon on every window; the desktop file name lets the desktop match the two.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/halvik/halvik-scoring.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("halvik-scoring"));
    // Hiding the main window behind a dialog must not end the program; closing it does.
    QApplication::setQuitOnLastWindowClosed(false);

    halvik::QtStationDevices devices;
    halvik::ChartHistogramRenderer histogram;
    halvik::QtPrompter prompter;
    halvik::QtStationWindows windows(&prompter);
    int result = 0;
    {
        halvik::Station station(devices.devices(prompter, histogram), windows);
        station.answer_unfinished_session(command_line.unfinished_session);
        station.start();
        result = QApplication::exec();
        // The windows refer to the station: they go first.
        windows.delete_windows();
    }
    return result;
}
