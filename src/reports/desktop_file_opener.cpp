#include <QDesktopServices>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "core/console.h"
#include "reports/file_opener.h"

namespace halvik {

bool DesktopFileOpener::open_file(const std::filesystem::path& file) {
    const QString name = QString::fromStdString(file.string());
#if defined(Q_OS_WIN)
    const bool started = QDesktopServices::openUrl(QUrl::fromLocalFile(name));
#elif defined(Q_OS_LINUX)
    // An argument list, never a shell line: the file name is the user's choice.
    const bool started = QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{name});
#else
    const bool started = true;  // not opened on other systems
#endif
    if (!started) console::printf("Could not open %s", file.string().c_str());
    return started;
}

}  // namespace halvik
