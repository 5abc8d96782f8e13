#include "platform/desktop/system_locale_from_files.h"

#include <QFile>

#include "platform/desktop/locale_id_map.h"

namespace desktop {
namespace {

constexpr qint64 kMaxFileSize = 64 * 1024;  // these files are a few lines; ignore anything huge

// The value of LANG in a file of KEY=VALUE lines (shell syntax: comments, "export",
// single or double quotes); empty when the file is missing or does not set it.
QString langFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > kMaxFileSize) return {};
    QString lang;
    const QString text = QString::fromUtf8(file.readAll());
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u"export ")) line = line.mid(7).trimmed();
        if (!line.startsWith(u"LANG=")) continue;
        QString value = line.mid(5).trimmed();
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front()) {
            value = value.mid(1, value.size() - 2);
        } else {
            const qsizetype hash = value.indexOf(u'#');
            if (hash >= 0) value = value.left(hash).trimmed();
        }
        lang = value;  // as in a shell, the last assignment wins
    }
    return lang;
}

}  // namespace

QStringList SystemLocaleFromFiles::defaultFiles() {
    return {QStringLiteral("/etc/default/locale"), QStringLiteral("/etc/locale.conf")};
}

SystemLocaleFromFiles::SystemLocaleFromFiles(QStringList files) : m_files(std::move(files)) {}

QString SystemLocaleFromFiles::systemLocaleName() const {
    for (const QString& path : m_files) {
        const QString lang = langFromFile(path);
        if (!lang.isEmpty()) return lang;
    }
    return QStringLiteral("C");
}

std::uint32_t SystemLocaleFromFiles::systemDefaultLcid() const {
    return lcidForLocaleName(systemLocaleName());
}

}  // namespace desktop
