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
// siblings, and nothing is stored per node. The descent is the excerpt's (explain/excerpt.h): the
// excerpt of each tree is gathered around the nodes the marks name, the numbers of those nodes
// read from it, and its labels located with the marks' tokens, in the same pass over each text.
//
// A "1" that names no change, and one that names more than one, also says where the trees first
// part (explain/parting.h): the parting is the Place, what the comparison met or recorded its
// Context.
//
// The ladder numbers the texts 1 and 2; here that number becomes a Side where it comes in, and
// everything kept per text (the texts, their token counts, the marks asked for) is indexed by
// the Side alone.

#include "explain/where.h"

#include "explain/differences.h"
#include "explain/excerpt.h"
#include "explain/located_tokens.h"
#include "explain/parting.h"
#include "explain/preorder.h"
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
        const std::size_t k = ChildHolding(*p, node);
        number = ChildNumber(number, p->children, k);
        p = &p->children[k];
    }
    return number;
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

// The two trees of a request, and their texts: the request's observer calls them 1 and 2, and
// here that number becomes a Side once, where it comes in.
enum class Side : std::uint8_t { First, Second };

Side SideOf(int text)
{
    return text == 1 ? Side::First : Side::Second;
}

int TreeNumber(Side side)
{
    return side == Side::First ? 1 : 2;
}

Side Other(Side side)
{
    return side == Side::First ? Side::Second : Side::First;
}

std::size_t Index(Side side)
{
    return side == Side::First ? 0 : 1;
}

// A range of tokens wanted as one mark: from node `node`'s label up to its label, or its count
// when `pair`, or the count of `lastNode` when that is set.
struct Wanted {
    std::size_t node;
    bool pair;
    MarkRole role;
    std::size_t lastNode = 0;
};

// The index of one mark among those asked for in each text, tree 1's first.
using MarkIndices = std::array<std::size_t, 2>;

// The marks asked for in each text, in the order they will stand.
class WantedMarks {
public:
    // Asks for a mark in the text of `side`; returns its index among that text's marks.
    std::size_t Add(Side side, Wanted wanted)
    {
        std::vector<Wanted>& asked = asked_[Index(side)];
        asked.push_back(wanted);
        return asked.size() - 1;
    }
    // The same node's label, or its pair, in each text, node numbers tree 1's first.
    MarkIndices AddInBoth(std::array<std::size_t, 2> nodes, bool pair, MarkRole role)
    {
        return {Add(Side::First, {nodes[0], pair, role}),
                Add(Side::Second, {nodes[1], pair, role})};
    }
    const std::vector<Wanted>& Asked(Side side) const { return asked_[Index(side)]; }

private:
    std::array<std::vector<Wanted>, 2> asked_;
};

// Where the wanted marks were found: the span of each, in the order asked, in each text.
struct LocatedMarks {
    std::array<std::vector<TextSpan>, 2> spans;

    std::size_t Start(Side side, std::size_t index) const
    {
        return spans[Index(side)][index].begin;
    }
    // Names the starts of one mark in each text.
    void Name(const MarkIndices& marks, std::optional<std::size_t>& first,
              std::optional<std::size_t>& second) const
    {
        first = Start(Side::First, marks[0]);
        second = Start(Side::Second, marks[1]);
    }
};

// Collects the places of one request as its ladder reports the outcome.
class PlaceFinder {
public:
    PlaceFinder(std::string_view first, std::string_view second) : texts_{first, second} {}

    AnswerPlaces places;

    void ConversionFailed(ConversionError& error, int text, std::string_view source)
    {
        error.Locate(text, source);
    }

    void Read(const tPole& sequence, int text)
    {
        tokenCounts_[Index(SideOf(text))] = sequence.size();
    }

