#pragma once

#include <QIcon>
#include <QImage>

namespace vantorel {

// The launcher's pictures, drawn in code.

// A handheld meter, 198 x 78 in 24-bit colour. It is shown stretched to 185 x 153, so
// it is drawn squeezed by the inverse of that stretch.
QImage meterPicture();
// The logo, 54 x 12, with a transparent background.
QImage logo();
// A waveform on a screen, in the 16 colours of the classic palette; size 16 or 32.
QImage iconImage(int size);
QIcon programIcon();

}  // namespace vantorel
