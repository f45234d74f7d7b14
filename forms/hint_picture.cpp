#include "forms/hint_picture.h"

#include <algorithm>

namespace {

bool Fits(QSize size, QSize room)
{
    return size.width() <= room.width() && size.height() <= room.height();
}

} // namespace

QRect HintPicture::KeptInView(double /*scale*/, const QFont& /*font*/) const
{
    return {};
}

double FittingScale(const HintPicture& picture, const QFont& font, double scale, QSize room)
{
    const double smallest = scale * kSmallestHintShrink;
    double tried = scale;
    // A picture grows about in proportion to its scale, but its texts and lines round to whole
    // pixels: each try shrinks by the share that is too large, and a little more.
    for (int attempt = 0; attempt < 6; ++attempt) {
        const QSize size = picture.SizeAt(tried, font);
        if (Fits(size, room) || tried <= smallest) {
            return tried;
        }
        const double share =
            std::min(static_cast<double>(room.width()) / std::max(1, size.width()),
                     static_cast<double>(room.height()) / std::max(1, size.height()));
        tried = std::max(smallest, tried * std::min(share, 1.0) * (attempt == 0 ? 1.0 : 0.97));
    }
    return std::max(smallest, tried);
}
