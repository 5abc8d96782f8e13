#pragma once

#include <QColor>
#include <QPalette>
#include <cstddef>

// Colour arithmetic for Studio's own colours, so that they read on light and dark palettes.
namespace studio {

// `b` laid over `a` with the given share (0: a, 1: b).
QColor mixColours(const QColor& a, const QColor& b, double share);
// WCAG's relative luminance (0 to 1) and contrast ratio (1 to 21).
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);
// A dark desktop palette (light text on dark grey), to look at and to test colours against.
QPalette darkDesktopPalette();
// Whether `palette` is a dark one (light text on a dark base).
bool isDarkPalette(const QPalette& palette);
// The colour of a reading outside its limits or over range, on a light or a dark palette.
QColor alarmColour(bool dark);
// The colour of the meter at `index` in the window (its panel's mark and its line on the plot),
// for a light or a dark palette; distinct for the first six, then again from the first.
QColor meterColour(std::size_t index, bool dark);

}  // namespace studio
