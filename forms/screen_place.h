#pragma once

// Keeping a window's frame inside the available area of its screen.

#include <QPoint>
#include <QRect>
#include <QSize>

// The place nearest to `place` for a frame of `frame` size that lies within `available`:
// `place` itself when the frame fits there. Where the frame is larger than the area it goes
// onto the area's top and left edges, so that its title bar stays reachable.
QPoint PlaceWithin(QPoint place, QSize frame, const QRect& available);
