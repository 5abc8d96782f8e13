#pragma once

#include <QString>

namespace desktop {

// The desktop's "open": starts a program file, or opens a document with the application
// registered for its type.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    // True when the file was handed over and its opening has begun.
    virtual bool open(const QString& path) = 0;
};

}  // namespace desktop
