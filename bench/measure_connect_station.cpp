// Starts the station as the program does (offscreen Qt platform) and prints the seconds from
// the start of the process until the main window's connection label shows "Connected".
// bench/measure_connect runs it against the virtual target.

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "ui/station_program.h"

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    int result = 1;
    {
        halvik::StationProgram program;
        program.station().start();
        // The label changes during the connection's pauses, which run the event loop: the
        // timer looks at it there too.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            QLabel* label = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (!label) label = widget->findChild<QLabel*>("info_label");
            }
            const QString text = label ? label->text() : QString();
            if (text == "Connected") {
                std::printf("start -> Connected: %.2f s\n", seconds);
                result = 0;
                QApplication::quit();
            } else if (text.startsWith("No ", Qt::CaseInsensitive) || seconds > 120) {
                std::printf("not connected after %.2f s: \"%s\"\n", seconds,
                            text.toUtf8().constData());
                QApplication::quit();
            }
        });
        watch.start(5);
        QApplication::exec();
    }
    return result;
}
