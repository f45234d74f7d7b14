#pragma once

// Paints a laid-out picture (picture/picture_layout.h) in a palette's colours: boxes on the
// palette's base, as the fields' texts are, the Place and Context boxes in the fields' mark
// tints and outlined in their marks' line colours (editor/text_mark.h), the Place bold, lines,
// texts and the other outlines in the text colour.

#include "picture/picture_layout.h"

class QPainter;
class QPalette;

// Paints `layout` with `painter`, whose unit is the device pixel of the layout's scale, its
// origin at the picture's top left. Leaves the painter as it found it. O(boxes + lines + texts).
void PaintPicture(QPainter& painter, const PictureLayout& layout, const QPalette& palette);
