// The list keeps the answer's entries as they came; only the current index moves. The marks
// are made afresh at each step, which costs the kept entries (at most kKeptChanges), small
// beside the request and the paint that follow it.

#include "window/difference_list.h"

#include <algorithm>
#include <utility>

namespace {

// Tokens of a tree text stand apart by spaces alone.
bool IsSpace(char c)
{
    return c == ' ';
}

} // namespace

TextSpan ShownSpan(TextSpan span, std::string_view text)
{
    if (span.begin != span.end || text.empty()) {
        return span;
    }
    std::size_t begin = std::min(span.begin, text.size());
    std::size_t end = begin;
    while (end < text.size() && !IsSpace(text[end])) {
        ++end;
    }
    if (end == begin) {
        // After a node's last child: the token before, the last count of its subtree.
        while (begin > 0 && IsSpace(text[begin - 1])) {
            --begin;
        }
        end = begin;
        while (begin > 0 && !IsSpace(text[begin - 1])) {
            --begin;
        }
    }
    return {begin, end};
}

void DifferenceList::Reset(Differences differences)
{
    differences_ = std::move(differences);
    current_ = 0;
}

void DifferenceList::Clear()
{
    Reset({});
}

const AnswerExcerpt* DifferenceList::CurrentExcerpt() const
{
    if (Empty() || current_ >= differences_.excerpts.size()) {
        return nullptr;
    }
    return &differences_.excerpts[current_];
}

void DifferenceList::Step(bool forward)
{
    const std::size_t count = differences_.changes.size();
    if (count == 0) {
        return;
    }
    current_ = forward ? (current_ + 1 == count ? 0 : current_ + 1)
                       : (current_ == 0 ? count - 1 : current_ - 1);
}

std::vector<TextMark> DifferenceList::Marks(int tree, std::string_view text) const
{
    const std::vector<Change>& changes = differences_.changes;
    std::vector<TextMark> marks;
    if (changes.empty()) {
        return marks;
    }
    const auto sideOf = [tree](const Change& change) -> const ChangeSide& {
        return tree == 1 ? change.first : change.second;
    };
    marks.reserve(changes.size());
    const auto mark = [&text](const ChangeSide& side, TextMarkRole role) {
        const TextSpan shown = ShownSpan(side.span, text);
        return TextMark{shown.begin, shown.end, role};
    };
    marks.push_back(mark(sideOf(changes[current_]), TextMarkRole::Place));
    for (std::size_t k = 0; k < changes.size(); ++k) {
        if (k != current_) {
            marks.push_back(mark(sideOf(changes[k]), TextMarkRole::Context));
        }
    }
    return marks;
}
