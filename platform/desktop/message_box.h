#pragma once

#include <QString>

namespace desktop {

// A modal message with one OK button, titled with the application title.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void show(const QString& text) = 0;
};

}  // namespace desktop
