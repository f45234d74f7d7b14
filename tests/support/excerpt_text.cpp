/*
 * Turns a tree excerpt into one line of text by walking its boxes once, in the order they are
 * stored. A stack holds the boxes whose parentheses are open, and each box's parent index decides
 * how many of them to close first. The overload for two trees joins the lines of the trees that
 * are present.
 */
#include "support/excerpt_text.h"

#include <cstddef>
#include <vector>

namespace {

void AddTint(std::string& line, const ExcerptBox& box)
{
    if (box.tint.has_value()) {
        line += *box.tint == MarkRole::Place ? "*" : "~";
    }
}

std::string BoxText(const ExcerptBox& box, std::string_view text)
{
    std::string line;
    switch (box.kind) {
    case ExcerptBoxKind::Node:
        line = text.substr(box.label.begin, box.label.end - box.label.begin);
        AddTint(line, box);
        // Only a node whose children are all undrawn gets the count; any drawn child box turns it
        // off.
        if (!box.childrenDrawn && box.childCount > 0) {
            line += "/" + std::to_string(box.childCount);
        }
        if (box.height.has_value()) {
            line += "^" + std::to_string(*box.height);
        }
        break;
    case ExcerptBoxKind::FoldedPath:
        line = "..." + std::to_string(box.folded);
        AddTint(line, box);
        break;
    case ExcerptBoxKind::FoldedSiblings:
        line = "+" + std::to_string(box.folded);
        AddTint(line, box);
        break;
    case ExcerptBoxKind::MissingSlot:
        line = box.folded == 1 ? "_" : "_" + std::to_string(box.folded);
        AddTint(line, box);
        break;
    }
    return line;
}

} // namespace

std::string ExcerptText(const TreeExcerpt& excerpt, std::string_view text)
{
    std::string line;
    std::vector<std::size_t> open; // the boxes whose children are being written
    for (std::size_t k = 0; k < excerpt.boxes.size(); ++k) {
        const ExcerptBox& box = excerpt.boxes[k];
        // Leaving a subtree may close several levels at once, one for each stack entry above the
        // new box's parent.
        while (!open.empty() && open.back() != box.parent) {
            line += ")";
            open.pop_back();
        }
        if (!open.empty()) {
            line += line.back() == '(' ? "" : " ";
        } else if (k > 0) {
            line += " !"; // a second top box, or a parent out of order
        }
        line += BoxText(box, text);
        // A parenthesis opens only when the next box is a child of this one, so "(" is followed by
        // a box.
        if (k + 1 < excerpt.boxes.size() && excerpt.boxes[k + 1].parent == k) {
            line += "(";
            open.push_back(k);
        }
    }
    // Closes what the last box left open.
    line.append(open.size(), ')');
    return line;
}

std::string ExcerptText(const AnswerExcerpt& excerpt, std::string_view first,
                        std::string_view second)
{
    std::string line;
    if (excerpt.first.has_value()) {
        line = "1: " + ExcerptText(*excerpt.first, first);
    }
    if (excerpt.second.has_value()) {
        line += (line.empty() ? "2: " : ", 2: ") + ExcerptText(*excerpt.second, second);
    }
    return line;
}
