#pragma once

// Tree texts for tests and benchmarks: writing a built tree back out, and large shapes.

#include "tree/tree.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The tree text of the subtree under `root`, one space between numbers. Any depth.
std::string TreeText(const tUzel& root);

// The span of every token of `text`, split at runs of spaces the slow way, one byte at a time.
std::vector<TextSpan> SplitTokens(std::string_view text);

// A path of `nodes` nodes labelled 1, 2, ...; with `extraLeaf`, the last node gets a child.
std::string ChainText(std::size_t nodes, bool extraLeaf = false);

// A root labelled 0 with `leaves` leaves labelled 1, 2, ...
std::string StarText(std::size_t leaves);
