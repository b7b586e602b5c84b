#pragma once
// The one QApplication of the UI test program, made on first use and kept for the life of the
// process; every UI test file calls ensure_qapplication() before it touches a widget.

#include <QApplication>

namespace halvik::testing {

inline QApplication& ensure_qapplication() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    static QApplication app(argc, argv);
    return app;
}

}  // namespace halvik::testing
