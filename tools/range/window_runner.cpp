#include "window_runner.h"

#include <QApplication>

#include "ui/range_officer_window.h"

namespace halvik::range {

int run_window(RangeEngine& engine, ResultStore& store, Clock& clock) {
    RangeOfficerWindow window(engine, store, clock);
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}

}  // namespace halvik::range
