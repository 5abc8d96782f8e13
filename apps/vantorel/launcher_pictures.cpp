/*
 * Draws the launcher's three pictures with QPainter instead of loading them from files: a meter
 * scene, a small name logo and a program icon. meterPicture draws into a 198 x 78 image through a
 * scale that lets drawMeter use the 185 x 153 coordinates of the label that shows it. logo fits a
 * text path into a fixed box. iconImage draws on a 16-unit grid scaled to the requested size, and
 * programIcon bundles the 16 and 32 pixel versions.
 */
#include "apps/vantorel/launcher_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cmath>
#include <numbers>

namespace vantorel {
namespace {

constexpr QSize kMeterSize{198, 78};
constexpr QSizeF kShownSize{185, 153};
constexpr QSize kLogoSize{54, 12};

// Colours of the 16-colour palette that the icon keeps to.
constexpr QRgb kBlack = 0xff000000;
constexpr QRgb kGrey = 0xff808080;
constexpr QRgb kSilver = 0xffc0c0c0;
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kGreen = 0xff00ff00;
constexpr QRgb kDarkGreen = 0xff008000;
constexpr QRgb kNavy = 0xff000080;

void drawMeter(QPainter& p) {
    // Work in the shown 185 x 153 space; the picture is stretched back to it on screen.
    p.scale(kMeterSize.width() / kShownSize.width(), kMeterSize.height() / kShownSize.height());

    QLinearGradient sky(0, 0, 0, kShownSize.height());
    sky.setColorAt(0, QColor(0xe8, 0xee, 0xf6));
    sky.setColorAt(1, QColor(0x9f, 0xb4, 0xcc));
    p.fillRect(QRectF(QPointF(0, 0), kShownSize), sky);

    // Test leads coming in from the left.
    p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, 120), QPointF(30, 128));
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, 138), QPointF(30, 134));

    // Holster and body.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf0, 0xb0, 0x20));
    p.drawRoundedRect(QRectF(28, 6, 92, 144), 14, 14);
    p.setBrush(QColor(0x3a, 0x3f, 0x46));
    p.drawRoundedRect(QRectF(35, 13, 78, 130), 9, 9);

    // Display with a reading.
    p.setBrush(QColor(0xb8, 0xc8, 0xa8));
    p.drawRoundedRect(QRectF(42, 20, 64, 34), 3, 3);
    QFont digits(QStringLiteral("Monospace"));
    digits.setStyleHint(QFont::Monospace);
    digits.setPixelSize(17);
    digits.setBold(true);
    p.setFont(digits);
    p.setPen(QColor(0x20, 0x28, 0x20));
    p.drawText(QRectF(42, 20, 62, 28), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("1.266"));
    QFont unit = digits;
    unit.setPixelSize(7);
    p.setFont(unit);
    p.drawText(QRectF(44, 44, 60, 9), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("kΩ"));

    // Range switch.
    const QPointF centre(74, 112);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x22, 0x26));
    p.drawEllipse(centre, 22, 22);
    p.setBrush(QColor(0x60, 0x66, 0x70));
    p.drawEllipse(centre, 15, 15);
    p.setPen(QPen(QColor(0xf0, 0xf0, 0xf0), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(-9, -9));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe0, 0xe0, 0xe0));
    for (int i = 0; i < 9; ++i) {
        // The nine dots run from 0.8π to 2.2π in steps of 0.175π. With y pointing down, i = 0 sits
        // lower left, i = 4 at 1.5π sits straight above the knob and i = 8 sits lower right, at
        // radius 27, just outside the 22-unit knob.
        const double angle = std::numbers::pi * (0.8 + 1.4 * i / 8.0);
        p.drawEllipse(centre + QPointF(27 * std::cos(angle), 27 * std::sin(angle)), 1.5, 1.5);
    }

    // Input jacks.
    const QColor jacks[] = {QColor(0xc0, 0x20, 0x20), QColor(0x10, 0x10, 0x10),
                            QColor(0xc0, 0x20, 0x20)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(jacks[i]);
        // The jacks sit at x 52, 74 and 96, so the middle one lines up under the switch centre at
        // x 74.
        p.drawEllipse(QPointF(52 + 22 * i, 140), 4, 4);
    }
}

}  // namespace

QImage meterPicture() {
    QImage image(kMeterSize, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawMeter(p);
    return image;
}

QImage logo() {
    QImage image(kLogoSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A red bar and the name in navy.
    p.fillRect(QRect(0, 2, 3, 9), QColor(0xd0, 0x10, 0x10));
    // The name in navy, squeezed to fit the space right of the bar.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setBold(true);
    QPainterPath name;
    name.addText(0, 0, font, QStringLiteral("ZENTARA"));
    const QRectF bounds = name.boundingRect();
    const QRectF target(5, 1.5, kLogoSize.width() - 6, kLogoSize.height() - 3);
    // The transform maps the text's bounding box onto the 48 x 9 target at (5, 1.5). It moves the
    // box corner to the origin, scales it, then moves it to the target, because later QTransform
    // calls apply to points first. The name therefore starts two pixels right of the three-pixel
    // bar and leaves one pixel free on the right.
    QTransform fit;
    fit.translate(target.left(), target.top());
    fit.scale(target.width() / bounds.width(), target.height() / bounds.height());
    fit.translate(-bounds.left(), -bounds.top());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(kNavy));
    p.drawPath(fit.map(name));
    return image;
}

QImage iconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const double u = size / 16.0;  // drawn on a 16-unit grid
    // u is 1 for a 16-pixel icon and 2 for a 32-pixel one. No antialiasing hint is set, so edges
    // are not blended into colours outside the listed palette.
    p.scale(u, u);
    // Case and screen.
    p.fillRect(QRectF(0, 1, 16, 13), QColor(kSilver));
    p.fillRect(QRectF(0, 13, 16, 1), QColor(kGrey));
    p.fillRect(QRectF(1, 2, 14, 10), QColor(kBlack));
    p.fillRect(QRectF(5, 14, 6, 1), QColor(kGrey));
    p.fillRect(QRectF(3, 15, 10, 1), QColor(kGrey));
    // Grid and waveform.
    p.fillRect(QRectF(1, 7, 14, 1 / u), QColor(kDarkGreen));
    p.fillRect(QRectF(8, 2, 1 / u, 10), QColor(kDarkGreen));
    p.setPen(QPen(QColor(kGreen), size >= 32 ? 1.8 / u : 1 / u));
    QPainterPath wave;
    // 57 points span x 1.5 to 14.5. With a period of 6.5 units that is exactly two cycles,
    // swinging 3.5 units about y = 7, so y stays between 3.5 and 10.5, inside the screen's rows 2
    // to 12.
    for (int i = 0; i <= 56; ++i) {
        const double x = 1.5 + 13.0 * i / 56.0;
        const double y = 7 - 3.5 * std::sin(2 * std::numbers::pi * (x - 1.5) / 6.5);
        if (i == 0)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    p.drawPath(wave);
    p.fillRect(QRectF(13, 12.5, 1, 0.5), QColor(kWhite));
    p.end();
    return image;
}

QIcon programIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(iconImage(16)));
    icon.addPixmap(QPixmap::fromImage(iconImage(32)));
    return icon;
}

}  // namespace vantorel
