// Layout: nodes own their children through unique_ptr; the sequence index and the findings of a
// comparison are shared by reference down the recursion, exactly as the descriptions put it.
// Token forms are matched with regular expressions, a different road from the library's
// hand-written scanner.
//
// Places: every token keeps its bytes and every node its preorder number and its tokens, and
// each recursion notes where it decided the first time it does: the innermost node whose child
// check failed, the node where the balance test failed, the pairs where the comparison recorded
// or refused a change.

#include "reference.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace reference {
namespace {

struct Token {
    std::int32_t value = 0;
    TextSpan span;
};

struct Node {
    std::int32_t value = 0;
    std::vector<std::unique_ptr<Node>> children;
    std::size_t number = 0; // in preorder, from 1
    TextSpan label;
    TextSpan count;
};

// An error of the request: its message, and the text and token at fault.
struct Failure {
    std::string message;
    int text = 0;
    TextSpan span;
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

std::vector<Token> Tokenise(std::string_view text, int which)
{
    std::vector<Token> tokens;
    std::string token;
    std::size_t index = 0;
    while (index < text.size()) {
        while (index < text.size() && text[index] == ' ') {
            ++index;
        }
        if (index == text.size()) {
            break;
        }
        const std::size_t begin = index;
        while (index < text.size() && text[index] != ' ') {
            token += text[index];
            ++index;
        }
        try {
            tokens.push_back({Convert(token), {begin, index}});
        } catch (const std::runtime_error& error) {
            throw Failure{error.what(), which, {begin, index}};
        }
        token.clear();
    }
    return tokens;
}

// `waiting`: the pair index of the innermost node whose children ran out, the first time a
// child's check fails.
bool CheckSequence(const std::vector<Token>& sequence, long long& position, long long& waiting)
{
    position += 2;
    if (sequence.size() % 2 != 0 || position >= static_cast<long long>(sequence.size())) {
        return false;
    }
    const long long mine = position;
    const std::int32_t count = sequence[static_cast<std::size_t>(position)].value;
    for (std::int32_t child = 0; child < count; ++child) {
        if (!CheckSequence(sequence, position, waiting)) {
            if (waiting < 0) {
                waiting = mine / 2;
            }
            return false;
        }
    }
    return true;
}

std::unique_ptr<Node> BuildNode(const std::vector<Token>& sequence, std::size_t& position,
                                int which)
{
    auto node = std::make_unique<Node>();
    node->number = position / 2 + 1;
    node->value = sequence[position].value;
    node->label = sequence[position].span;
    node->count = sequence[position + 1].span;
    const std::int32_t count = sequence[position + 1].value;
    position += 2;
    if (count < 0) {
        throw Failure{"Range check error", which, node->count};
    }
    node->children.resize(static_cast<std::size_t>(count));
    for (auto& child : node->children) {
        child = BuildNode(sequence, position, which);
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

// `unbalanced`: the node where a pair of heights failed, the first time one does.
bool IsBalanced(const Node& node, const Node*& unbalanced)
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
    if (!answer && unbalanced == nullptr) {
        unbalanced = &node;
    }
    for (std::size_t i = 0; i < node.children.size() && answer; ++i) {
        answer = IsBalanced(*node.children[i], unbalanced);
    }
    return answer;
}

enum class Recorded { Nothing, Exchange, Leaf };

struct State {
    bool exchangeSeen = false;
    bool leafSeen = false;
    std::int32_t firstLabel = 0;
    std::int32_t secondLabel = 0;
    std::int32_t leafLabel = 0;
    // Where: the pair of the recorded exchange; the recorded leaf and the pair it was found
    // under; the pair where the answer first became false, whether the labels or the child
    // counts failed there, and what had been recorded when that pair was reached.
    const Node* exchangeP = nullptr;
    const Node* exchangeQ = nullptr;
    const Node* leaf = nullptr;
    const Node* leafP = nullptr;
    const Node* leafQ = nullptr;
    const Node* failedP = nullptr;
    const Node* failedQ = nullptr;
    bool failedAtChildren = false;
    Recorded before = Recorded::Nothing;
};

bool CompareTrees(const Node& p, const Node& q, State& state)
{
    const Recorded before = state.exchangeSeen ? Recorded::Exchange
                            : state.leafSeen   ? Recorded::Leaf
                                               : Recorded::Nothing;
    const auto fail = [&](bool atChildren) {
        if (state.failedP == nullptr) {
            state.failedP = &p;
            state.failedQ = &q;
            state.failedAtChildren = atChildren;
            state.before = before;
        }
    };
    bool answer = p.value == q.value;
    if (!answer) {
        if (!state.exchangeSeen && !state.leafSeen) {
            state.firstLabel = p.value;
            state.secondLabel = q.value;
            state.exchangeSeen = true;
            state.exchangeP = &p;
            state.exchangeQ = &q;
            answer = true;
        } else if (state.exchangeSeen) {
            answer = q.value == state.firstLabel && p.value == state.secondLabel;
        } else {
            answer = false;
        }
        if (!answer) {
            fail(false);
        }
    }
    if (p.children.size() == q.children.size()) {
        for (std::size_t i = 0; i < p.children.size() && answer; ++i) {
            answer = CompareTrees(*p.children[i], *q.children[i], state);
        }
        return answer;
    }
    if (state.exchangeSeen || state.leafSeen) {
        fail(true);
        return false;
    }
    const std::size_t a = p.children.size();
    const std::size_t b = q.children.size();
    if (a + 1 != b && b + 1 != a) {
        fail(true);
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
            state.leaf = child.get();
            state.leafP = &p;
            state.leafQ = &q;
        } else {
            failed = true;
            answer = false;
        }
    }
    if (!answer) {
        fail(true);
    }
    return answer;
}

TextSpan PairOf(const Node& node)
{
    return {node.label.begin, node.count.end};
}

// The marks of one text; a mark inside one already there adds nothing.
void AddMark(std::vector<Mark>& marks, TextSpan span, MarkRole role)
{
    const bool inside = std::any_of(marks.begin(), marks.end(), [&](const Mark& mark) {
        return mark.span.begin <= span.begin && span.end <= mark.span.end;
    });
    if (!inside) {
        marks.push_back({span, role});
    }
}

std::vector<Mark>& MarksOf(AnswerPlaces& places, int text)
{
    return text == 1 ? places.firstMarks : places.secondMarks;
}

std::optional<std::size_t>& AtOf(AnswerPlaces& places, int text)
{
    return text == 1 ? places.firstAt : places.secondAt;
}

void RefusedPlaces(const std::vector<Token>& sequence, int text, long long waiting,
                   AnswerPlaces& places)
{
    places.tree = text;
    if (sequence.empty()) {
        places.kind = AnswerKind::EmptyText;
        return;
    }
    const TextSpan last = sequence.back().span;
    if (sequence.size() % 2 != 0) {
        places.kind = AnswerKind::OddCount;
        AtOf(places, text) = last.begin;
        AddMark(MarksOf(places, text), last, MarkRole::Place);
        return;
    }
    places.kind = AnswerKind::EndsInsideTree;
    const auto pair = static_cast<std::size_t>(waiting);
    places.node = pair + 1;
    AtOf(places, text) = sequence[2 * pair].span.begin;
    AddMark(MarksOf(places, text), {sequence[2 * pair].span.begin, sequence[2 * pair + 1].span.end},
            MarkRole::Place);
    AddMark(MarksOf(places, text), last, MarkRole::Context);
}

void UnbalancedPlaces(const Node& node, AnswerPlaces& places)
{
    places.kind = AnswerKind::NotBalanced;
    places.node = node.number;
    const Node* tallest = nullptr;
    const Node* shortest = nullptr;
    std::int32_t high = 0;
    std::int32_t low = 0;
    for (const auto& child : node.children) {
        const std::int32_t height = TreeHeight(*child, 0);
        if (tallest == nullptr || height > high) {
            tallest = child.get();
            high = height;
        }
        if (shortest == nullptr || height < low) {
            shortest = child.get();
            low = height;
        }
    }
    places.firstNumber = high;
    places.secondNumber = low;
    places.firstAt = node.label.begin;
    places.firstMarks = {{node.label, MarkRole::Place},
                         {tallest->label, MarkRole::Context},
                         {shortest->label, MarkRole::Context}};
}

// The recorded leaf's pair in the tree that has it, the pair that lacks it in the other;
// returns the tree that has it.
int LeafMarks(const State& state, MarkRole role, AnswerPlaces& places)
{
    const bool inFirst = state.leafP->children.size() > state.leafQ->children.size();
    const int tree = inFirst ? 1 : 2;
    AddMark(MarksOf(places, tree), PairOf(*state.leaf), role);
    AddMark(MarksOf(places, 3 - tree), PairOf(inFirst ? *state.leafQ : *state.leafP), role);
    return tree;
}

void ExchangeMarks(const State& state, MarkRole role, AnswerPlaces& places)
{
    AddMark(places.firstMarks, state.exchangeP->label, role);
    AddMark(places.secondMarks, state.exchangeQ->label, role);
}

// Whether two subtrees are the same, node for node.
bool Same(const Node& p, const Node& q)
{
    if (p.value != q.value || p.children.size() != q.children.size()) {
        return false;
    }
    for (std::size_t i = 0; i < p.children.size(); ++i) {
        if (!Same(*p.children[i], *q.children[i])) {
            return false;
        }
    }
    return true;
}

// The last node of `node`'s subtree in preorder.
const Node& LastInPreorder(const Node& node)
{
    return node.children.empty() ? node : LastInPreorder(*node.children.back());
}

// One tree's side of the parting at `node`, whose children [begin, end) differ; its Place mark.
void PartingSideOf(const Node& node, std::size_t begin, std::size_t end, bool atChildren,
                   PartingSide& side, std::vector<Mark>& marks)
{
    side.label = node.value;
    side.childCount = node.children.size();
    if (atChildren) {
        side.run = {begin, end};
    }
    if (atChildren && begin < end) {
        const Node& first = *node.children[begin];
        const Node& last = LastInPreorder(*node.children[end - 1]);
        side.runNodes = {first.number, last.number};
        side.at = first.label.begin;
        AddMark(marks, {first.label.begin, last.count.end}, MarkRole::Place);
    } else {
        side.at = node.label.begin;
        AddMark(marks, atChildren ? PairOf(node) : node.label, MarkRole::Place);
    }
}

// Where two trees that are not the same first part, read straight from its description: into
// the first pair of children that are not the same, down to labels or child counts that differ;
// there the children the same from the left and from the right are set aside. Returns the
// parting pair.
std::pair<const Node*, const Node*> Parting(const Node& p, const Node& q, AnswerPlaces& places)
{
    PartingPlaces& parting = places.parting;
    if (p.value != q.value) {
        parting.kind = PartingKind::Labels;
        parting.node = p.number;
        PartingSideOf(p, 0, 0, false, parting.first, places.firstMarks);
        PartingSideOf(q, 0, 0, false, parting.second, places.secondMarks);
        return {&p, &q};
    }
    const std::size_t a = p.children.size();
    const std::size_t b = q.children.size();
    if (a == b) {
        for (std::size_t i = 0; i < a; ++i) {
            if (!Same(*p.children[i], *q.children[i])) {
                return Parting(*p.children[i], *q.children[i], places);
            }
        }
        throw std::logic_error("Parting: the subtrees are the same");
    }
    std::size_t left = 0;
    while (left < std::min(a, b) && Same(*p.children[left], *q.children[left])) {
        ++left;
    }
    std::size_t right = 0;
    while (left + right < std::min(a, b) &&
           Same(*p.children[a - 1 - right], *q.children[b - 1 - right])) {
        ++right;
    }
    parting.kind = PartingKind::Children;
    parting.node = p.number;
    PartingSideOf(p, left, a - right, true, parting.first, places.firstMarks);
    PartingSideOf(q, left, b - right, true, parting.second, places.secondMarks);
    return {&p, &q};
}

// The recorded exchange or leaf, with its numbers and its labels' bytes.
void RecordedOf(const State& state, RecordedPlaces& recorded)
{
    if (state.before == Recorded::Exchange) {
        recorded.kind = AnswerKind::LabelExchange;
        recorded.node = state.exchangeP->number;
        recorded.secondNode = state.exchangeQ->number;
        recorded.firstLabel = state.firstLabel;
        recorded.secondLabel = state.secondLabel;
        recorded.firstAt = state.exchangeP->label.begin;
        recorded.secondAt = state.exchangeQ->label.begin;
    } else if (state.before == Recorded::Leaf) {
        const bool inFirst = state.leafP->children.size() > state.leafQ->children.size();
        const Node& lacking = inFirst ? *state.leafQ : *state.leafP;
        recorded.kind = AnswerKind::ExtraLeaf;
        recorded.tree = inFirst ? 1 : 2;
        recorded.node = state.leaf->number;
        recorded.secondNode = lacking.number;
        recorded.firstLabel = state.leafLabel;
        recorded.firstAt = (inFirst ? *state.leaf : lacking).label.begin;
        recorded.secondAt = (inFirst ? lacking : *state.leaf).label.begin;
    }
}

void ComparedPlaces(const Node& treeA, const Node& treeB, const State& state, bool accepted,
                    AnswerPlaces& places)
{
    if (!accepted) {
        places.kind = AnswerKind::MoreThanOneChange;
        Parting(treeA, treeB, places);
        const Node& p = *state.failedP;
        const Node& q = *state.failedQ;
        places.node = p.number;
        places.secondNode = q.number;
        places.firstAt = p.label.begin;
        places.secondAt = q.label.begin;
        AddMark(places.firstMarks, state.failedAtChildren ? PairOf(p) : p.label, MarkRole::Context);
        AddMark(places.secondMarks, state.failedAtChildren ? PairOf(q) : q.label,
                MarkRole::Context);
        RecordedOf(state, places.recorded);
        if (state.before == Recorded::Exchange) {
            ExchangeMarks(state, MarkRole::Context, places);
        } else if (state.before == Recorded::Leaf) {
            LeafMarks(state, MarkRole::Context, places);
        }
    } else if (state.exchangeSeen) {
        places.kind = AnswerKind::LabelExchange;
        places.firstNumber = std::min(state.firstLabel, state.secondLabel);
        places.secondNumber = std::max(state.firstLabel, state.secondLabel);
        places.firstLabel = state.firstLabel;
        places.secondLabel = state.secondLabel;
        places.node = state.exchangeP->number;
        places.secondNode = state.exchangeQ->number;
        places.firstAt = state.exchangeP->label.begin;
        places.secondAt = state.exchangeQ->label.begin;
        ExchangeMarks(state, MarkRole::Place, places);
    } else if (state.leafSeen) {
        places.kind = AnswerKind::ExtraLeaf;
        places.firstNumber = state.leafLabel;
        places.tree = LeafMarks(state, MarkRole::Place, places);
        places.node = state.leaf->number;
        places.secondNode = (places.tree == 1 ? state.leafQ : state.leafP)->number;
        AtOf(places, places.tree) = state.leaf->label.begin;
    } else if (Same(treeA, treeB)) {
        places.kind = AnswerKind::TreesSame;
    } else {
        places.kind = AnswerKind::UnnamedDifference;
        const auto [p, q] = Parting(treeA, treeB, places);
        places.node = places.parting.node;
        places.secondNode = places.parting.node;
        // The pair whose children the comparison matched by label: the parting pair itself.
        places.firstAt = p->label.begin;
        places.secondAt = q->label.begin;
        AddMark(places.firstMarks, PairOf(*p), MarkRole::Context);
        AddMark(places.secondMarks, PairOf(*q), MarkRole::Context);
    }
}

// The request; an error ends it with a Failure.
std::string Run(std::string_view first, std::string_view second, AnswerPlaces& places)
{
    const auto a = Tokenise(first, 1);
    const auto b = Tokenise(second, 2);
    long long positionA = -1;
    long long waitingA = -1;
    if (!CheckSequence(a, positionA, waitingA)) {
        RefusedPlaces(a, 1, waitingA, places);
        return "-1";
    }
    long long positionB = -1;
    long long waitingB = -1;
    if (!CheckSequence(b, positionB, waitingB)) {
        RefusedPlaces(b, 2, waitingB, places);
        return "-1";
    }
    std::size_t index = 0;
    const auto treeA = BuildNode(a, index, 1);
    index = 0;
    const auto treeB = BuildNode(b, index, 2);
    const Node* unbalanced = nullptr;
    if (!IsBalanced(*treeA, unbalanced)) {
        UnbalancedPlaces(*unbalanced, places);
        return "0";
    }
    State state;
    const bool accepted = CompareTrees(*treeA, *treeB, state);
    ComparedPlaces(*treeA, *treeB, state, accepted, places);
    if (!accepted) {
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

} // namespace

std::vector<std::int32_t> ParseSequence(std::string_view text)
{
    try {
        std::vector<std::int32_t> sequence;
        for (const Token& token : Tokenise(text, 1)) {
            sequence.push_back(token.value);
        }
        return sequence;
    } catch (const Failure& failure) {
        throw std::runtime_error(failure.message);
    }
}

std::string RunComparison(std::string_view first, std::string_view second)
{
    AnswerPlaces places;
    try {
        return Run(first, second, places);
    } catch (const Failure& failure) {
        throw std::runtime_error(failure.message);
    }
}

Answer RunComparisonWithPlaces(std::string_view first, std::string_view second)
{
    Answer answer;
    try {
        answer.outcome = Run(first, second, answer.places);
    } catch (const Failure& failure) {
        answer.outcome = "error: " + failure.message;
        answer.places = {};
        answer.errorText = failure.text;
        answer.errorSpan = failure.span;
    }
    return answer;
}

} // namespace reference
