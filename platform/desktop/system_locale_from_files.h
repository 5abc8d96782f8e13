#pragma once

#include <QString>
#include <QStringList>

#include "platform/desktop/system_locale.h"

namespace desktop {

// The system-wide default locale as configured for the machine: the LANG value of Debian's
// /etc/default/locale or systemd's /etc/locale.conf (the first file that sets it). The
// process environment (LANG, LC_ALL) is the user's locale and is never consulted.
class SystemLocaleFromFiles final : public SystemLocale {
public:
    static QStringList defaultFiles();

    explicit SystemLocaleFromFiles(QStringList files = defaultFiles());

    // The configured locale name, "C" when no file sets LANG.
    QString systemLocaleName() const;
    std::uint32_t systemDefaultLcid() const override;

private:
    QStringList m_files;
};

}  // namespace desktop
