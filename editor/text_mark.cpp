// The marks' colours are points on the straight line in sRGB from the palette's base colour to
// an amber, found by bisection at the relative luminance (WCAG 2.x) that gives the wanted
// lightness or contrast: along that line luminance changes monotonically, and the amber keeps
// the hue, lighter or darker.

#include "editor/text_mark.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include <QPalette>

namespace {

const QColor kTintAmber(240, 165, 0);
const QColor kDeepAmber(150, 95, 0);     // lines on a light base
const QColor kBrightAmber(255, 200, 60); // lines on a dark base

// The linear light of each 8-bit sRGB channel value, made once: a colour's luminance is then
// three look-ups, and a bisection costs next to nothing in a paint.
const std::array<double, 256>& LinearChannels()
{
    static const std::array<double, 256> channels = [] {
        std::array<double, 256> made{};
        for (std::size_t value = 0; value < made.size(); ++value) {
            const double c = static_cast<double>(value) / 255.0;
            made[value] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return made;
    }();
    return channels;
}

double Luminance(const QColor& color)
{
    const std::array<double, 256>& linear = LinearChannels();
    const auto channel = [&linear](int value) {
        return linear[static_cast<std::size_t>(std::clamp(value, 0, 255))];
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) +
           0.0722 * channel(color.blue());
}

// CIE L* of a relative luminance and back (white is 1 and L* 100).
double Lightness(double luminance)
{
    return luminance > 216.0 / 24389 ? 116 * std::cbrt(luminance) - 16 : luminance * 24389.0 / 27;
}

double LuminanceOfLightness(double lightness)
{
    return lightness > 8 ? std::pow((lightness + 16) / 116, 3) : lightness * 27.0 / 24389;
}

QColor Mix(const QColor& from, const QColor& to, double share)
{
    const auto channel = [share](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * share));
    };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

// The colour between `from` and `to` whose luminance is `target`, or `to` when the target
// lies beyond it.
QColor Toward(const QColor& from, const QColor& to, double target)
{
    const double start = Luminance(from);
    const double end = Luminance(to);
    if ((target - start) * (end - start) <= 0) {
        return from;
    }
    if (std::abs(target - start) >= std::abs(end - start)) {
        return to;
    }
    double low = 0;
    double high = 1;
    for (int step = 0; step < 12; ++step) { // to a 4096th of the way: below a channel's step
        const double middle = (low + high) / 2;
        const double reached = Luminance(Mix(from, to, middle));
        if (std::abs(reached - start) < std::abs(target - start)) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return Mix(from, to, high);
}

struct Sides {
    QColor base;
    QColor text;
    bool dark; // the text is lighter than the base
};

Sides SidesOf(const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    return {base, text, Luminance(text) > Luminance(base)};
}

} // namespace

QColor MarkBackground(const QPalette& palette, TextMarkRole role)
{
    const Sides sides = SidesOf(palette);
    const bool place = role == TextMarkRole::Place;
    const double step = sides.dark ? (place ? 30 : 14) : (place ? -22 : -8);
    const double lightness = std::clamp(Lightness(Luminance(sides.base)) + step, 0.0, 100.0);
    double target = LuminanceOfLightness(lightness);
    // A little above 4.5:1, so that rounding to whole channels keeps it.
    constexpr double kTextContrast = 4.6;
    const double text = Luminance(sides.text);
    target = sides.dark ? std::min(target, (text + 0.05) / kTextContrast - 0.05)
                        : std::max(target, (text + 0.05) * kTextContrast - 0.05);
    return Toward(sides.base, kTintAmber, target);
}

QColor MarkOutline(const QPalette& palette, TextMarkRole role)
{
    const Sides sides = SidesOf(palette);
    const QColor& amber = sides.dark ? kBrightAmber : kDeepAmber;
    if (role == TextMarkRole::Place) {
        return amber;
    }
    constexpr double kLineContrast = 3.2;
    const double base = Luminance(sides.base);
    return Toward(sides.base, amber,
                  sides.dark ? (base + 0.05) * kLineContrast - 0.05
                             : (base + 0.05) / kLineContrast - 0.05);
}
