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
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace reference {
namespace {

struct Token {
    std::int32_t value = 0;
    TextSpan span;
};

// Each node is allocated on its own and never moved, so the raw Node pointers kept in State, Focus
// and the excerpt maps stay valid as long as the root lives.
struct Node {
    std::int32_t value = 0;
    std::vector<std::unique_ptr<Node>> children;
    std::size_t number = 0; // in preorder, from 1
    TextSpan label;
    TextSpan count;
};

// An error of the request: its message, and the text and token at fault.
struct Failure {
    // Failure does not derive from std::exception, so a handler for std::runtime_error lets it
    // pass; the entry points below translate it.
    std::string message;
    int text = 0;
    TextSpan span;
};

// Knows only the token; Tokenise adds the text's number and the byte span.
[[noreturn]] void Refuse(const std::string& token)
{
    throw std::runtime_error("'" + token + "' is not a valid integer value");
}

// libstdc++'s default matcher recurses once per character and overflows the stack on tokens of
// some ten thousand characters; its polynomial matcher keeps a set of states instead.
#if defined(__GLIBCXX__)
constexpr auto kSyntax = std::regex::ECMAScript | std::regex_constants::__polynomial;
#else
// The polynomial flag is an extension of libstdc++, so other libraries get the plain grammar.
constexpr auto kSyntax = std::regex::ECMAScript;
#endif

// The two forms cannot both match, since the hex one needs a prefix that the decimal one does not
// allow. Both patterns also match a token without any digit, such as "-" or "$", so each branch
// checks for a digit itself.
std::int32_t Convert(const std::string& token)
{
    // The digits group starts after every leading zero, so the split is the same whichever way
    // a matcher explores the alternatives.
    static const std::regex decimal("([+-]?)0*([1-9][0-9]*)?", kSyntax);
    // The leading zeros stay outside the group, so its length counts significant digits:
    // "$0000000FF" gives "FF", 2 digits, and "$100000000" gives 9 and is refused.
    static const std::regex hex("(?:\\$|x|X|0x|0X)0*([1-9a-fA-F][0-9a-fA-F]*)?", kSyntax);
    std::smatch match;
    if (std::regex_match(token, match, hex)) {
        const std::string digits = match[1].str();
        // From the second character on: the prefix holds no digit but the 0 of "0x".
        const bool hasDigit = token.find_first_of("0123456789abcdefABCDEF", 1) != std::string::npos;
        // In "0x" nothing from the second character on is a hex digit, so it is refused; "$0" has
        // its zero there and passes with an empty group.
        if (!hasDigit || digits.size() > 8) {
            Refuse(token);
        }
        // At most 8 digits reach this point, so the value fits even a 32-bit unsigned long.
        const auto pattern = digits.empty() ? 0ul : std::stoul(digits, nullptr, 16);
        // The 32 bits are taken over as they are: FFFFFFFF becomes -1 and 80000000 the smallest
        // value.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
    }
    if (std::regex_match(token, match, decimal)) {
        const std::string digits = match[2].str();
        const bool hasDigit = token.find_first_of("0123456789") != std::string::npos;
        // The limit of 10 digits keeps std::stoll in range; ten digits can still exceed 32 bits,
        // which the test below catches.
        if (!hasDigit || digits.size() > 10) {
            Refuse(token);
        }
        long long value = digits.empty() ? 0 : std::stoll(digits);
        // The sign is applied before the range test. 2147483648 does not fit on its own, but with
        // a minus it is exactly INT32_MIN and passes.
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

// Only the space separates tokens; a tab or line break stays inside its token and makes the
// conversion fail. "5 0" gives the spans [0, 1) and [2, 3). The number in `which` is only passed
// on into a Failure.
std::vector<Token> Tokenise(std::string_view text, int which)
{
    std::vector<Token> tokens;
    std::string token;
    std::size_t index = 0;
    while (index < text.size()) {
        while (index < text.size() && text[index] == ' ') {
            ++index;
        }
        // Reached after trailing spaces or in a text of spaces alone; going on would try to
        // convert an empty token and refuse the text.
        if (index == text.size()) {
            break;
        }
        const std::size_t begin = index;
        while (index < text.size() && text[index] != ' ') {
            token += text[index];
            ++index;
        }
        // Convert's error gets its place here. The throw leaves the loop, so the first token that
        // cannot be converted decides the error.
        try {
            tokens.push_back({Convert(token), {begin, index}});
        } catch (const std::runtime_error& error) {
            throw Failure{error.what(), which, {begin, index}};
        }
        // The string is reused, so without this the next token would be appended to the last one.
        token.clear();
    }
    return tokens;
}

// `waiting`: the pair index of the innermost node whose children ran out, the first time a
// child's check fails.
bool CheckSequence(const std::vector<Token>& sequence, long long& position, long long& waiting)
{
    // `position` is the index of a count, not of a label. The caller starts at -1, so the root's
    // count is read at 1, and each call moves on by one pair in preorder.
    position += 2;
    // An odd length or an empty sequence fails in the very first call, before any child is looked
    // for, and so leaves `waiting` at -1. The cast keeps the comparison signed.
    if (sequence.size() % 2 != 0 || position >= static_cast<long long>(sequence.size())) {
        return false;
    }
    // The children move `position` on, so the index of this node's own count is kept aside.
    // Halved, it gives the pair: 1, 3 and 5 become 0, 1 and 2.
    const long long mine = position;
    // A negative count runs no loop and passes as a leaf here; BuildNode refuses it later. A huge
    // count is harmless to the loop, which stops at the first child past the end.
    const std::int32_t count = sequence[static_cast<std::size_t>(position)].value;
    for (std::int32_t child = 0; child < count; ++child) {
        if (!CheckSequence(sequence, position, waiting)) {
            // The calls unwind from the deepest one, so the innermost parent writes first and the
            // outer ones leave it alone. In 1 2 2 1 the pair 2 1 lacks its child, so `waiting`
            // becomes 1 and the root, pair 0, does not replace it.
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
    // Here `position` is the index of a label and starts at 0. Nothing is bounds-checked, so the
    // sequence must have passed CheckSequence. The pairs stand in preorder, which is why the
    // pair's index plus one is the node's number.
    auto node = std::make_unique<Node>();
    node->number = position / 2 + 1;
    node->value = sequence[position].value;
    node->label = sequence[position].span;
    node->count = sequence[position + 1].span;
    const std::int32_t count = sequence[position + 1].value;
    position += 2;
    // Must come before the resize, where a negative count cast to std::size_t would ask for an
    // enormous vector.
    if (count < 0) {
        throw Failure{"Range check error", which, node->count};
    }
    // CheckSequence has found a pair for each child, so the size is bounded by the sequence. The
    // slots are null until the loop fills them.
    node->children.resize(static_cast<std::size_t>(count));
    for (auto& child : node->children) {
        child = BuildNode(sequence, position, which);
    }
    return node;
}

// `depth` counts the edges from the starting node, and a leaf returns it plus one. Started at 0, a
// lone leaf has height 1 and a node with only leaves below it has height 2.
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
    // Compares the heights of the node's children in pairs before looking further down. Heights 3,
    // 2 and 1 fail, since 3 and 1 differ by 2. Each pair measures both subtrees afresh, so the
    // cost grows quickly with the number of children.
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
    // Still before the descent, so a false answer here comes from this node's own children.
    if (!answer && unbalanced == nullptr) {
        unbalanced = &node;
    }
    // Skipped after a failure above, and ended by one below. The node reported is therefore the
    // first in preorder whose children's heights differ too much.
    for (std::size_t i = 0; i < node.children.size() && answer; ++i) {
        answer = IsBalanced(*node.children[i], unbalanced);
    }
    return answer;
}

// The kind of change that had been noted when a pair was reached.
enum class Recorded { Nothing, Exchange, Leaf };

// One object is shared by the whole comparison. Each of the two flags is set only while both are
// false, so at most one of them is ever true. The pointers do not own the nodes; both trees must
// outlive the state.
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

// `p` comes from the first tree and `q` from the second. Labels are compared first, then child
// counts. With equal counts the children are compared pairwise in order; with unequal counts they
// are only matched by label and the recursion goes no deeper.
bool CompareTrees(const Node& p, const Node& q, State& state)
{
    // Read on entry, because this same pair may record an exchange and then fail on its child
    // counts. With 5 and one child against 6 and two, the exchange 5/6 is recorded and the pair
    // fails, yet `before` is Nothing.
    const Recorded before = state.exchangeSeen ? Recorded::Exchange
                            : state.leafSeen   ? Recorded::Leaf
                                               : Recorded::Nothing;
    // Keeps only the first failure. A pair that fails by its labels and then also by its child
    // counts stays noted as a label failure.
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
        // The first differing labels are taken as one half of an exchange and accepted for now.
        // One mismatch is enough for the final answer to name an exchange.
        if (!state.exchangeSeen && !state.leafSeen) {
            state.firstLabel = p.value;
            state.secondLabel = q.value;
            state.exchangeSeen = true;
            state.exchangeP = &p;
            state.exchangeQ = &q;
            answer = true;
        } else if (state.exchangeSeen) {
            // A later mismatch passes only as the mirror image of the first: after 2 against 3,
            // the pair 3 against 2 passes, while 2 against 3 again fails.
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
    // Unequal counts need a change of their own, and one is already recorded, perhaps by this very
    // pair a moment ago.
    if (state.exchangeSeen || state.leafSeen) {
        fail(true);
        return false;
    }
    const std::size_t a = p.children.size();
    const std::size_t b = q.children.size();
    // Written with additions because the sizes are unsigned: with a = 0, a - 1 would wrap round.
    if (a + 1 != b && b + 1 != a) {
        fail(true);
        return false;
    }
    const Node& big = a > b ? p : q;
    const Node& small = a > b ? q : p;
    bool failed = false;
    // A child counts as matched if any child of the smaller node has its label, whatever its
    // position, its subtree or how often that candidate has matched already. Children 2 2 against
    // a single 2 thus all match, and nothing is recorded.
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
        // Only an unmatched leaf can be the extra one, and only while nothing has been recorded or
        // refused. A second unmatched child finds leafSeen set and fails, and `failed` stops a
        // leaf from being recorded after an unmatched inner node.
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
    // Runs from the label's first byte to the count's last, with the spaces between them.
    return {node.label.begin, node.count.end};
}

// The marks of one text; a mark inside one already there adds nothing.
void AddMark(std::vector<Mark>& marks, TextSpan span, MarkRole role)
{
    // Only marks already in the list are looked at, so the order of the calls matters: a wide mark
    // must come first to swallow a narrower one, and it does not remove a narrower one added
    // earlier.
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

// The excerpt of a tree around its places, written plainly: every path found by a search from
// the root, the union of the paths kept whole in memory, the boxes written by a recursion.
struct Focus {
    // One node to draw the excerpt around. `children` asks for its children to be shown; `run`
    // says that runBegin and runEnd name a stretch of them, end excluded, tinted with runTint.
    // When both ends are equal, the run stands for a missing child before that index.
    const Node* node = nullptr;
    std::optional<MarkRole> tint;
    bool children = false;
    bool run = false;
    std::size_t runBegin = 0;
    std::size_t runEnd = 0;
    MarkRole runTint = MarkRole::Place;
};

// Place wins over Context, and either wins over no tint.
std::optional<MarkRole> Stronger(std::optional<MarkRole> a, std::optional<MarkRole> b)
{
    if (a == MarkRole::Place || b == MarkRole::Place) {
        return MarkRole::Place;
    }
    return a ? a : b;
}

// A new box of `excerpt` under `parent`; its index.
std::size_t AddBox(TreeExcerpt& excerpt, ExcerptBoxKind kind, std::size_t parent)
{
    // The parent must already have its box, so a parent's index is smaller than its children's.
    // Callers get an index and not a reference, since a later push_back may move the boxes.
    ExcerptBox box;
    box.kind = kind;
    box.parent = parent;
    if (parent != kNoParent) {
        excerpt.boxes[parent].childrenDrawn = true;
    }
    excerpt.boxes.push_back(box);
    return excerpt.boxes.size() - 1;
}

// The nodes from `from` down to the first one in preorder that `wanted` accepts, into `path`.
template <class TreeNode, class Wanted>
bool FindPath(const TreeNode& from, const Wanted& wanted, std::vector<const TreeNode*>& path)
{
    // On success `path` runs from the start to the node found; on failure each call takes its own
    // node off again, leaving the vector as it was.
    path.push_back(&from);
    if (wanted(from)) {
        return true;
    }
    for (const auto& child : from.children) {
        if (FindPath(*child, wanted, path)) {
            return true;
        }
    }
    path.pop_back();
    return false;
}

// A run of a path between two kept nodes: its nodes, the depths [start, end) they stand at, and
// the depths [foldBegin, foldEnd) it folds (none where it is drawn whole).
struct PlainRun {
    std::vector<const Node*> nodes;
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t foldBegin = 0;
    std::size_t foldEnd = 0;
};

class ExcerptWriter {
public:
    // Writes the boxes at once unless `later`, when WriteBoxes does once the runs are folded.
    ExcerptWriter(const Node& root, const std::vector<Focus>& focuses, bool later = false)
        : root_(root)
    {
        // A node named twice is one focus: the stronger tint, children if either asks, the
        // first run.
        std::map<const Node*, Focus> byNode;
        for (const Focus& focus : focuses) {
            const auto [found, fresh] = byNode.try_emplace(focus.node, focus);
            if (fresh) {
                focuses_.push_back(focus);
                continue;
            }
            Focus merged = found->second.run ? found->second : focus;
            merged.tint = Stronger(found->second.tint, focus.tint);
            merged.children = found->second.children || focus.children;
            found->second = merged;
        }
        for (Focus& focus : focuses_) {
            focus = byNode.at(focus.node);
        }
        for (const Focus& focus : focuses_) {
            std::vector<const Node*> path;
            FindPath(
                root, [&](const Node& node) { return &node == focus.node; }, path);
            for (std::size_t k = 0; k + 1 < path.size(); ++k) {
                parentOf_[path[k + 1]] = path[k];
                auto& below = unionChildren_[path[k]];
                if (std::find(below.begin(), below.end(), path[k + 1]) == below.end()) {
                    below.push_back(path[k + 1]);
                }
            }
            unionChildren_[focus.node];
        }
        // The runs between kept nodes: up from each node that is kept anyway.
        for (const auto& [node, below] : unionChildren_) {
            if (!KeptAnyway(node)) {
                continue;
            }
            PlainRun run;
            for (const Node* up = Parent(node); up != nullptr && !KeptAnyway(up); up = Parent(up)) {
                run.nodes.insert(run.nodes.begin(), up);
            }
            if (run.nodes.empty()) {
                continue;
            }
            std::size_t depth = 0;
            for (const Node* up = Parent(run.nodes.front()); up != nullptr; up = Parent(up)) {
                ++depth;
            }
            run.start = run.foldBegin = run.foldEnd = depth;
            run.end = depth + run.nodes.size();
            if (run.nodes.size() > 6) {
                run.foldBegin = depth + 2;
                run.foldEnd = run.end - 3;
            }
            runs.push_back(run);
        }
        std::sort(runs.begin(), runs.end(), [](const PlainRun& a, const PlainRun& b) {
            return a.nodes.front()->number < b.nodes.front()->number;
        });
        if (!later) {
            WriteBoxes();
        }
    }

    void WriteBoxes()
    {
        for (const PlainRun& run : runs) {
            if (run.foldBegin < run.foldEnd) {
                foldAfter_[run.nodes[run.foldBegin - run.start - 1]] = {
                    run.foldEnd - run.foldBegin, run.nodes[run.foldEnd - run.start]};
            }
        }
        Write(root_, kNoParent);
    }

    TreeExcerpt excerpt;
    std::map<const Node*, std::size_t> boxOf;
    std::vector<PlainRun> runs; // in preorder of their first nodes

private:
    const Node* Parent(const Node* node) const
    {
        // The root has no entry, so the climb ends with null there.
        const auto found = parentOf_.find(node);
        return found == parentOf_.end() ? nullptr : found->second;
    }

    const Focus* FocusOf(const Node* node) const
    {
        for (const Focus& focus : focuses_) {
            if (focus.node == node) {
                return &focus;
            }
        }
        return nullptr;
    }

    bool KeptAnyway(const Node* node) const
    {
        // A focus or a node where paths part is never folded away. at() throws for a node outside
        // the union, so this may be asked only of nodes on a path.
        return FocusOf(node) != nullptr || unionChildren_.at(node).size() >= 2;
    }

    bool InUnion(const Node* node) const { return unionChildren_.count(node) != 0; }

    std::size_t Box(ExcerptBoxKind kind, std::size_t parent)
    {
        return AddBox(excerpt, kind, parent);
    }

    std::size_t NodeBox(const Node& node, std::size_t parent)
    {
        const std::size_t k = Box(ExcerptBoxKind::Node, parent);
        excerpt.boxes[k].label = node.label;
        excerpt.boxes[k].number = node.number;
        excerpt.boxes[k].childCount = node.children.size();
        if (const Focus* focus = FocusOf(&node)) {
            excerpt.boxes[k].tint = focus->tint;
        }
        // Lets later steps find the box of a drawn node, to tint it again or to write a height on
        // it.
        boxOf[&node] = k;
        return k;
    }

    // A fold of `count` children of box `box`, where there are any.
    void FoldChildren(std::size_t box, std::size_t count)
    {
        if (count > 0) {
            excerpt.boxes[Box(ExcerptBoxKind::FoldedSiblings, box)].folded = count;
        }
    }

    void Write(const Node& node, std::size_t parent)
    {
        const std::size_t box = NodeBox(node, parent);
        const auto fold = foldAfter_.find(&node);
        if (fold != foldAfter_.end()) {
            const std::size_t folded = Box(ExcerptBoxKind::FoldedPath, box);
            excerpt.boxes[folded].folded = fold->second.first;
            Write(*fold->second.second, folded);
            FoldChildren(box, node.children.size() - 1);
            return;
        }
        const Focus* focus = FocusOf(&node);
        bool nextToPlace = false;
        for (const auto& child : node.children) {
            // A child that only holds a run of the place stands on the path: its siblings fold.
            const Focus* childFocus = InUnion(child.get()) ? FocusOf(child.get()) : nullptr;
            nextToPlace = nextToPlace || (childFocus != nullptr && !childFocus->run);
        }
        const bool around = nextToPlace || (focus != nullptr && (focus->children || focus->run));
        if (!around) {
            // The children on the paths, and one fold after them for the others.
            std::size_t drawn = 0;
            for (const auto& child : node.children) {
                if (InUnion(child.get())) {
                    Write(*child, box);
                    ++drawn;
                }
            }
            // A node with none of them drawn carries a fold marker instead.
            if (drawn > 0) {
                FoldChildren(box, node.children.size() - drawn);
            }
            return;
        }
        // Anchors: the focus's run first, then the children on the paths.
        struct Anchor {
            std::size_t lo;
            std::size_t hi;
        };
        std::vector<Anchor> anchors;
        if (focus != nullptr && focus->run) {
            anchors.push_back({focus->runBegin, focus->runEnd});
        }
        for (std::size_t k = 0; k < node.children.size(); ++k) {
            if (InUnion(node.children[k].get())) {
                anchors.push_back({k, k + 1});
            }
        }
        const std::size_t count = node.children.size();
        std::set<std::size_t> chosen;
        for (const Anchor& anchor : anchors) {
            for (std::size_t k = anchor.lo; k < anchor.hi; ++k) {
                if (anchor.hi - anchor.lo <= 7 || k < anchor.lo + 3 || k + 3 >= anchor.hi) {
                    chosen.insert(k);
                }
            }
        }
        if (anchors.empty()) {
            for (std::size_t k = 0; k < count && k < 7; ++k) {
                chosen.insert(k);
            }
        }
        std::vector<Anchor> reach = anchors;
        // A slot counts as the child the other tree has there.
        const std::size_t most =
            focus != nullptr && focus->run && focus->runBegin == focus->runEnd ? 6 : 7;
        for (bool grew = true; grew && chosen.size() < most;) {
            grew = false;
            for (Anchor& r : reach) {
                if (chosen.size() < most && r.lo > 0) {
                    chosen.insert(--r.lo);
                    grew = true;
                }
                if (chosen.size() < most && r.hi < count) {
                    chosen.insert(r.hi++);
                    grew = true;
                }
            }
        }
        const bool hasRun = focus != nullptr && focus->run;
        const auto inRun = [&](std::size_t lo, std::size_t hi) {
            return hasRun && focus->runBegin < focus->runEnd && focus->runBegin <= lo &&
                   hi <= focus->runEnd;
        };
        // A slot at `lo`, `hi`: before child hi, after the siblings folded from lo on.
        const auto slotsIn = [&](std::size_t lo, std::size_t hi) {
            if (hasRun && focus->runBegin == focus->runEnd && lo <= focus->runBegin &&
                focus->runBegin <= hi) {
                const std::size_t slot = Box(ExcerptBoxKind::MissingSlot, box);
                excerpt.boxes[slot].folded = 1;
                excerpt.boxes[slot].tint = focus->runTint;
            }
        };
        std::size_t gapFrom = 0;
        for (std::size_t k = 0; k <= count; ++k) {
            if (k < count && chosen.count(k) == 0) {
                continue;
            }
            if (k > gapFrom) {
                slotsIn(gapFrom, gapFrom);
                const std::size_t gap = Box(ExcerptBoxKind::FoldedSiblings, box);
                excerpt.boxes[gap].folded = k - gapFrom;
                if (inRun(gapFrom, k)) {
                    excerpt.boxes[gap].tint = focus->runTint;
                }
                slotsIn(gapFrom + 1, k);
            } else {
                slotsIn(k, k);
            }
            gapFrom = k + 1;
            if (k == count) {
                break;
            }
            const Node& child = *node.children[k];
            if (InUnion(&child)) {
                Write(child, box);
            } else {
                NodeBox(child, box);
            }
            if (inRun(k, k + 1)) {
                ExcerptBox& drawn = excerpt.boxes[boxOf[&child]];
                drawn.tint = Stronger(drawn.tint, focus->runTint);
            }
        }
    }

    const Node& root_;
    std::vector<Focus> focuses_;
    std::map<const Node*, const Node*> parentOf_;
    // A key here means that the node lies on a path to a focus; the value lists its children on
    // such paths, without repeats.
    std::map<const Node*, std::vector<const Node*>> unionChildren_;
    // By the last node drawn above a fold: how many nodes are folded, and the node where the
    // drawing resumes.
    std::map<const Node*, std::pair<std::size_t, const Node*>> foldAfter_;
};

// The first of `runs` whose depths meet those of `run`, or the runs' count.
std::size_t FirstMeeting(const std::vector<PlainRun>& runs, const PlainRun& run)
{
    for (std::size_t k = 0; k < runs.size(); ++k) {
        if (runs[k].start < run.end && run.start < runs[k].end) {
            return k;
        }
    }
    return runs.size();
}

// Whether `run` can be drawn folding [begin, end) (none where they are equal): it keeps at
// least 2 nodes above a fold and 3 below, and remembers at most 4 above and 6 below.
bool CanFold(const PlainRun& run, std::size_t begin, std::size_t end)
{
    if (begin == end) {
        return run.nodes.size() <= 10;
    }
    return begin >= run.start + 2 && end + 3 <= run.end && begin - run.start <= 3 &&
           run.end - end <= 6;
}

// Two trees' excerpts: where a run of each is the first of the other's at its depths, both fold
// only the depths both fold alone, or neither folds where one does not.
std::pair<TreeExcerpt, TreeExcerpt> WriteExcerpts(const Node& rootA, const std::vector<Focus>& a,
                                                  const Node& rootB, const std::vector<Focus>& b)
{
    ExcerptWriter first(rootA, a, true);
    ExcerptWriter second(rootB, b, true);
    for (std::size_t k = 0; k < first.runs.size(); ++k) {
        PlainRun& mine = first.runs[k];
        const std::size_t j = FirstMeeting(second.runs, mine);
        if (j == second.runs.size() || FirstMeeting(first.runs, second.runs[j]) != k) {
            continue;
        }
        PlainRun& theirs = second.runs[j];
        const bool bothFold = mine.foldBegin < mine.foldEnd && theirs.foldBegin < theirs.foldEnd;
        std::size_t begin = std::max(mine.foldBegin, theirs.foldBegin);
        std::size_t end = std::min(mine.foldEnd, theirs.foldEnd);
        if (!bothFold || begin >= end) {
            begin = end = 0;
        }
        if (CanFold(mine, begin, end) && CanFold(theirs, begin, end)) {
            mine.foldBegin = theirs.foldBegin = begin;
            mine.foldEnd = theirs.foldEnd = end;
        }
    }
    first.WriteBoxes();
    second.WriteBoxes();
    return {first.excerpt, second.excerpt};
}

// A tree as far as its text goes: each node with the children that stand in the text.
struct Partial {
    std::size_t pair = 0;
    std::size_t declared = 0; // its child count, a negative one as none
    std::vector<std::unique_ptr<Partial>> children;
};

std::unique_ptr<Partial> BuildPartial(const std::vector<Token>& sequence, std::size_t& position)
{
    // Works like BuildNode but stops where the text ends, and needs a sequence that is not empty
    // and has an even length. Children are appended one at a time and not resized in advance,
    // because `declared` may be far larger than what the text holds.
    auto node = std::make_unique<Partial>();
    node->pair = position / 2;
    node->declared = static_cast<std::size_t>(std::max(sequence[position + 1].value, 0));
    position += 2;
    while (node->children.size() < node->declared && position < sequence.size()) {
        node->children.push_back(BuildPartial(sequence, position));
    }
    return node;
}

// The waiting node `pair` with a slot per missing child, its path from the first node, the
// siblings before it and its last three children.
TreeExcerpt WaitingExcerpt(const std::vector<Token>& sequence, std::size_t pair)
{
    // `pair` is the index that CheckSequence left in `waiting`. The tree is rebuilt from the
    // tokens because no Node tree exists for a refused text.
    std::size_t position = 0;
    const auto root = BuildPartial(sequence, position);
    std::vector<const Partial*> path;
    FindPath(
        *root, [pair](const Partial& node) { return node.pair == pair; }, path);
    TreeExcerpt excerpt;
    const auto add = [&](ExcerptBoxKind kind, std::size_t parent) {
        return AddBox(excerpt, kind, parent);
    };
    const auto node = [&](const Partial& partial, std::size_t parent) {
        const std::size_t k = add(ExcerptBoxKind::Node, parent);
        excerpt.boxes[k].label = sequence[2 * partial.pair].span;
        excerpt.boxes[k].number = partial.pair + 1;
        excerpt.boxes[k].childCount = partial.declared;
        return k;
    };
    const auto fold = [&](ExcerptBoxKind kind, std::size_t folded, std::size_t parent) {
        const std::size_t k = add(kind, parent);
        excerpt.boxes[k].folded = folded;
        return k;
    };
    std::size_t parent = kNoParent;
    const std::size_t ancestors = path.size() - 1;
    for (std::size_t k = 0; k < ancestors; ++k) {
        // Of more than six ancestors the first two and the last three are drawn. With 9 of them, 2
        // to 5 become one box that stands for 9 - 5 = 4, and the next ancestor hangs under it.
        if (ancestors > 6 && k >= 2 && k + 3 < ancestors) {
            if (k == 2) {
                parent = fold(ExcerptBoxKind::FoldedPath, ancestors - 5, parent);
            }
            continue;
        }
        parent = node(*path[k], parent);
    }
    const Partial& waiting = *path.back();
    // The text ends inside the waiting node, so it is its parent's last child and all its siblings
    // come before it. Six at most are drawn: with 8, a box for 2 and then the siblings 2 to 7.
    if (ancestors > 0) {
        const auto& siblings = path[ancestors - 1]->children;
        const std::size_t before = siblings.size() - 1;
        if (before > 6) {
            fold(ExcerptBoxKind::FoldedSiblings, before - 6, parent);
        }
        for (std::size_t k = before > 6 ? before - 6 : 0; k < before; ++k) {
            node(*siblings[k], parent);
        }
    }
    const std::size_t place = node(waiting, parent);
    excerpt.boxes[place].tint = MarkRole::Place;
    const std::size_t present = waiting.children.size();
    // The newest children matter most here, so older ones are folded: of 5, a box for 2 and then
    // the last three.
    if (present > 3) {
        fold(ExcerptBoxKind::FoldedSiblings, present - 3, place);
    }
    for (std::size_t k = present > 3 ? present - 3 : 0; k < present; ++k) {
        node(*waiting.children[k], place);
    }
    const std::size_t missing = waiting.declared - present;
    // Up to four missing children get a slot each. More get three single slots and one for the
    // rest: 5 missing gives 1, 1, 1 and 2.
    for (std::size_t k = 0; k < missing && (missing <= 4 || k < 3); ++k) {
        excerpt.boxes[fold(ExcerptBoxKind::MissingSlot, 1, place)].tint = MarkRole::Place;
    }
    if (missing > 4) {
        excerpt.boxes[fold(ExcerptBoxKind::MissingSlot, missing - 3, place)].tint = MarkRole::Place;
    }
    return excerpt;
}

void RefusedPlaces(const std::vector<Token>& sequence, int text, long long waiting,
                   AnswerPlaces& places)
{
    places.tree = text;
    // This test and the one for an odd length must come before `waiting` is used, as it is still
    // -1 in both cases.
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
    // Not negative here: with an even length above zero the root's own step succeeds, so it was a
    // child that failed and its parent set the index.
    const auto pair = static_cast<std::size_t>(waiting);
    places.node = pair + 1;
    AtOf(places, text) = sequence[2 * pair].span.begin;
    AddMark(MarksOf(places, text), {sequence[2 * pair].span.begin, sequence[2 * pair + 1].span.end},
            MarkRole::Place);
    // Adds nothing when the last token is the waiting pair's own count, as in "5 1", because the
    // Place mark already covers it.
    AddMark(MarksOf(places, text), last, MarkRole::Context);
    (text == 1 ? places.excerpt.first : places.excerpt.second) = WaitingExcerpt(sequence, pair);
}

void UnbalancedPlaces(const Node& root, const Node& node, AnswerPlaces& places)
{
    places.kind = AnswerKind::NotBalanced;
    places.node = node.number;
    // `node` failed on a pair of its children, so it has at least two and both pointers are set by
    // the loop. The strict comparisons keep the leftmost: heights 3, 1, 3, 1 give the first and
    // the second child.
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
    ExcerptWriter writer(root, {{&node, MarkRole::Place, true},
                                {tallest, MarkRole::Context},
                                {shortest, MarkRole::Context}});
    // Heights go only on children that got a box; those folded away have no entry in boxOf.
    for (const auto& child : node.children) {
        const auto drawn = writer.boxOf.find(child.get());
        if (drawn != writer.boxOf.end()) {
            writer.excerpt.boxes[drawn->second].height = TreeHeight(*child, 0);
        }
    }
    places.excerpt.first = writer.excerpt;
}

// The recorded leaf's pair in the tree that has it, the pair that lacks it in the other;
// returns the tree that has it.
int LeafMarks(const State& state, MarkRole role, AnswerPlaces& places)
{
    // The child counts at the recorded pair differ by one, and the side with more children is the
    // one with the extra leaf.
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
    // Order matters: the children are compared position by position, unlike the matching by label
    // in CompareTrees.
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
    // Follows the last child down. Its count token ends the subtree's stretch of text.
    return node.children.empty() ? node : LastInPreorder(*node.children.back());
}

// Every difference, the straightforward way: at a pair, a longest common subsequence of
// identical children by a table, then in each gap the first partner with an equal label for
// each child of tree 1 in turn, then the rest by position; removed and added subtrees that are
// the same matched as moves afterwards, in the order met.
class DifferenceReading {
public:
    explicit DifferenceReading(Differences& differences) : differences_(differences) {}

    void Read(const Node& p, const Node& q)
    {
        if (!Same(p, q)) {
            Pair(p, q, nullptr, 0, nullptr, 0);
        }
        MatchMoves();
    }

private:
    static std::size_t Size(const Node& node)
    {
        std::size_t size = 1;
        for (const auto& child : node.children) {
            size += Size(*child);
        }
        return size;
    }

    static ChangeSide NodeSide(const Node& node, const Node* parent, std::size_t slot)
    {
        return {node.number,
                parent == nullptr ? 0 : parent->number,
                node.value,
                Size(node),
                slot,
                slot + 1,
                {node.label.begin, LastInPreorder(node).count.end}};
    }

    static ChangeSide SlotSide(const Node& parent, std::size_t slot)
    {
        const std::size_t at = slot < parent.children.size() ? parent.children[slot]->label.begin
                                                             : LastInPreorder(parent).count.end;
        return {parent.number, parent.number, parent.value, 0, slot, slot, {at, at}};
    }

    void Pair(const Node& p, const Node& q, const Node* pParent, std::size_t pSlot,
              const Node* qParent, std::size_t qSlot)
    {
        if (p.value != q.value) {
            ChangeSide first = NodeSide(p, pParent, pSlot);
            ChangeSide second = NodeSide(q, qParent, qSlot);
            first.span = p.label;
            second.span = q.label;
            Add({ChangeKind::ChangedLabel, first, second}, nullptr, nullptr);
        }
        const auto& a = p.children;
        const auto& b = q.children;
        // lcs[i][j]: the longest common subsequence of a[i..] and b[j..] under identity.
        std::vector<std::vector<std::size_t>> lcs(a.size() + 1,
                                                  std::vector<std::size_t>(b.size() + 1, 0));
        for (std::size_t i = a.size(); i-- > 0;) {
            for (std::size_t j = b.size(); j-- > 0;) {
                lcs[i][j] = Same(*a[i], *b[j]) ? lcs[i + 1][j + 1] + 1
                                               : std::max(lcs[i + 1][j], lcs[i][j + 1]);
            }
        }
        std::vector<std::pair<std::size_t, std::size_t>> identical;
        for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
            if (Same(*a[i], *b[j]) && lcs[i][j] == lcs[i + 1][j + 1] + 1) {
                identical.emplace_back(i, j);
                ++i;
                ++j;
            } else if (lcs[i + 1][j] >= lcs[i][j + 1]) {
                ++i;
            } else {
                ++j;
            }
        }
        identical.emplace_back(a.size(), b.size());
        std::size_t i = 0;
        std::size_t j = 0;
        for (const auto& [iEnd, jEnd] : identical) {
            // In the gap: the first partner with an equal label, then by position.
            std::vector<std::pair<std::size_t, std::size_t>> links;
            std::size_t from = j;
            for (std::size_t x = i; x < iEnd; ++x) {
                for (std::size_t y = from; y < jEnd; ++y) {
                    if (a[x]->value == b[y]->value) {
                        links.emplace_back(x, y);
                        from = y + 1;
                        break;
                    }
                }
            }
            links.emplace_back(iEnd, jEnd);
            std::vector<std::pair<std::size_t, std::size_t>> all;
            std::size_t x = i;
            std::size_t y = j;
            for (const auto& [xEnd, yEnd] : links) {
                for (; x < xEnd && y < yEnd; ++x, ++y) {
                    all.emplace_back(x, y);
                }
                all.emplace_back(xEnd, yEnd);
                x = xEnd + 1;
                y = yEnd + 1;
            }
            for (const auto& [xNext, yNext] : all) {
                for (; i < xNext; ++i) {
                    Add({ChangeKind::Removed, NodeSide(*a[i], &p, i), SlotSide(q, j)}, a[i].get(),
                        nullptr);
                }
                for (; j < yNext; ++j) {
                    Add({ChangeKind::Added, SlotSide(p, xNext), NodeSide(*b[j], &q, j)}, nullptr,
                        b[j].get());
                }
                if (i == iEnd) {
                    break;
                }
                Pair(*a[i], *b[j], &p, i, &q, j);
                ++i;
                ++j;
            }
            // The identical pair that ends the gap.
            ++i;
            ++j;
        }
    }

    void Add(const Change& change, const Node* removed, const Node* added)
    {
        entries_.push_back({change, removed, added, false});
    }

    void MatchMoves()
    {
        for (Entry& gone : entries_) {
            if (gone.removed == nullptr) {
                continue;
            }
            for (Entry& come : entries_) {
                if (come.added != nullptr && !come.dropped && Same(*gone.removed, *come.added)) {
                    gone.change.kind = ChangeKind::Moved;
                    gone.change.second = come.change.second;
                    come.dropped = true;
                    break;
                }
            }
        }
        for (const Entry& entry : entries_) {
            if (!entry.dropped) {
                ++differences_.total;
                if (differences_.changes.size() < kKeptChanges) {
                    differences_.changes.push_back(entry.change);
                }
            }
        }
    }

    struct Entry {
        Change change;
        const Node* removed;
        const Node* added;
        bool dropped;
    };

    Differences& differences_;
    std::vector<Entry> entries_;
};

// One tree's side of the parting at `node`, whose children [begin, end) differ; its Place mark.
void PartingSideOf(const Node& node, std::size_t begin, std::size_t end, bool atChildren,
                   PartingSide& side, std::vector<Mark>& marks)
{
    side.label = node.value;
    side.childCount = node.children.size();
    if (atChildren) {
        side.run = {begin, end};
    }
    // A run of subtrees is contiguous in the text, so one mark reaches from the first child's
    // label to the count of the last descendant of the last child. An empty run has no bytes of
    // its own, so the node's own pair is marked instead.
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
        // One number serves both trees: everything before the parting pair in preorder is the same
        // on both sides.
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
        // The caller must pass trees that differ; with equal labels and counts, some pair of
        // children then differs too.
        throw std::logic_error("Parting: the subtrees are the same");
    }
    std::size_t left = 0;
    while (left < std::min(a, b) && Same(*p.children[left], *q.children[left])) {
        ++left;
    }
    std::size_t right = 0;
    // Bounding the sum by the shorter list stops a child from being counted from both ends. For
    // leaves 2 2 against 2, left is 1 and right 0, so the runs are [1, 2) and the empty [1, 1).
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
    // Goes by `before`, not by the flags, because the failing pair may have set a flag itself.
    // With Nothing recorded earlier, `recorded` is left untouched.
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
        // `node` is the leaf's number and `secondNode` that of the node lacking it, whichever tree
        // they are in, while firstAt and secondAt below go by text.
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
        // Comes first so that its Place marks are in the lists before the Context marks, which are
        // then dropped where they lie inside. The trees do differ, as required: two equal trees
        // are always accepted.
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
        // The numbers are sorted as in the outcome line, while the labels keep the order of the
        // trees. For 7 against 3 the numbers are 3 and 7, the labels 7 and 3.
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
        // Only the text with the leaf gets an offset; the other one is left unset.
        AtOf(places, places.tree) = state.leaf->label.begin;
    } else if (Same(treeA, treeB)) {
        places.kind = AnswerKind::TreesSame;
    } else {
        // The comparison recorded nothing, yet the trees differ. This happens when every child of
        // the larger node finds its label in the smaller one, as with 1 over 2 2 against 1 over a
        // single 2.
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

const Node* NodeNumbered(const Node& from, std::size_t number)
{
    if (from.number == number) {
        return &from;
    }
    for (const auto& child : from.children) {
        if (const Node* found = NodeNumbered(*child, number)) {
            return found;
        }
    }
    return nullptr;
}

// What each tree's excerpt is drawn around: the places of the answer, then what explains them.
void ComparedExcerpt(const State& state, const Node& rootA, const Node& rootB, AnswerPlaces& places)
{
    std::vector<Focus> a;
    std::vector<Focus> b;
    const auto exchange = [&](MarkRole role) {
        a.push_back({state.exchangeP, role, role == MarkRole::Place});
        b.push_back({state.exchangeQ, role, role == MarkRole::Place});
    };
    const auto leaf = [&](MarkRole role) {
        const bool inFirst = state.leafP->children.size() > state.leafQ->children.size();
        const Node& having = inFirst ? *state.leafP : *state.leafQ;
        const Node& lacking = inFirst ? *state.leafQ : *state.leafP;
        std::size_t at = 0;
        while (having.children[at].get() != state.leaf) {
            ++at;
        }
        at = std::min(at, lacking.children.size());
        (inFirst ? a : b).push_back({state.leaf, role});
        (inFirst ? b : a).push_back({&lacking, role, false, true, at, at, role});
    };
    // The differing pair with its children, or the runs of children that differ, a slot where
    // one is empty.
    const Node* const partingA = NodeNumbered(rootA, places.parting.node);
    const Node* const partingB = NodeNumbered(rootB, places.parting.node);
    const auto parting = [&]() {
        const auto side = [&](const Node* node, const PartingSide& own, std::vector<Focus>& in) {
            if (places.parting.kind == PartingKind::Labels) {
                in.push_back({node, MarkRole::Place, true});
                return;
            }
            const bool empty = own.run.begin == own.run.end;
            in.push_back({node, empty ? std::optional(MarkRole::Place) : std::nullopt, false, true,
                          own.run.begin, own.run.end, MarkRole::Place});
        };
        side(partingA, places.parting.first, a);
        side(partingB, places.parting.second, b);
    };
    switch (places.kind) {
    case AnswerKind::LabelExchange:
        exchange(MarkRole::Place);
        break;
    case AnswerKind::ExtraLeaf:
        leaf(MarkRole::Place);
        break;
    case AnswerKind::MoreThanOneChange:
        parting();
        a.push_back({state.failedP, MarkRole::Context});
        b.push_back({state.failedQ, MarkRole::Context});
        if (state.before == Recorded::Exchange) {
            exchange(MarkRole::Context);
        } else if (state.before == Recorded::Leaf) {
            leaf(MarkRole::Context);
        }
        break;
    case AnswerKind::UnnamedDifference:
        parting();
        a.push_back({partingA, MarkRole::Context});
        b.push_back({partingB, MarkRole::Context});
        break;
    default:
        return;
    }
    std::tie(places.excerpt.first, places.excerpt.second) = WriteExcerpts(rootA, a, rootB, b);
}

// The request; an error ends it with a Failure.
std::string Run(std::string_view first, std::string_view second, AnswerPlaces& places,
                Differences& differences)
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
    DifferenceReading(differences).Read(*treeA, *treeB);
    const Node* unbalanced = nullptr;
    if (!IsBalanced(*treeA, unbalanced)) {
        UnbalancedPlaces(*treeA, *unbalanced, places);
        return "0";
    }
    State state;
    const bool accepted = CompareTrees(*treeA, *treeB, state);
    ComparedPlaces(*treeA, *treeB, state, accepted, places);
    ComparedExcerpt(state, *treeA, *treeB, places);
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
        // Callers get a standard exception with the message alone; the text's number and the span
        // are dropped.
        throw std::runtime_error(failure.message);
    }
}

std::string RunComparison(std::string_view first, std::string_view second)
{
    AnswerPlaces places;
    Differences differences;
    try {
        return Run(first, second, places, differences);
    } catch (const Failure& failure) {
        throw std::runtime_error(failure.message);
    }
}

Answer RunComparisonWithPlaces(std::string_view first, std::string_view second)
{
    Answer answer;
    try {
        answer.outcome = Run(first, second, answer.places, answer.differences);
    } catch (const Failure& failure) {
        answer.outcome = "error: " + failure.message;
        answer.places = {};
        answer.differences = {};
        answer.errorText = failure.text;
        answer.errorSpan = failure.span;
    }
    return answer;
}

} // namespace reference
