#pragma once

#include <QStringList>

#include "platform/desktop/message_box.h"

namespace desktop {

// Test double: records the texts instead of showing them.
class RecordingMessageBox final : public MessageBox {
public:
    void show(const QString& text) override { m_shown.append(text); }
    const QStringList& shown() const { return m_shown; }

private:
    QStringList m_shown;
};

}  // namespace desktop
