/*
 * Answers a hint's questions about size, painting and the part to keep in view from one layout of
 * the content, made on first demand. All three go through LayoutAt, so they agree for the same
 * scale and font.
 */
#include "picture/tree_picture.h"

#include "picture/picture_paint.h"

#include <utility>

TreePicture::TreePicture(PictureContent content) : content_(std::move(content)) {}

const PictureLayout& TreePicture::LayoutAt(double scale, const QFont& font) const
{
    // Only the last layout is kept: scales 1, 2, 1 lay out three times. A new one overwrites the
    // object that earlier references point to.
    if (!layout_.has_value() || layout_->scale != scale || layoutFont_ != font) {
        layout_ = LayOutPicture(content_, font, scale);
        // The layout's own font is already sized for the scale, so the requested one is kept for
        // comparing.
        layoutFont_ = font;
    }
    return *layout_;
}

QSize TreePicture::SizeAt(double scale, const QFont& font) const
{
    return LayoutAt(scale, font).size;
}

void TreePicture::Paint(QPainter& painter, double scale, const QFont& font,
                        const QPalette& palette) const
{
    PaintPicture(painter, LayoutAt(scale, font), palette);
}

QRect TreePicture::KeptInView(double scale, const QFont& font) const
{
    return LayoutAt(scale, font).kept;
}

std::shared_ptr<const HintPicture> AnswerPicture(const AnswerExcerpt& excerpt,
                                                 std::string_view first, std::string_view second)
{
    if (!excerpt.first.has_value() && !excerpt.second.has_value()) {
        return nullptr;
    }
    return std::make_shared<TreePicture>(PictureContentOf(excerpt, first, second));
}
