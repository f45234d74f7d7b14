// Where an answer is, found after the answer from what the steps already know.
//
// The request's ladder tells its observer, here, what decided the outcome while it is still
// alive: the sequence that was refused or met a negative count, the first tree when it is not
// balanced, the comparison's findings (the nodes where it recorded or refused a change), and
// how many tokens each text holds. Nodes become preorder numbers, and preorder numbers token
// indices, node N being the pair of tokens 2N - 2 and 2N - 1; LocateTokens turns those into
// bytes, seeking each token from the nearer end of its text.
//
// A node's preorder number comes from the node array's layout (see tStrom): the runs of
// children follow the preorder of their parents, so the descendants of the children before
// c_k of a node p are exactly the slots from c_0's first child up to c_k's first child, and
// number(c_k) = number(p) + 1 + k + (c_k.children.begin() - c_0.children.begin()). Descending
// from the root, the child whose subtree holds a slot is the last one whose first child's slot
// is not after it. So a node's number costs a descent, the depth times a binary search among
// siblings, and nothing is stored per node.

#include "tree/where.h"

#include "tree/excerpt.h"
#include "tree/request.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Node `number`'s label and child count, as token indices.
std::size_t LabelToken(std::size_t number)
{
    return 2 * (number - 1);
}

// The preorder number of a node's child `k`, the node's number being `number`.
std::size_t ChildNumber(std::size_t number, const ChildNodes& children, std::size_t k)
{
    return number + 1 + k +
           static_cast<std::size_t>(children[k].children.begin() -
                                    children.front().children.begin());
}

// Whether `p`'s only child is the next slot, as along a chain.
bool ChainLink(const tUzel* p)
{
    return p->children.size() == 1 && p->children.begin() == p + 1;
}

// The preorder number, from 1, of `node`, a descendant of `p` or `p` itself, `p` being number
// `number`.
std::size_t PreorderNumberBelow(const tUzel* p, std::size_t number, const tUzel& node)
{
    while (p != &node) {
        // An only child is the next node in preorder, and along a chain also the next slot:
        // stepping to p + 1 while that holds lets the walk run ahead of its loads.
        while (p != &node && ChainLink(p)) {
            ++p;
            ++number;
        }
        if (p == &node) {
            break;
        }
        const ChildNodes& children = p->children;
        const tUzel* child = nullptr;
        if (&node >= children.begin() && &node < children.end()) {
            child = &node;
        } else {
            // The last child whose descendants start at or before `node`.
            child = std::upper_bound(children.begin(), children.end(), &node,
                                     [](const tUzel* slot, const tUzel& candidate) {
                                         return slot < candidate.children.begin();
                                     }) -
                    1;
        }
        number = ChildNumber(number, children, static_cast<std::size_t>(child - children.begin()));
        p = child;
    }
    return number;
}

// The preorder numbers of `first` in the tree whose root is `firstRoot` and of `second` in the
// one whose root is `secondRoot`. Along chains in both trees the two walks step together, so
// that the loads of the one run beside those of the other instead of after them.
std::array<std::size_t, 2> PreorderNumbers(const tUzel& firstRoot, const tUzel& first,
                                           const tUzel& secondRoot, const tUzel& second)
{
    const tUzel* p = &firstRoot;
    const tUzel* q = &secondRoot;
    std::size_t steps = 0;
    while (p != &first && q != &second && ChainLink(p) && ChainLink(q)) {
        ++p;
        ++q;
        ++steps;
    }
    return {PreorderNumberBelow(p, 1 + steps, first), PreorderNumberBelow(q, 1 + steps, second)};
}

// The last token of a text that holds one.
TextSpan LastToken(std::string_view text)
{
    std::size_t end = text.size();
    while (text[end - 1] == ' ') {
        --end;
    }
    std::size_t begin = end;
    while (begin > 0 && text[begin - 1] != ' ') {
        --begin;
    }
    return {begin, end};
}

