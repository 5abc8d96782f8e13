#include "case_insensitive_path.h"

#include <QDir>
#include <QFileInfo>

namespace desktop {
namespace {

// The entry of `dir` spelled as `name` up to case; empty when there is none.
QString matchInDirectory(const QString& dir, const QString& name) {
    if (QFileInfo::exists(dir + u'/' + name)) return name;
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
    }
    return {};
}

}  // namespace

QString CaseInsensitivePath::resolve(const QString& root, const QString& backslashPath) {
    QString path = root;
    bool matching = true;
    for (const QString& name : backslashPath.split(u'\\', Qt::SkipEmptyParts)) {
        QString found;
        if (matching) {
            found = matchInDirectory(path, name);
            matching = !found.isEmpty();
        }
        path += u'/' + (matching ? found : name);
    }
    return QDir::cleanPath(path);
}

}  // namespace desktop
