// TreeText walks with an explicit stack of the nodes still to write, next on top.

#include "tree_text.h"

#include <vector>

std::string TreeText(const tUzel& root)
{
    std::string text;
    std::vector<const tUzel*> toWrite{&root};
    while (!toWrite.empty()) {
        const tUzel* node = toWrite.back();
        toWrite.pop_back();
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(node->value) + ' ' + std::to_string(node->children.size());
        // Pushed last to first, so that the first child is popped next and the text comes out in
        // preorder. The test before the decrement keeps the unsigned index from wrapping when
        // there are no children.
        for (std::size_t k = node->children.size(); k-- > 0;) {
            toWrite.push_back(&node->children[k]);
        }
    }
    return text;
}

// Two nodes give "1 1 2 0"; with the extra leaf, "1 1 2 1 3 0".
std::string ChainText(std::size_t nodes, bool extraLeaf)
{
    std::string text;
    for (std::size_t k = 1; k <= nodes; ++k) {
        const bool last = k == nodes;
        text += std::to_string(k) + (last && !extraLeaf ? " 0" : " 1") + (last ? "" : " ");
    }
    if (extraLeaf) {
        text += ' ' + std::to_string(nodes + 1) + " 0";
    }
    return text;
}

std::string StarText(std::size_t leaves)
{
    std::string text = "0 " + std::to_string(leaves);
    for (std::size_t k = 1; k <= leaves; ++k) {
        text += ' ' + std::to_string(k) + " 0";
    }
    return text;
}

// Spans are half-open byte ranges: "12  5" gives {0, 2} and {4, 5}. Only the space separates, so a
// tab stays inside its token.
std::vector<TextSpan> SplitTokens(std::string_view text)
{
    std::vector<TextSpan> spans;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        const std::size_t begin = at;
        while (at < text.size() && text[at] != ' ') {
            ++at;
        }
        spans.push_back({begin, at});
    }
    return spans;
}
