#include "platform/desktop/xdg_opener.h"

#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>

namespace desktop {
namespace {

// `name` on the absolute entries of PATH only. An empty or relative entry ("", ".", "bin")
// means the current directory or one below it, which for a launcher started from a disc is
// the disc itself: an "xdg-open" placed there must not run.
QString findOnAbsolutePath(const QString& name) {
    QStringList folders;
    for (const QString& folder : qEnvironmentVariable("PATH").split(u':')) {
        if (folder.startsWith(u'/')) folders.append(folder);
    }
    // With no folders, findExecutable would search all of PATH itself.
    return folders.isEmpty() ? QString() : QStandardPaths::findExecutable(name, folders);
}

}  // namespace

XdgOpener::XdgOpener(std::chrono::milliseconds bound, QString openerName)
    : m_bound(bound), m_openerName(std::move(openerName)) {}

bool XdgOpener::open(const QString& path) {
    if (!QFileInfo::exists(path)) return false;
    const QString opener = findOnAbsolutePath(m_openerName);
    if (opener.isEmpty()) return false;

    // Deliberately not owned by anyone: the destructor of a running QProcess kills it, and
    // what was started must outlive this call and this program. An opener that ends while
    // the program runs cleans itself up.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted(static_cast<int>(m_bound.count()))) {
        delete process;
        return false;
    }
    if (!process->waitForFinished(static_cast<int>(m_bound.count()))) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return ok;
}

}  // namespace desktop
