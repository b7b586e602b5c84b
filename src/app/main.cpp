// halvik-scoring: the scoring station.

#include <QApplication>
#include <QEvent>

#include "target_link/qt_clock.h"
#include "target_link/qt_serial_port.h"
#include "target_link/serial_ports.h"
#include "windows/qt_prompter.h"
#include "windows/qt_station_windows.h"
#include "windows/station.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Halvik Scoring");
    // Hiding the main window behind a dialog must not end the program; closing it does.
    QApplication::setQuitOnLastWindowClosed(false);

    halvik::QtSerialPortFactory factory;
    halvik::QtClock clock;
    halvik::QtPrompter prompter;
    halvik::QtStationWindows windows(&prompter);
    int result = 0;
    {
        halvik::Station station(
            {factory, clock, prompter, halvik::system_port_lister(factory, clock)}, windows);
        station.start();
        result = QApplication::exec();
        // The windows refer to the station: they go first.
        windows.delete_windows();
    }
    return result;
}