// The spans of the tokens `tokens` (indices in any order, repeats allowed) of `text`, which
// holds `tokenCount` tokens, in the order asked: one pass over the text from each end.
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

// Appends the label tokens of `excerpt`'s node boxes to `tokens`.
void AddLabelTokens(const TreeExcerpt& excerpt, std::vector<std::size_t>& tokens)
{
    for (const ExcerptBox& box : excerpt.boxes) {
        if (box.kind == ExcerptBoxKind::Node) {
            tokens.push_back(LabelToken(box.number));
        }
    }
}

// Gives `excerpt`'s node boxes their labels, found in the order AddLabelTokens asked for them
// from `found[next]` on.
void SetLabels(TreeExcerpt& excerpt, const std::vector<TextSpan>& found, std::size_t next)
{
    for (ExcerptBox& box : excerpt.boxes) {
        if (box.kind == ExcerptBoxKind::Node) {
            box.label = found[next++];
        }
    }
}

TextSpan Join(TextSpan label, TextSpan count)
{
    return {label.begin, count.end};
}

// Adds a mark unless it lies inside one already there.
void AddMark(std::vector<Mark>& marks, TextSpan span, MarkRole role)
{
    for (const Mark& mark : marks) {
        if (mark.span.begin <= span.begin && span.end <= mark.span.end) {
            return;
        }
    }
    marks.push_back({span, role});
}

// Heights with a flag: the low 31 bits a subtree's height, the top bit set when some node of
// the subtree is not balanced. Heights are below 2^31, as the nodes are.
constexpr std::uint32_t kUnbalancedBelow = std::uint32_t{1} << 31;

// The heights of the children of one node, from `heights`, which is indexed by slot.
struct ChildHeights {
    std::uint32_t tallest;
    std::uint32_t shortest;
    std::size_t tallestAt; // the first child of that height
    std::size_t shortestAt;
    bool flagged; // some child's subtree holds a node that is not balanced
};

ChildHeights HeightsOfChildren(const std::uint32_t* heights, std::size_t count)
{
    ChildHeights result{0, std::numeric_limits<std::uint32_t>::max(), 0, 0, false};
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t height = heights[k] & ~kUnbalancedBelow;
        result.flagged = result.flagged || (heights[k] & kUnbalancedBelow) != 0;
        if (height > result.tallest) {
            result.tallest = height;
            result.tallestAt = k;
        }
        if (height < result.shortest) {
            result.shortest = height;
            result.shortestAt = k;
        }
    }
    return result;
}

// Follows `p` down through nodes with one child each, counting them into its preorder `number`.
// Along a chain the only child is the next slot; stepping there when it is lets the walk run
// ahead of its loads.
void PassOnlyChildren(const tUzel*& p, std::size_t& number)
{
    while (p->children.size() == 1) {
        if (p->children.begin() == p + 1) {
            ++p;
        } else {
            p = p->children.begin();
        }
        ++number;
    }
}

bool OutOfBalance(const ChildHeights& children, std::size_t count)
{
    return count > 1 && children.tallest - children.shortest > 1;
}

// Collects the places of one request as its ladder reports the outcome.
class PlaceFinder {
public:
    PlaceFinder(std::string_view first, std::string_view second) : texts_{first, second} {}

    AnswerPlaces places;

    void ConversionFailed(ConversionError& error, int text, std::string_view source)
    {
        error.Locate(text, source);
    }

    void Read(const tPole& sequence, int text) { tokenCounts_[Slot(text)] = sequence.size(); }

