#pragma once

// Tokens of a tree text sought by index, for the places of an answer: node N is the pair of
// tokens 2N - 2 (its label) and 2N - 1 (its child count), counted from 0.

#include "explain/excerpt.h"
#include "tree/tree.h"

#include <cstddef>
#include <string_view>
#include <vector>

// Node `number`'s label, as a token index. `number` counts from 1.
inline std::size_t LabelToken(std::size_t number)
{
    return 2 * (number - 1);
}

// The spans of the tokens `tokens` (indices in any order, repeats allowed) of `text`, which
// holds `tokenCount` tokens, in the order asked: one pass over the text from each end
// (LocateTokens), after a sort of the indices with their places. Throws as LocateTokens does.
std::vector<TextSpan> TokenSpans(std::string_view text, std::size_t tokenCount,
                                 const std::vector<std::size_t>& tokens);

// Appends the label tokens of `excerpt`'s node boxes to `tokens`. O(boxes).
void AddLabelTokens(const TreeExcerpt& excerpt, std::vector<std::size_t>& tokens);

// Gives `excerpt`'s node boxes their labels, found in the order AddLabelTokens asked for them
// from `found[next]` on. O(boxes).
void SetLabels(TreeExcerpt& excerpt, const std::vector<TextSpan>& found, std::size_t next);
