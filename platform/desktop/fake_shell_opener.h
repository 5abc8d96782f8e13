#pragma once

#include <QStringList>

#include "platform/desktop/shell_opener.h"

namespace desktop {

// Test double: records every path and answers with a fixed result.
class FakeShellOpener final : public ShellOpener {
public:
    explicit FakeShellOpener(bool result) : m_result(result) {}
    bool open(const QString& path) override {
        m_opened.append(path);
        return m_result;
    }
    const QStringList& opened() const { return m_opened; }

private:
    bool m_result = true;
    QStringList m_opened;
};

}  // namespace desktop