    void Refused(const tPole& sequence, int text)
    {
        places.tree = text;
        if (sequence.empty()) {
            places.kind = AnswerKind::EmptyText;
            return;
        }
        const std::string_view source = Text(text);
        const TextSpan last = LastToken(source);
        if (sequence.size() % 2 != 0) {
            places.kind = AnswerKind::OddCount;
            At(text) = last.begin;
            Marks(text).push_back({last, MarkRole::Place});
            return;
        }
        // From the end, the pairs after a node form whole subtrees; the first node from the end
        // with more children than whole subtrees after it is the innermost one still waiting.
        places.kind = AnswerKind::EndsInsideTree;
        std::size_t wholeAfter = 0;
        std::size_t pair = sequence.size() / 2;
        while (pair-- > 0) {
            const std::int32_t count = sequence[2 * pair + 1];
            const auto children = static_cast<std::size_t>(count > 0 ? count : 0);
            if (wholeAfter < children) {
                break;
            }
            wholeAfter = wholeAfter - children + 1;
        }
        places.node = pair + 1;
        TreeExcerpt excerpt = GatherWaitingExcerpt(sequence, places.node);
        std::vector<std::size_t> wanted{LabelToken(places.node), LabelToken(places.node) + 1};
        AddLabelTokens(excerpt, wanted);
        const std::vector<TextSpan> tokens = Spans(text, wanted);
        SetLabels(excerpt, tokens, 2);
        Excerpt(text) = std::move(excerpt);
        At(text) = tokens[0].begin;
        AddMark(Marks(text), Join(tokens[0], tokens[1]), MarkRole::Place);
        AddMark(Marks(text), last, MarkRole::Context);
    }

    void RangeFailed(RangeError& error, const tPole& sequence, int text)
    {
        // The build walks the pairs in order and stops at the first negative count: the first
        // one in the sequence, for all before it lie inside the tree.
        for (std::size_t index = 1; index < sequence.size(); index += 2) {
            if (sequence[index] < 0) {
                // The error being handled must leave the request as it is: without the memory
                // to find its place, it goes unlocated rather than become another.
                try {
                    error.Locate(text, Spans(text, {index})[0]);
                } catch (const std::bad_alloc&) {
                }
                return;
            }
        }
    }

    void Unbalanced(const tStrom& firstTree)
    {
        // A node with one child is balanced, so the first node in preorder that is not lies
        // below the root's chain of only children; the heights are needed below it only.
        const tUzel* p = &firstTree.nodes.front();
        std::size_t number = 1;
        PassOnlyChildren(p, number);
        // Its descendants are one run of slots, every child after its parent, so a pass from the
        // run's end meets every child's height before its parent's.
        const tUzel* last = p;
        while (!last->children.empty()) {
            last = &last->children.back();
        }
        const tUzel* const run = p->children.begin();
        BlockVector<std::uint32_t> heights(static_cast<std::size_t>(last->children.begin() - run));
        for (std::size_t slot = heights.size(); slot-- > 0;) {
            const ChildNodes& children = run[slot].children;
            const std::uint32_t* const childHeights = heights.data() + (children.begin() - run);
            // An only child passes its flag up: one more than its height never reaches the
            // flag's bit.
            if (children.size() <= 1) {
                heights[slot] = children.empty() ? 1 : childHeights[0] + 1;
                continue;
            }
            const ChildHeights below = HeightsOfChildren(childHeights, children.size());
            heights[slot] =
                (below.tallest + 1) |
                (below.flagged || OutOfBalance(below, children.size()) ? kUnbalancedBelow : 0);
        }
        // Down into the first child whose subtree holds such a node, to the first node in
        // preorder that is not balanced itself.
        while (true) {
            PassOnlyChildren(p, number);
            const ChildNodes& children = p->children;
            const std::uint32_t* const childHeights = heights.data() + (children.begin() - run);
            const ChildHeights below = HeightsOfChildren(childHeights, children.size());
            if (OutOfBalance(below, children.size())) {
                places.kind = AnswerKind::NotBalanced;
                places.node = number;
                places.firstNumber = below.tallest;
                places.secondNumber = below.shortest;
                const ExcerptFocus focuses[] = {
                    {p, MarkRole::Place, true},
                    {&children[below.tallestAt], MarkRole::Context},
                    {&children[below.shortestAt], MarkRole::Context},
                };
                GatheredExcerpt gathered = GatherExcerpt(firstTree, focuses);
                // The heights of the unbalanced node's children, under them.
                const auto placeBox = static_cast<std::size_t>(
                    std::find(gathered.nodes.begin(), gathered.nodes.end(), p) -
                    gathered.nodes.begin());
                for (std::size_t box = 0; box < gathered.nodes.size(); ++box) {
                    if (gathered.excerpt.boxes[box].parent == placeBox &&
                        gathered.nodes[box] != nullptr) {
                        gathered.excerpt.boxes[box].height =
                            heights[static_cast<std::size_t>(gathered.nodes[box] - run)] &
                            ~kUnbalancedBelow;
                    }
                }
                std::vector<std::size_t> wanted{
                    LabelToken(number), LabelToken(ChildNumber(number, children, below.tallestAt)),
                    LabelToken(ChildNumber(number, children, below.shortestAt))};
                AddLabelTokens(gathered.excerpt, wanted);
                const std::vector<TextSpan> labels = Spans(1, wanted);
                SetLabels(gathered.excerpt, labels, 3);
                places.excerpt.first = std::move(gathered.excerpt);
                places.firstAt = labels[0].begin;
                places.firstMarks = {{labels[0], MarkRole::Place},
                                     {labels[1], MarkRole::Context},
                                     {labels[2], MarkRole::Context}};
                return;
            }
            std::size_t k = 0;
            while ((childHeights[k] & kUnbalancedBelow) == 0) {
                ++k;
            }
            number = ChildNumber(number, children, k);
            p = &children[k];
        }
    }

