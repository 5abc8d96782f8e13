#pragma once

#include <QIcon>
#include <QImage>

namespace vantorel {

// The launcher's pictures, drawn in code.
class LauncherPictures {
public:
    // A handheld meter, 198 x 78 in 24-bit colour. It is shown stretched to 185 x 153, so
    // it is drawn squeezed by the inverse of that stretch.
    static QImage meterPicture();
    // The logo, 54 x 12, with a transparent background.
    static QImage logo();
    // A waveform on a screen, in the 16 colours of the classic palette; size 16 or 32.
    static QImage iconImage(int size);
    static QIcon programIcon();
};

}  // namespace vantorel
