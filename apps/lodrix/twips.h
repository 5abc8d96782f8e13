#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

namespace lodrix {

// Form sizes are given in twips (1/1440 inch); pixels follow the screen's logical dpi.
inline int twipsToPixels(int twips, int dpi) {
    return (twips * dpi + 720) / 1440;
}

inline QRect twipsRect(const QWidget& w, int left, int top, int width, int height) {
    const int dx = w.logicalDpiX(), dy = w.logicalDpiY();
    return {twipsToPixels(left, dx), twipsToPixels(top, dy), twipsToPixels(width, dx),
            twipsToPixels(height, dy)};
}

inline QSize twipsSize(const QWidget& w, int width, int height) {
    return {twipsToPixels(width, w.logicalDpiX()), twipsToPixels(height, w.logicalDpiY())};
}

}  // namespace lodrix
