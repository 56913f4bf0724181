#pragma once
// Reads a widget's border off its pixels.
#include <QImage>
#include <QPalette>
#include <QString>
#include <QWidget>

// Empty when w's border is etched: a lowered outer bevel (dark at the top and
// left, light at the bottom and right) around a raised inner one (light at the
// top and left, dark at the bottom and right). Otherwise the first pixel that differs.
inline QString etchedBevelFault(QWidget* w)
{
    const QImage image = w->grab().toImage();
    const QRgb dark = w->palette().color(QPalette::Dark).rgb();
    const QRgb light = w->palette().color(QPalette::Light).rgb();
    const int cx = image.width() / 2;
    const int cy = image.height() / 2;
    const int r = image.width() - 1;
    const int b = image.height() - 1;
    const struct {
        const char* where;
        int x, y;
        QRgb want;
    } checks[] = {
        {"outer top", cx, 0, dark},       {"inner top", cx, 1, light},  {"inner bottom", cx, b - 1, dark},
        {"outer bottom", cx, b, light},   {"outer left", 0, cy, dark},  {"inner left", 1, cy, light},
        {"inner right", r - 1, cy, dark}, {"outer right", r, cy, light},
    };
    for (const auto& c : checks)
        if (image.pixel(c.x, c.y) != c.want)
            return QStringLiteral("%1 of %2 at (%3, %4) is %5, not %6")
                .arg(QLatin1String(c.where), w->objectName())
                .arg(c.x)
                .arg(c.y)
                .arg(QColor(image.pixel(c.x, c.y)).name(), QColor(c.want).name());
    return {};
}
