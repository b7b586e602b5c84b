// The web server is made of Qt objects, which want an application object on the thread that
// uses them, as the range program has.

#include <QCoreApplication>

#include "support/qt_test_application.h"

namespace {

[[maybe_unused]] auto* const registered =
    ::testing::AddGlobalTestEnvironment(new halvik::testing::QtTestApplication<QCoreApplication>);

}  // namespace
