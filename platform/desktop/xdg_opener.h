#pragma once

#include <QString>
#include <chrono>

#include "platform/desktop/shell_opener.h"

namespace desktop {

// Opens a file with the desktop's opener, `xdg-open` found on the absolute folders of PATH
// (never an empty, "." or relative entry), the path passed as its one argument (no shell).
// Fails when the file is missing, the opener is missing or the opener exits with an error. Some openers wait for the application they start, so one
// still running after the bound counts as success and is left to run on.
class XdgOpener final : public ShellOpener {
public:
    static constexpr std::chrono::milliseconds kDefaultBound{2000};

    explicit XdgOpener(std::chrono::milliseconds bound = kDefaultBound,
                       QString openerName = QStringLiteral("xdg-open"));

    bool open(const QString& path) override;

private:
    std::chrono::milliseconds m_bound = kDefaultBound;
    QString m_openerName;
};

}  // namespace desktop
