#pragma once
// Posts tasks into the Qt event loop of the thread that owns `context` (the application
// object or the main window), so they run between two ticks of the user-interface thread.

#include <QPointer>

#include "range_link/ui_poster.h"

class QObject;

namespace halvik {

class QtUiThreadPoster : public UiThreadPoster {
  public:
    explicit QtUiThreadPoster(QObject* context) : context_(context) {}
    void post(std::function<void()> task) override;

  private:
    QPointer<QObject> context_;
};

}  // namespace halvik
