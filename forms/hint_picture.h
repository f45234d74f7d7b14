#pragma once

// A picture that a control's hint shows under its text (forms/control.h). The hint knows
// nothing of what the picture shows: it asks its size at a scale, picks the scale that fits
// the screen, and has it painted.
//
// A scale is device pixels per device-independent pixel of the picture as it is meant to be
// seen: the screen's device pixel ratio, times a factor below 1 where the picture is shrunk to
// fit. A picture measures and paints its texts at that scale, so that they come out crisp.

#include <QRect>
#include <QSize>

class QFont;
class QPainter;
class QPalette;

class HintPicture {
public:
    virtual ~HintPicture() = default;

    // The picture's size in device pixels at `scale` (> 0), its texts in `font` (sized for
    // scale 1). Grows with the scale, about in proportion.
    virtual QSize SizeAt(double scale, const QFont& font) const = 0;

    // Paints the picture at `scale` with `painter`, whose unit is the device pixel and whose
    // origin is the picture's top left, in `font` and `palette`'s colours.
    virtual void Paint(QPainter& painter, double scale, const QFont& font,
                       const QPalette& palette) const = 0;

    // The part of the picture at `scale`, in its device pixels, that stays in view when the
    // picture has to be cut to fit: by default its top left corner.
    virtual QRect KeptInView(double scale, const QFont& font) const;
};

// The smallest share of its natural size that a picture is shrunk to; where even that does not
// fit, it is cut around what it keeps in view.
inline constexpr double kSmallestHintShrink = 0.6;

// The scale to show `picture` at: `scale` (the screen's device pixel ratio) where the picture
// fits `room` (device pixels) there, else the largest scale that fits, down to
// `scale * kSmallestHintShrink`. A handful of measurements at most.
double FittingScale(const HintPicture& picture, const QFont& font, double scale, QSize room);
