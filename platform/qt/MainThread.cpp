#include "platform/qt/MainThread.h"

#include <QCoreApplication>

namespace mulvo {

void postToMainThread(std::function<void()> task) {
    // The application object lives for the whole run, so no receiver can go
    // away between posting and running; the task guards its own objects.
    if (QCoreApplication* application = QCoreApplication::instance()) postTo(*application, std::move(task));
}

} // namespace mulvo
