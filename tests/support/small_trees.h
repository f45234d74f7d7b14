#pragma once

// Small random trees and edits of them, for checking the library against the reference model.
// Every choice is drawn from `choose`, so a seeded generator and a fuzzer's bytes both drive it.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct SmallTree {
    std::int32_t label = 0;
    std::vector<SmallTree> children;
};

// A number in [0, bound), bound > 0.
using Choose = std::function<std::uint32_t(std::uint32_t bound)>;

// Choices drawn uniformly from a std::mt19937 seeded with `seed`, for the seeded tests.
Choose SeededChoose(std::uint32_t seed);

// A tree of at most `maxNodes` nodes (at least one), of any shape.
SmallTree RandomTree(const Choose& choose, int maxNodes);

// A balanced tree of the given height (at least 1), with at most `maxChildren` per node.
SmallTree RandomBalancedTree(const Choose& choose, int height, int maxChildren);

// One edit: a changed label, two labels exchanged, a leaf added or a leaf removed, a subtree
// removed, or a copy of a subtree added among its siblings.
void EditTree(SmallTree& tree, const Choose& choose);

// A tree of at most `maxNodes` nodes (at least one), of any shape, its labels drawn from
// [0, labels).
SmallTree RandomLabelledTree(const Choose& choose, int maxNodes, std::uint32_t labels);

// One edit of a subtree, as a person edits structured data: a node's label changed (to another
// from [0, labels)), a subtree removed, a new subtree of one to three nodes added, or a subtree
// moved to another place outside itself. The root is never removed or moved.
void EditSubtree(SmallTree& tree, const Choose& choose, std::uint32_t labels);

// The tree text, with runs of spaces of random length between the numbers when `choose` is
// given.
std::string SmallTreeText(const SmallTree& tree, const Choose* spacing = nullptr);

// One edit of a text that may break its encoding: a token dropped, added or made negative.
void EditText(std::string& text, const Choose& choose);

struct TextPair {
    std::string first;
    std::string second;
};

// `base` and a copy after up to `maxEdits` tree edits, as texts (with random spacing when
// `randomSpacing`), one of them now and then edited by EditText, in either order.
TextPair RelatedTexts(const SmallTree& base, const Choose& choose, std::uint32_t maxEdits,
                      bool randomSpacing);

using Comparison = std::string (*)(std::string_view first, std::string_view second);

// The result line of `compare`, or "error: " and the message of the std::runtime_error it
// raised.
std::string Outcome(Comparison compare, const std::string& first, const std::string& second);

// The numbers `tokenise` reads from `text`, each followed by a space, or "error: " and the
// message of the std::runtime_error it raised.
template <class Tokenise>
std::string TokensOutcome(Tokenise tokenise, std::string_view text)
{
    try {
        std::string numbers;
        for (const std::int32_t number : tokenise(text)) {
            numbers += std::to_string(number);
            numbers += ' ';
        }
        return numbers;
    } catch (const std::runtime_error& error) {
        return std::string("error: ") + error.what();
    }
}
