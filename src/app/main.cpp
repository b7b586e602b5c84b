// halvik-scoring: the scoring station.

#include <QApplication>
#include <QEvent>

#include "station/qt_devices.h"
#include "station/station.h"
#include "ui/charts/histogram_view.h"
#include "ui/qt_prompter.h"
#include "ui/qt_station_windows.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Halvik Scoring");
    // Hiding the main window behind a dialog must not end the program; closing it does.
    QApplication::setQuitOnLastWindowClosed(false);

    halvik::QtStationDevices devices;
    halvik::ChartHistogramRenderer histogram;
    halvik::QtPrompter prompter;
    halvik::QtStationWindows windows(&prompter);
    int result = 0;
    {
        halvik::Station station(devices.devices(prompter, histogram), windows);
        station.start();
        result = QApplication::exec();
        // The windows refer to the station: they go first.
        windows.delete_windows();
    }
    return result;
}
