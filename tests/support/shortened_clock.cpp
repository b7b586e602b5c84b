/*
 * Divides real waits by the factor while adding up the pauses as they were asked for.
 */
#include "support/shortened_clock.h"

#include <QEventLoop>
#include <QTimer>
#include <cmath>
#include <thread>

namespace halvik::testing {

double ShortenedClock::now() {
    const auto real = std::chrono::steady_clock::now();
    if (options_.fast_time) {
        return std::chrono::duration<double>(real - started_).count() * factor_;
    }
    return std::chrono::duration<double>(real.time_since_epoch()).count();
}

void ShortenedClock::pause(double seconds) {
    nominal_total += seconds;
    // Zero, negative and NaN waits all return here.
    if (!(seconds > 0)) return;
    if (options_.run_event_loop) {
        QEventLoop loop;
        // At a factor of 10, a pause of 0.25 s becomes a 25 ms timer, which fires once the loop
        // below runs.
        QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000 / factor_)), &loop,
                           &QEventLoop::quit);
        loop.exec();
    } else {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds / factor_));
    }
}

}  // namespace halvik::testing
