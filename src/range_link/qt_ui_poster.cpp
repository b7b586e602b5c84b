#include "range_link/qt_ui_poster.h"

#include <QMetaObject>
#include <QObject>

namespace halvik {

void QtUiThreadPoster::post(std::function<void()> task) {
    // A context already destroyed means the station is shutting down: the task is dropped.
    if (QObject* context = context_.data()) {
        QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
    }
}

}  // namespace halvik
