#include "editor/text_mark.h"

#include <QPalette>

QColor MarkBackground(const QPalette& palette, TextMarkRole role)
{
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor tint(255, 184, 0);
    const bool dark = base.lightness() < 128;
    const double strength =
        role == TextMarkRole::Place ? (dark ? 0.38 : 0.45) : (dark ? 0.2 : 0.22);
    auto mix = [&](int from, int to) {
        return static_cast<int>(from + (to - from) * strength + 0.5);
    };
    return QColor(mix(base.red(), tint.red()), mix(base.green(), tint.green()),
                  mix(base.blue(), tint.blue()));
}
