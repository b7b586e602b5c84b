/*
 * Handles this thread's pending Qt events, for about 20 ms at most.
 */
#include "support/eventually.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace halvik::testing {

void run_events() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace halvik::testing
