#pragma once

// The picture of an answer in the result field's hint: its excerpt's trees side by side
// (picture/picture_layout.h), as a hint's picture (forms/hint_picture.h).

#include "explain/excerpt.h"
#include "forms/hint_picture.h"
#include "picture/picture_layout.h"

#include <memory>
#include <optional>
#include <string_view>

class TreePicture : public HintPicture {
public:
    explicit TreePicture(PictureContent content);

    QSize SizeAt(double scale, const QFont& font) const override;
    void Paint(QPainter& painter, double scale, const QFont& font,
               const QPalette& palette) const override;
    // The Place boxes, else the Context ones.
    QRect KeptInView(double scale, const QFont& font) const override;

    // The layout at `scale` in `font`; the last one is kept for the next call.
    const PictureLayout& LayoutAt(double scale, const QFont& font) const;

private:
    PictureContent content_;
    mutable std::optional<PictureLayout> layout_;
    mutable QFont layoutFont_;
};

// The picture of `excerpt` (of the answer for the texts `first` and `second`), or null where it
// draws no tree. Copies what it shows (picture/picture_layout.h's PictureContentOf), so the
// texts may change afterwards.
std::shared_ptr<const HintPicture> AnswerPicture(const AnswerExcerpt& excerpt,
                                                 std::string_view first, std::string_view second);
