#include "platform/desktop/mount_disc_root.h"

#include <QDir>
#include <QStorageInfo>

namespace desktop {

QString MountDiscRoot::rootPath() const {
    const QString current = QDir::currentPath();
    if (current.isEmpty()) return {};  // the current directory was removed
    const QStorageInfo storage(current);
    return storage.isValid() ? storage.rootPath() : QString();
}

}  // namespace desktop
