#pragma once

#include "platform/desktop/message_box.h"

namespace desktop {

// A QMessageBox over the active window, titled with the application's display name.
class QtMessageBox final : public MessageBox {
public:
    void show(const QString& text) override;
};

}  // namespace desktop
