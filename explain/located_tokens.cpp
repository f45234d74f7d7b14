// Tokens of a tree text sought by index.

#include "explain/located_tokens.h"

#include <algorithm>

std::vector<TextSpan> TokenSpans(std::string_view text, std::size_t tokenCount,
                                 const std::vector<std::size_t>& tokens)
{
    std::vector<std::size_t> sorted = tokens;
    std::sort(sorted.begin(), sorted.end());
    const std::vector<TextSpan> found = LocateTokens(text, sorted, tokenCount);
    std::vector<TextSpan> spans;
    spans.reserve(tokens.size());
    for (const std::size_t token : tokens) {
        spans.push_back(found[static_cast<std::size_t>(
            std::lower_bound(sorted.begin(), sorted.end(), token) - sorted.begin())]);
    }
    return spans;
}

void AddLabelTokens(const TreeExcerpt& excerpt, std::vector<std::size_t>& tokens)
{
    for (const ExcerptBox& box : excerpt.boxes) {
        if (box.kind == ExcerptBoxKind::Node) {
            tokens.push_back(LabelToken(box.number));
        }
    }
}

void SetLabels(TreeExcerpt& excerpt, const std::vector<TextSpan>& found, std::size_t next)
{
    for (ExcerptBox& box : excerpt.boxes) {
        if (box.kind == ExcerptBoxKind::Node) {
            box.label = found[next++];
        }
    }
}
