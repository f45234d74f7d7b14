// Tokens of a tree text sought by index.

#include "explain/located_tokens.h"

#include <algorithm>
#include <utility>

std::vector<TextSpan> TokenSpans(std::string_view text, std::size_t tokenCount,
                                 const std::vector<std::size_t>& tokens)
{
    // Each token beside the place it was asked at, sorted by token: the spans found in that
    // order go straight back to their places, with no search.
    std::vector<std::pair<std::size_t, std::size_t>> asked;
    asked.reserve(tokens.size());
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        asked.emplace_back(tokens[k], k);
    }
    std::sort(asked.begin(), asked.end());
    std::vector<std::size_t> sorted;
    sorted.reserve(asked.size());
    for (const std::pair<std::size_t, std::size_t>& entry : asked) {
        sorted.push_back(entry.first);
    }
    const std::vector<TextSpan> found = LocateTokens(text, sorted, tokenCount);
    std::vector<TextSpan> spans(tokens.size());
    for (std::size_t r = 0; r < asked.size(); ++r) {
        spans[asked[r].second] = found[r];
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
