#pragma once

#include <QString>

namespace desktop {

// The root of the disc the program runs from: the directory that the "\..." paths of the
// disc are relative to.
class DiscRoot {
public:
    virtual ~DiscRoot() = default;
    // An absolute directory; empty when there is none.
    virtual QString rootPath() const = 0;
};

}  // namespace desktop