    void Refused(const tPole& sequence, int text)
    {
        const Side side = SideOf(text);
        places.tree = TreeNumber(side);
        if (sequence.empty()) {
            places.kind = AnswerKind::EmptyText;
            return;
        }
        const TextSpan last = LastToken(Text(side));
        if (sequence.size() % 2 != 0) {
            places.kind = AnswerKind::OddCount;
            At(side) = last.begin;
            Marks(side).push_back({last, MarkRole::Place});
            return;
        }
        // From the end, the pairs after a node form whole subtrees; the first node from the end
        // with more children than whole subtrees after it is the innermost one still waiting. A
        // negative count is a leaf here, as it is while the text is checked.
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
        const std::vector<TextSpan> tokens = Spans(side, wanted);
        SetLabels(excerpt, tokens, 2);
        Excerpt(side) = std::move(excerpt);
        At(side) = tokens[0].begin;
        AddMark(Marks(side), Join(tokens[0], tokens[1]), MarkRole::Place);
        AddMark(Marks(side), last, MarkRole::Context);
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
                    error.Locate(text, Spans(SideOf(text), {index})[0]);
                } catch (const std::bad_alloc&) {
                }
                return;
            }
        }
    }

    void Unbalanced(const tStrom& firstTree, const tStrom& secondTree)
    {
        FindDifferencesOf(firstTree, secondTree);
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
                const std::vector<TextSpan> labels = Spans(Side::First, wanted);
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
        FindDifferencesOf(firstTree, secondTree);
        roots_ = {&firstTree.nodes.front(), &secondTree.nodes.front()};
        trees_ = {&firstTree, &secondTree};
        GatherAroundPlaces(state, finding);
        WantedMarks wanted;
        if (state.failedFirst != nullptr) {
            places.kind = AnswerKind::MoreThanOneChange;
            const MarkIndices parting = AddParting(wanted);
            const auto [first, second] = Numbers(*state.failedFirst, *state.failedSecond);
            places.node = first;
            places.secondNode = second;
            const MarkIndices stop =
                wanted.AddInBoth({first, second}, state.failedAtChildren, MarkRole::Context);
            std::optional<MarkIndices> recorded;
            // An exchange recorded at that very pair, whose child counts were then refused, is
            // no change recorded before it.
            if (state.exchangeFirst != nullptr && state.exchangeFirst != state.failedFirst) {
                recorded = AddExchange(state, MarkRole::Context, wanted, places.recorded);
            } else if (state.leafNode != nullptr) {
                recorded = AddLeaf(state, MarkRole::Context, wanted, places.recorded);
            }
            const LocatedMarks located = MarkAll(wanted);
            located.Name(stop, places.firstAt, places.secondAt);
            located.Name(parting, places.parting.first.at, places.parting.second.at);
            if (recorded) {
                located.Name(*recorded, places.recorded.firstAt, places.recorded.secondAt);
            }
        } else if (finding.kind == DifferenceKind::LabelExchange) {
            places.kind = AnswerKind::LabelExchange;
            places.firstNumber = finding.firstNumber;
            places.secondNumber = finding.secondNumber;
            RecordedPlaces exchange;
            const MarkIndices labels = AddExchange(state, MarkRole::Place, wanted, exchange);
            NameNodesOf(exchange);
            places.firstLabel = exchange.firstLabel;
            places.secondLabel = exchange.secondLabel;
            MarkAll(wanted).Name(labels, places.firstAt, places.secondAt);
        } else if (finding.kind == DifferenceKind::LeafDifference) {
            places.kind = AnswerKind::ExtraLeaf;
            RecordedPlaces leaf;
            const MarkIndices pairs = AddLeaf(state, MarkRole::Place, wanted, leaf);
            NameNodesOf(leaf);
            places.firstNumber = leaf.firstLabel;
            places.tree = leaf.tree;
            // Only the leaf's own text names a token.
            const Side side = SideOf(leaf.tree);
            At(side) = MarkAll(wanted).Start(side, pairs[Index(side)]);
        } else {
            const MarkIndices parting = AddParting(wanted);
            if (places.parting.kind == PartingKind::None) {
                places.kind = AnswerKind::TreesSame;
                return;
            }
            // The walk to the parting pair is the comparison's own, and there the comparison
            // met the child counts that differ and matched the children by label alone.
            places.kind = AnswerKind::UnnamedDifference;
            places.node = places.secondNode = places.parting.node;
            const MarkIndices pairs =
                wanted.AddInBoth({places.node, places.node}, true, MarkRole::Context);
            const LocatedMarks located = MarkAll(wanted);
            located.Name(pairs, places.firstAt, places.secondAt);
            located.Name(parting, places.parting.first.at, places.parting.second.at);
        }
    }

    Differences differences;

