// The range link's sockets wait in event loops of their threads, which Qt runs only while an
// application object exists, as the station has.

#include <QCoreApplication>

#include "support/qt_test_application.h"

namespace {

[[maybe_unused]] auto* const registered =
    ::testing::AddGlobalTestEnvironment(new halvik::testing::QtTestApplication<QCoreApplication>);

}  // namespace
