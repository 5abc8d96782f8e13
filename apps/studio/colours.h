#pragma once

#include <QColor>
#include <QPalette>

// Colour arithmetic for Studio's own colours, so that they read on light and dark palettes.
namespace studio {

// `b` laid over `a` with the given share (0: a, 1: b).
QColor mixColours(const QColor& a, const QColor& b, double share);
// WCAG's relative luminance (0 to 1) and contrast ratio (1 to 21).
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);
// A dark desktop palette (light text on dark grey), to look at and to test colours against.
QPalette darkDesktopPalette();

}  // namespace studio
