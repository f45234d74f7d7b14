// Layout: nodes own their children through unique_ptr; the sequence index and the findings of a
// comparison are shared by reference down the recursion, exactly as the descriptions put it.
// Token forms are matched with regular expressions, a different road from the library's
// hand-written scanner.

#include "reference.h"

#include <cstdint>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace reference {
namespace {

struct Node {
    std::int32_t value = 0;
    std::vector<std::unique_ptr<Node>> children;
};

[[noreturn]] void Refuse(const std::string& token)
{
    throw std::runtime_error("'" + token + "' is not a valid integer value");
}

// libstdc++'s default matcher recurses once per character and overflows the stack on tokens of
// some ten thousand characters; its polynomial matcher keeps a set of states instead.
#if defined(__GLIBCXX__)
constexpr auto kSyntax = std::regex::ECMAScript | std::regex_constants::__polynomial;
#else
constexpr auto kSyntax = std::regex::ECMAScript;
#endif

std::int32_t Convert(const std::string& token)
{
    // The digits group starts after every leading zero, so the split is the same whichever way
    // a matcher explores the alternatives.
    static const std::regex decimal("([+-]?)0*([1-9][0-9]*)?", kSyntax);
    static const std::regex hex("(?:\\$|x|X|0x|0X)0*([1-9a-fA-F][0-9a-fA-F]*)?", kSyntax);
    std::smatch match;
    if (std::regex_match(token, match, hex)) {
        const std::string digits = match[1].str();
        // From the second character on: the prefix holds no digit but the 0 of "0x".
        const bool hasDigit = token.find_first_of("0123456789abcdefABCDEF", 1) != std::string::npos;
        if (!hasDigit || digits.size() > 8) {
            Refuse(token);
        }
        const auto pattern = digits.empty() ? 0ul : std::stoul(digits, nullptr, 16);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
    }
    if (std::regex_match(token, match, decimal)) {
        const std::string digits = match[2].str();
        const bool hasDigit = token.find_first_of("0123456789") != std::string::npos;
        if (!hasDigit || digits.size() > 10) {
            Refuse(token);
        }
        long long value = digits.empty() ? 0 : std::stoll(digits);
        if (match[1].str() == "-") {
            value = -value;
        }
        if (value < INT32_MIN || value > INT32_MAX) {
            Refuse(token);
        }
        return static_cast<std::int32_t>(value);
    }
    Refuse(token);
}

bool CheckSequence(const std::vector<std::int32_t>& sequence, long long& position)
{
    position += 2;
    if (sequence.size() % 2 != 0 || position >= static_cast<long long>(sequence.size())) {
        return false;
    }
    const std::int32_t count = sequence[static_cast<std::size_t>(position)];
    for (std::int32_t child = 0; child < count; ++child) {
        if (!CheckSequence(sequence, position)) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<Node> BuildNode(const std::vector<std::int32_t>& sequence, std::size_t& position)
{
    auto node = std::make_unique<Node>();
    node->value = sequence[position];
    const std::int32_t count = sequence[position + 1];
    position += 2;
    if (count < 0) {
        throw std::runtime_error("Range check error");
    }
    node->children.resize(static_cast<std::size_t>(count));
    for (auto& child : node->children) {
        child = BuildNode(sequence, position);
    }
    return node;
}

std::int32_t TreeHeight(const Node& node, std::int32_t depth)
{
    if (node.children.empty()) {
        return depth + 1;
    }
    std::int32_t height = 0;
    for (const auto& child : node.children) {
        height = std::max(height, TreeHeight(*child, depth + 1));
    }
    return height;
}

bool IsBalanced(const Node& node)
{
    bool answer = true;
    for (std::size_t i = 0; i < node.children.size() && answer; ++i) {
        for (std::size_t j = 0; j < node.children.size() && answer; ++j) {
            if (i != j) {
                const std::int32_t a = TreeHeight(*node.children[i], 0);
                const std::int32_t b = TreeHeight(*node.children[j], 0);
                answer = a - b <= 1 && b - a <= 1;
            }
        }
    }
    for (std::size_t i = 0; i < node.children.size() && answer; ++i) {
        answer = IsBalanced(*node.children[i]);
    }
    return answer;
}

struct State {
    bool exchangeSeen = false;
    bool leafSeen = false;
    std::int32_t firstLabel = 0;
    std::int32_t secondLabel = 0;
    std::int32_t leafLabel = 0;
};

bool CompareTrees(const Node& p, const Node& q, State& state)
{
    bool answer = p.value == q.value;
    if (!answer) {
        if (!state.exchangeSeen && !state.leafSeen) {
            state.firstLabel = p.value;
            state.secondLabel = q.value;
            state.exchangeSeen = true;
            answer = true;
        } else if (state.exchangeSeen) {
            answer = q.value == state.firstLabel && p.value == state.secondLabel;
        } else {
            answer = false;
        }
    }
    if (p.children.size() == q.children.size()) {
        for (std::size_t i = 0; i < p.children.size() && answer; ++i) {
            answer = CompareTrees(*p.children[i], *q.children[i], state);
        }
        return answer;
    }
    if (state.exchangeSeen || state.leafSeen) {
        return false;
    }
    const std::size_t a = p.children.size();
    const std::size_t b = q.children.size();
    if (a + 1 != b && b + 1 != a) {
        return false;
    }
    const Node& big = a > b ? p : q;
    const Node& small = a > b ? q : p;
    bool failed = false;
    for (const auto& child : big.children) {
        bool found = false;
        for (const auto& candidate : small.children) {
            if (candidate->value == child->value) {
                found = true;
                break;
            }
        }
        if (found) {
            continue;
        }
        if (child->children.empty() && !state.exchangeSeen && !state.leafSeen && !failed) {
            state.leafSeen = true;
            state.leafLabel = child->value;
        } else {
            failed = true;
            answer = false;
        }
    }
    return answer;
}

} // namespace

std::vector<std::int32_t> ParseSequence(std::string_view text)
{
    std::vector<std::int32_t> sequence;
    std::string token;
    std::size_t index = 0;
    while (index < text.size()) {
        while (index < text.size() && text[index] == ' ') {
            ++index;
        }
        if (index == text.size()) {
            break;
        }
        while (index < text.size() && text[index] != ' ') {
            token += text[index];
            ++index;
        }
        sequence.push_back(Convert(token));
        token.clear();
    }
    return sequence;
}

std::string RunComparison(std::string_view first, std::string_view second)
{
    const auto a = ParseSequence(first);
    const auto b = ParseSequence(second);
    long long positionA = -1;
    if (!CheckSequence(a, positionA)) {
        return "-1";
    }
    long long positionB = -1;
    if (!CheckSequence(b, positionB)) {
        return "-1";
    }
    std::size_t index = 0;
    const auto treeA = BuildNode(a, index);
    index = 0;
    const auto treeB = BuildNode(b, index);
    if (!IsBalanced(*treeA)) {
        return "0";
    }
    State state;
    if (!CompareTrees(*treeA, *treeB, state)) {
        return "1";
    }
    if (state.exchangeSeen) {
        const auto low = std::min(state.firstLabel, state.secondLabel);
        const auto high = std::max(state.firstLabel, state.secondLabel);
        return "1 " + std::to_string(low) + " " + std::to_string(high);
    }
    if (state.leafSeen) {
        // The true negation: -(-2147483648) is 2147483648.
        return "1 " + std::to_string(-static_cast<long long>(state.leafLabel));
    }
    return "1";
}

} // namespace reference
