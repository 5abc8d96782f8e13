#include "platform/desktop/case_insensitive_path.h"

#include <QDir>
#include <QFileInfo>

namespace desktop {
namespace {

// The entries of `dir` spelled as `name` up to case: the exact spelling first when present,
// then the other spellings in name order.
QStringList matchesInDirectory(const QString& dir, const QString& name) {
    QStringList matches;
    if (QFileInfo::exists(dir + u'/' + name)) matches.append(name);
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry != name && entry.compare(name, Qt::CaseInsensitive) == 0) matches.append(entry);
    }
    return matches;
}

// Depth first over every spelling of each name: the first path along which all of `names`
// exist. A disc holds few spellings of one name, so the search stays small.
bool findExisting(const QString& dir, const QStringList& names, qsizetype index, QString& found) {
    if (index == names.size()) {
        found = dir;
        return true;
    }
    for (const QString& entry : matchesInDirectory(dir, names[index])) {
        if (findExisting(dir + u'/' + entry, names, index + 1, found)) return true;
    }
    return false;
}

}  // namespace

QString resolveCaseInsensitive(const QString& root, const QString& backslashPath) {
    const QStringList names = backslashPath.split(u'\\', Qt::SkipEmptyParts);
    if (QString found; findExisting(root, names, 0, found)) return QDir::cleanPath(found);

    // No path leads to an existing file: follow the first spelling of each name as far as
    // one exists, then the rest as given.
    QString path = root;
    bool matching = true;
    for (const QString& name : names) {
        QString next = name;
        if (matching) {
            const QStringList matches = matchesInDirectory(path, name);
            matching = !matches.isEmpty();
            if (matching) next = matches.front();
        }
        path += u'/' + next;
    }
    return QDir::cleanPath(path);
}

}  // namespace desktop
