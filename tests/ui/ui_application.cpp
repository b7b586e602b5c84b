// The one QApplication of the UI tests; ensure_qapplication() finds this instance.

#include <QApplication>

#include "support/qt_test_application.h"

namespace {

[[maybe_unused]] auto* const registered =
    ::testing::AddGlobalTestEnvironment(new halvik::testing::QtTestApplication<QApplication>);

}  // namespace