    void Compared(const tStrom& firstTree, const tStrom& secondTree, const ComparisonState& state,
                  const DifferenceFinding& finding)
    {
        const tUzel& firstRoot = firstTree.nodes.front();
        const tUzel& secondRoot = secondTree.nodes.front();
        // Token indices wanted in each text, and what becomes of each once located.
        struct Wanted {
            std::size_t node;
            bool pair;
            MarkRole role;
        };
        std::array<std::vector<Wanted>, 2> wanted;
        // What each tree's excerpt is drawn around.
        std::array<std::vector<ExcerptFocus>, 2> focuses;
        const auto exchange = [&](MarkRole role) {
            const auto [first, second] =
                PreorderNumbers(firstRoot, *state.exchangeFirst, secondRoot, *state.exchangeSecond);
            wanted[0].push_back({first, false, role});
            wanted[1].push_back({second, false, role});
            focuses[0].push_back({state.exchangeFirst, role, role == MarkRole::Place});
            focuses[1].push_back({state.exchangeSecond, role, role == MarkRole::Place});
        };
        // The leaf's pair in the tree that has it, the pair that lacks it in the other.
        const auto leaf = [&](MarkRole role) {
            const bool inFirst =
                state.leafFirst->children.size() > state.leafSecond->children.size();
            // The leaf, and a slot where it would stand among the other node's children.
            const tUzel* const lacking = inFirst ? state.leafSecond : state.leafFirst;
            const tUzel* const having = inFirst ? state.leafFirst : state.leafSecond;
            const auto at = std::min(
                static_cast<std::size_t>(state.leafNode - having->children.begin()),
                lacking->children.size());
            focuses[inFirst ? 0 : 1].push_back({state.leafNode, role});
            focuses[inFirst ? 1 : 0].push_back({lacking, role, false, true, at, at, role});
            const auto [leafNumber, lackingNumber] =
                inFirst ? PreorderNumbers(firstRoot, *state.leafNode, secondRoot, *state.leafSecond)
                        : PreorderNumbers(secondRoot, *state.leafNode, firstRoot, *state.leafFirst);
            wanted[inFirst ? 0 : 1].push_back({leafNumber, true, role});
            wanted[inFirst ? 1 : 0].push_back({lackingNumber, true, role});
            return inFirst ? 1 : 2;
        };
        if (state.failedFirst != nullptr) {
            places.kind = AnswerKind::MoreThanOneChange;
            const auto [first, second] =
                PreorderNumbers(firstRoot, *state.failedFirst, secondRoot, *state.failedSecond);
            places.node = first;
            places.secondNode = second;
            wanted[0].push_back({places.node, state.failedAtChildren, MarkRole::Place});
            wanted[1].push_back({places.secondNode, state.failedAtChildren, MarkRole::Place});
            focuses[0].push_back({state.failedFirst, MarkRole::Place, true});
            focuses[1].push_back({state.failedSecond, MarkRole::Place, true});
            if (state.exchangeFirst != nullptr) {
                exchange(MarkRole::Context);
            } else if (state.leafNode != nullptr) {
                leaf(MarkRole::Context);
            }
        } else if (finding.kind == DifferenceKind::LabelExchange) {
            places.kind = AnswerKind::LabelExchange;
            places.firstNumber = finding.firstNumber;
            places.secondNumber = finding.secondNumber;
            exchange(MarkRole::Place);
            places.node = wanted[0].front().node;
            places.secondNode = wanted[1].front().node;
        } else if (finding.kind == DifferenceKind::LeafDifference) {
            places.kind = AnswerKind::ExtraLeaf;
            places.firstNumber = state.leafLabel;
            places.tree = leaf(MarkRole::Place);
            places.node = wanted[Slot(places.tree)].front().node;
            places.secondNode = wanted[Slot(3 - places.tree)].front().node;
        } else {
            places.kind = AnswerKind::TreesSame;
            return;
        }
        const std::array<const tStrom*, 2> trees{&firstTree, &secondTree};
        for (int text = 1; text <= 2; ++text) {
            const std::vector<Wanted>& asked = wanted[Slot(text)];
            std::vector<std::size_t> tokens;
            for (const Wanted& one : asked) {
                tokens.push_back(LabelToken(one.node));
                if (one.pair) {
                    tokens.push_back(LabelToken(one.node) + 1);
                }
            }
            const std::size_t marked = tokens.size();
            TreeExcerpt excerpt = GatherExcerpt(*trees[Slot(text)], focuses[Slot(text)]).excerpt;
            AddLabelTokens(excerpt, tokens);
            const std::vector<TextSpan> found = Spans(text, tokens);
            SetLabels(excerpt, found, marked);
            Excerpt(text) = std::move(excerpt);
            std::size_t next = 0;
            for (const Wanted& one : asked) {
                const TextSpan label = found[next++];
                AddMark(Marks(text), one.pair ? Join(label, found[next++]) : label, one.role);
            }
            // The named token is the first one asked for in each text, where the kind names one.
            if (places.kind != AnswerKind::ExtraLeaf || text == places.tree) {
                At(text) = found.front().begin;
            }
        }
    }

private:
    static std::size_t Slot(int text) { return text == 1 ? 0 : 1; }
    std::string_view Text(int text) const { return texts_[Slot(text)]; }
    std::vector<TextSpan> Spans(int text, const std::vector<std::size_t>& tokens) const
    {
        return TokenSpans(Text(text), tokenCounts_[Slot(text)], tokens);
    }
    std::optional<std::size_t>& At(int text)
    {
        return text == 1 ? places.firstAt : places.secondAt;
    }
    std::vector<Mark>& Marks(int text)
    {
        return text == 1 ? places.firstMarks : places.secondMarks;
    }
    std::optional<TreeExcerpt>& Excerpt(int text)
    {
        return text == 1 ? places.excerpt.first : places.excerpt.second;
    }

    std::array<std::string_view, 2> texts_;
    std::array<std::size_t, 2> tokenCounts_{};
};

} // namespace

Answer RunComparisonWithPlaces(std::string_view first, std::string_view second)
{
    PlaceFinder finder(first, second);
    std::string line = RunRequest(first, second, finder);
    return {std::move(line), std::move(finder.places)};
}
