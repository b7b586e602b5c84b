/*
 * Supplies wall time and pauses that process window events on the application's thread but simply
 * sleep elsewhere.
 */
#include "target_link/qt_clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <thread>

namespace halvik {

double QtClock::now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since_epoch).count();
}

void QtClock::pause(double seconds) {
    // Written this way round, the test also turns away NaN.
    if (!(seconds > 0)) {
        return;
    }
    // Rounds to whole milliseconds, so 0.001 becomes 1.
    const auto ms = static_cast<int>(std::lround(seconds * 1000));
    auto* app = QCoreApplication::instance();
    // Without an application, or off its thread, there are no windows to keep alive.
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    // Pauses can nest: one started by an event handler must end before this one returns.
    loop.exec();
}

}  // namespace halvik
