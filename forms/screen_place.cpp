#include "forms/screen_place.h"

#include <algorithm>

namespace {

// The start nearest to `start` of a span of `length` that lies within [low, high); `low` when
// the span is longer than that.
int FitSpan(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length));
}

} // namespace

QPoint PlaceWithin(QPoint place, QSize frame, const QRect& available)
{
    return {
        FitSpan(place.x(), frame.width(), available.left(), available.left() + available.width()),
        FitSpan(place.y(), frame.height(), available.top(), available.top() + available.height())};
}