private:
    void FindDifferencesOf(const tStrom& firstTree, const tStrom& secondTree)
    {
        differences = FindDifferences({firstTree, Text(Side::First), tokenCounts_[0]},
                                      {secondTree, Text(Side::Second), tokenCounts_[1]});
    }

    // What each tree's excerpt is drawn around, the places first, then what explains them, as
    // the marks are asked for below; and the excerpts, whose descent from the root gives the
    // numbers of the nodes the marks name. Where the trees first part is found here, once.
    void GatherAroundPlaces(const ComparisonState& state, const DifferenceFinding& finding)
    {
        const auto exchange = [&](MarkRole role) {
            Focus(Side::First, {state.exchangeFirst, role, role == MarkRole::Place});
            Focus(Side::Second, {state.exchangeSecond, role, role == MarkRole::Place});
        };
        // The leaf, and a slot where it would stand among the other node's children.
        const auto leaf = [&](MarkRole role) {
            const bool inFirst =
                state.leafFirst->children.size() > state.leafSecond->children.size();
            const tUzel& having = inFirst ? *state.leafFirst : *state.leafSecond;
            const tUzel& lacking = inFirst ? *state.leafSecond : *state.leafFirst;
            const auto slot =
                std::min(static_cast<std::size_t>(state.leafNode - having.children.begin()),
                         lacking.children.size());
            Focus(inFirst ? Side::First : Side::Second, {state.leafNode, role});
            Focus(inFirst ? Side::Second : Side::First,
                  {&lacking, role, false, true, slot, slot, role});
        };
        // The differing pair with its children, or the run of children, a slot where it is
        // empty, which leaves the parting node's pair marked.
        const auto parting = [&] {
            parting_ = FirstParting(*trees_[0], *trees_[1]);
            for (const Side side : {Side::First, Side::Second}) {
                const bool first = side == Side::First;
                const tUzel* const node = first ? parting_->first : parting_->second;
                const ChildRange run = first ? parting_->firstRun : parting_->secondRun;
                if (parting_->kind == PartingKind::Labels) {
                    Focus(side, {node, MarkRole::Place, true});
                } else if (parting_->kind == PartingKind::Children) {
                    Focus(side,
                          {node, run.size() > 0 ? std::nullopt : std::optional(MarkRole::Place),
                           false, true, run.begin, run.end, MarkRole::Place});
                }
            }
        };
        if (state.failedFirst != nullptr) {
            parting();
            Focus(Side::First, {state.failedFirst, MarkRole::Context});
            Focus(Side::Second, {state.failedSecond, MarkRole::Context});
            if (state.exchangeFirst != nullptr && state.exchangeFirst != state.failedFirst) {
                exchange(MarkRole::Context);
            } else if (state.leafNode != nullptr) {
                leaf(MarkRole::Context);
            }
        } else if (finding.kind == DifferenceKind::LabelExchange) {
            exchange(MarkRole::Place);
        } else if (finding.kind == DifferenceKind::LeafDifference) {
            leaf(MarkRole::Place);
        } else {
            parting();
            if (parting_->kind != PartingKind::None) {
                Focus(Side::First, {parting_->first, MarkRole::Context});
                Focus(Side::Second, {parting_->second, MarkRole::Context});
            }
        }
        // Each kind names places in both trees, or in neither.
        if (!focuses_[0].empty() && !focuses_[1].empty()) {
            auto [first, second] = GatherExcerpts(*trees_[0], focuses_[0], *trees_[1], focuses_[1]);
            gathered_ = {std::move(first), std::move(second)};
        }
    }

    // The preorder number of `node` in the tree of `side`: from its excerpt, which draws every
    // node a mark names, or else by a descent of its own.
    std::size_t NumberOf(Side side, const tUzel& node) const
    {
        if (const std::optional<GatheredExcerpt>& gathered = gathered_[Index(side)]) {
            const auto found = std::find(gathered->nodes.begin(), gathered->nodes.end(), &node);
            if (found != gathered->nodes.end()) {
                return gathered->excerpt
                    .boxes[static_cast<std::size_t>(found - gathered->nodes.begin())]
                    .number;
            }
        }
        return PreorderNumberBelow(&Root(side), 1, node);
    }

    // The nodes the answer names are those of a change it names itself.
    void NameNodesOf(const RecordedPlaces& change)
    {
        places.node = change.node;
        places.secondNode = change.secondNode;
    }

    // The preorder numbers of `first` in tree 1 and of `second` in tree 2.
    std::array<std::size_t, 2> Numbers(const tUzel& first, const tUzel& second) const
    {
        return {NumberOf(Side::First, first), NumberOf(Side::Second, second)};
    }

    // The first mismatch of the comparison, in each text.
    MarkIndices AddExchange(const ComparisonState& state, MarkRole role, WantedMarks& wanted,
                            RecordedPlaces& exchange)
    {
        const auto [first, second] = Numbers(*state.exchangeFirst, *state.exchangeSecond);
        exchange.kind = AnswerKind::LabelExchange;
        exchange.node = first;
        exchange.secondNode = second;
        exchange.firstLabel = state.firstLabel;
        exchange.secondLabel = state.secondLabel;
        return wanted.AddInBoth({first, second}, false, role);
    }

    // The leaf's pair in the tree that has it, the pair that lacks it in the other.
    MarkIndices AddLeaf(const ComparisonState& state, MarkRole role, WantedMarks& wanted,
                        RecordedPlaces& leaf)
    {
        const Side side = state.leafFirst->children.size() > state.leafSecond->children.size()
                              ? Side::First
                              : Side::Second;
        const tUzel& lacking = side == Side::First ? *state.leafSecond : *state.leafFirst;
        const auto [leafNumber, lackingNumber] =
            std::array{NumberOf(side, *state.leafNode), NumberOf(Other(side), lacking)};
        leaf.kind = AnswerKind::ExtraLeaf;
        leaf.tree = TreeNumber(side);
        leaf.node = leafNumber;
        leaf.secondNode = lackingNumber;
        leaf.firstLabel = state.leafLabel;
        MarkIndices marks{};
        marks[Index(side)] = wanted.Add(side, {leafNumber, true, role});
        marks[Index(Other(side))] = wanted.Add(Other(side), {lackingNumber, true, role});
        return marks;
    }

    // Where the trees first part, into places.parting, and its Place marks in each text: the
    // parting labels; or the run of children from its first label to its last count, and in a
    // text whose run is empty the parting node's pair. Nothing for trees that are the same.
    MarkIndices AddParting(WantedMarks& wanted)
    {
        const TreeParting& parting = *parting_;
        PartingPlaces& found = places.parting;
        found.kind = parting.kind;
        if (parting.kind == PartingKind::None) {
            return {};
        }
        found.node = parting.number;
        MarkIndices marks{};
        for (const Side side : {Side::First, Side::Second}) {
            const bool first = side == Side::First;
            const tUzel& node = first ? *parting.first : *parting.second;
            PartingSide& own = first ? found.first : found.second;
            own.label = node.value;
            own.childCount = node.children.size();
            own.run = first ? parting.firstRun : parting.secondRun;
            own.runNodes = first ? parting.firstRunNodes : parting.secondRunNodes;
            marks[Index(side)] =
                own.run.size() > 0
                    ? wanted.Add(side,
                                 {own.runNodes.first, true, MarkRole::Place, own.runNodes.last})
                    : wanted.Add(side, {found.node, parting.kind == PartingKind::Children,
                                        MarkRole::Place});
        }
        return marks;
    }

    // Locates every wanted mark, one pass over each text from each end, and adds them to the
    // answer's marks in the order asked.
    LocatedMarks MarkAll(const WantedMarks& wanted)
    {
        LocatedMarks located;
        for (const Side side : {Side::First, Side::Second}) {
            const std::vector<Wanted>& asked = wanted.Asked(side);
            std::vector<std::size_t> tokens;
            for (const Wanted& one : asked) {
                tokens.push_back(LabelToken(one.node));
                if (one.lastNode != 0) {
                    tokens.push_back(LabelToken(one.lastNode) + 1);
                } else if (one.pair) {
                    tokens.push_back(LabelToken(one.node) + 1);
                }
            }
            // The excerpt's labels are sought with the marks' tokens.
            const std::size_t marked = tokens.size();
            std::optional<TreeExcerpt> excerpt;
            if (gathered_[Index(side)]) {
                excerpt = gathered_[Index(side)]->excerpt;
                AddLabelTokens(*excerpt, tokens);
            }
            if (tokens.empty()) {
                continue;
            }
            const std::vector<TextSpan> found = Spans(side, tokens);
            if (excerpt) {
                SetLabels(*excerpt, found, marked);
                Excerpt(side) = std::move(excerpt);
            }
            std::vector<TextSpan>& spans = located.spans[Index(side)];
            std::size_t next = 0;
            for (const Wanted& one : asked) {
                const TextSpan label = found[next++];
                const TextSpan span =
                    one.lastNode != 0 || one.pair ? Join(label, found[next++]) : label;
                spans.push_back(span);
                AddMark(Marks(side), span, one.role);
            }
        }
        return located;
    }

    const tUzel& Root(Side side) const { return *roots_[Index(side)]; }
    std::string_view Text(Side side) const { return texts_[Index(side)]; }
    std::vector<TextSpan> Spans(Side side, const std::vector<std::size_t>& tokens) const
    {
        return TokenSpans(Text(side), tokenCounts_[Index(side)], tokens);
    }
    std::optional<std::size_t>& At(Side side)
    {
        return side == Side::First ? places.firstAt : places.secondAt;
    }
    std::vector<Mark>& Marks(Side side)
    {
        return side == Side::First ? places.firstMarks : places.secondMarks;
    }
    std::optional<TreeExcerpt>& Excerpt(Side side)
    {
        return side == Side::First ? places.excerpt.first : places.excerpt.second;
    }
    // Asks for the excerpt of the tree of `side` to be drawn around `focus` too.
    void Focus(Side side, const ExcerptFocus& focus) { focuses_[Index(side)].push_back(focus); }

    std::array<std::string_view, 2> texts_;
    std::array<std::size_t, 2> tokenCounts_{};
    std::array<const tUzel*, 2> roots_{};
    std::array<const tStrom*, 2> trees_{};
    std::array<std::vector<ExcerptFocus>, 2> focuses_;
    std::array<std::optional<GatheredExcerpt>, 2> gathered_;
    std::optional<TreeParting> parting_;
};
} // namespace

Answer RunComparisonWithPlaces(std::string_view first, std::string_view second)
{
    PlaceFinder finder(first, second);
    std::string line = RunRequest(first, second, finder);
    return {std::move(line), std::move(finder.places), std::move(finder.differences)};
}
