#pragma once

#include "platform/desktop/disc_root.h"

namespace desktop {

// The mount point of the file system that holds the current directory, looked up anew at
// each call (e.g. /media/cdrom when started from anywhere on the disc).
class MountDiscRoot final : public DiscRoot {
public:
    QString rootPath() const override;
};

}  // namespace desktop
