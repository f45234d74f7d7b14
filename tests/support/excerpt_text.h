#pragma once

// An excerpt written as a short line, for table rows and failure messages: each node as its
// label, then "*" in the Place tint or "~" in the Context tint, "/N" for a fold marker over N
// children not drawn, "^H" for a height written under it, and its drawn children in
// parentheses; "...N" a folded path, "+N" folded siblings, "_" a missing slot ("_N" for N of
// them), with their tints. "1(2* 3)" is a root 1 with the children 2, in the Place tint, and 3.

#include "explain/excerpt.h"

#include <string>
#include <string_view>

// `excerpt`, its labels read from `text`, the text it was gathered from.
std::string ExcerptText(const TreeExcerpt& excerpt, std::string_view text);

// Both trees of `excerpt`: "1: ..., 2: ...", a tree not drawn left out; "" for neither.
std::string ExcerptText(const AnswerExcerpt& excerpt, std::string_view first,
                        std::string_view second);
