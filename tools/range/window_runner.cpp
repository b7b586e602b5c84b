#include "window_runner.h"

#include <QApplication>

#include "ui/range_officer_window.h"

namespace halvik::range {

int run_window(RangeEngine& engine, ResultStore& store, Clock& clock, bool hall_screen) {
    RangeOfficerWindow window(engine, store, clock);
    window.resize(1280, 800);
    window.show();
    if (hall_screen) window.toggle_hall_screen();
    return QApplication::exec();
}

}  // namespace halvik::range
