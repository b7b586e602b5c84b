// halvik-scoring: the scoring station.

#include <QApplication>
#include <QEvent>
#include <QIcon>

#include "command_line.h"

#include "ui/station_program.h"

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

    halvik::StationProgram program;
    program.station().answer_unfinished_session(command_line.unfinished_session);
    program.station().start();
    return QApplication::exec();
}
