// The excerpt of a tree around its places, gathered in one descent.
//
// Nodes have no parent pointers, so the paths are walked down from the root: the child of a
// node whose subtree holds a slot is the last one whose first child's slot is not after it
// (see tStrom), and a child's preorder number follows from its parent's and the slots of the
// children before it. All the focuses start together at the root, as one cursor; a cursor
// steps down while its focuses go the same way and none of them is the node it stands on.
// Where they part, or one of them ends, the node is kept and the cursor splits into one per
// child taken; cursors wait on an explicit stack, at most one per focus. Along a run between
// two kept nodes only the first 4 and the last 6 nodes are remembered, with the run's length,
// which is all a fold needs, so a chain of any depth costs no memory. Two trees' walks done,
// the runs that pair up have their folds narrowed to the depths both leave out: the boxes of
// the nodes remembered beyond a fold are added then, the fold's box moved below them.
//
// Boxes are made in the order the walk meets them, each with a key that orders it among its
// siblings by child index (a missing slot before child k, then a fold from k on, then child k);
// once every box is there, one pass from the root puts them in the drawing's preorder. Along a
// chain, where each node's only child is the next slot, the walk only compares nodes with the
// places until the chain ends; the run it passes is known by its two ends.
//
// For a text that ends inside its tree there is no tree. From the waiting node back to the
// start, the pairs between a node and the waiting one form whole subtrees, counted as they are
// met: a node with at most as many children as there are whole subtrees after it takes those
// and becomes one itself; a node with more is the next ancestor, the waiting node's branch being
// its child after those subtrees. The subtrees nearest the waiting node, its siblings, are the
// bottom of that stack of whole subtrees, and only its bottom 6 entries are kept. From the
// waiting node to the end, its children are the whole subtrees that follow one another there.

#include "explain/excerpt.h"

#include "explain/preorder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kSiblingBoxes = 7; // around the places under one parent
constexpr std::size_t kChildBoxes = 7;   // of a node whose children are asked for
constexpr std::size_t kLongRun = 6;      // nodes between two kept ones that are all drawn
constexpr std::size_t kRunHead = 2;      // kept at the top of a longer run
constexpr std::size_t kRunTail = 3;      // and at its bottom
// Remembered of a run, so that a fold can leave out less to meet the other tree's: the top 4
// (the last of them to know the child a shorter head goes on into) and the bottom 6.
constexpr std::size_t kRunHeadRemembered = 4;
constexpr std::size_t kRunTailRemembered = 6;

// A tint over another: Place over Context over none.
std::optional<MarkRole> Stronger(std::optional<MarkRole> a, std::optional<MarkRole> b)
{
    if (a == MarkRole::Place || b == MarkRole::Place) {
        return MarkRole::Place;
    }
    return a.has_value() ? a : b;
}

// A node met on the way down: where it stands and what it is called.
struct Step {
    const tUzel* node;
    std::size_t number;
    std::size_t index; // among its parent's children
    std::size_t depth; // the root's is 0
};

// Keys that order the boxes under one parent: a missing slot before child k, then a fold that
// starts at k, then child k.
std::ptrdiff_t SlotKey(std::size_t k)
{
    return 4 * static_cast<std::ptrdiff_t>(k);
}

std::ptrdiff_t FoldKey(std::size_t k)
{
    return SlotKey(k) + 1;
}

std::ptrdiff_t ChildKey(std::size_t k)
{
    return SlotKey(k) + 2;
}

// What the gathering knows of a box beyond what it draws.
struct BoxNote {
    const tUzel* node = nullptr;
    std::ptrdiff_t key = 0; // orders the box among its siblings
};

class ExcerptBuilder {
public:
    // Takes box `k`, a fold of a path, out: its child hangs from its parent instead.
    void RemovePathFold(std::size_t k)
    {
        for (ExcerptBox& box : boxes_) {
            if (box.parent == k) {
                box.parent = boxes_[k].parent;
            }
        }
        removed_.resize(boxes_.size(), false);
        removed_[k] = true;
    }

    std::size_t AddNode(const Step& step, std::size_t parent)
    {
        ExcerptBox box;
        box.parent = parent;
        box.number = step.number;
        box.childCount = step.node->children.size();
        Add(box, {step.node, ChildKey(step.index)});
        if (parent != kNoParent) {
            boxes_[parent].childrenDrawn = true;
        }
        return boxes_.size() - 1;
    }

    std::size_t AddFold(ExcerptBoxKind kind, std::size_t folded, std::size_t parent,
                        std::ptrdiff_t key, std::optional<MarkRole> tint)
    {
        ExcerptBox box;
        box.kind = kind;
        box.parent = parent;
        box.folded = folded;
        box.tint = tint;
        Add(box, {nullptr, key});
        boxes_[parent].childrenDrawn = true;
        return boxes_.size() - 1;
    }

    std::vector<ExcerptBox>& Boxes() { return boxes_; }
    std::vector<BoxNote>& Notes() { return notes_; }

    // The boxes in the drawing's preorder, parents renumbered.
    GatheredExcerpt Finish()
    {
        std::vector<std::vector<std::size_t>> children(boxes_.size());
        removed_.resize(boxes_.size(), false);
        for (std::size_t k = 1; k < boxes_.size(); ++k) {
            if (!removed_[k]) {
                children[boxes_[k].parent].push_back(k);
            }
        }
        for (std::vector<std::size_t>& run : children) {
            // Boxes of one key keep the order they were added in, their indices' order: unlike a
            // stable sort, which goes on another way when its buffer cannot be had, this sort
            // needs no memory, so every allocation of a request is one it cannot do without.
            std::sort(run.begin(), run.end(), [this](std::size_t a, std::size_t b) {
                return notes_[a].key < notes_[b].key || (!(notes_[b].key < notes_[a].key) && a < b);
            });
        }
        GatheredExcerpt gathered;
        std::vector<std::size_t> placed(boxes_.size(), kNoParent);
        std::vector<std::size_t> pending{0};
        while (!pending.empty()) {
            const std::size_t k = pending.back();
            pending.pop_back();
            placed[k] = gathered.excerpt.boxes.size();
            ExcerptBox box = boxes_[k];
            if (box.parent != kNoParent) {
                box.parent = placed[box.parent];
            }
            gathered.excerpt.boxes.push_back(box);
            gathered.nodes.push_back(notes_[k].node);
            pending.insert(pending.end(), children[k].rbegin(), children[k].rend());
        }
        return gathered;
    }

private:
    void Add(const ExcerptBox& box, const BoxNote& note)
    {
        boxes_.push_back(box);
        notes_.push_back(note);
    }

    std::vector<ExcerptBox> boxes_;
    std::vector<BoxNote> notes_;
    std::vector<bool> removed_;
};

// The focuses, a node named more than once merged into one: its strongest tint, its children
// if any asks for them, the first run named.
std::vector<ExcerptFocus> MergedTargets(const tStrom& tree, std::span<const ExcerptFocus> focuses)
{
    if (focuses.empty()) {
        throw std::invalid_argument("an excerpt needs a focus");
    }
    const tUzel* const first = tree.nodes.data();
    const tUzel* const last = first + tree.nodes.size();
    std::vector<ExcerptFocus> targets;
    for (const ExcerptFocus& focus : focuses) {
        if (focus.node < first || focus.node >= last) {
            throw std::invalid_argument("an excerpt's focus lies outside its tree");
        }
        if (focus.run &&
            (focus.runBegin > focus.runEnd || focus.runEnd > focus.node->children.size())) {
            throw std::invalid_argument("an excerpt's run lies outside its node's children");
        }
        const auto same =
            std::find_if(targets.begin(), targets.end(),
                         [&](const ExcerptFocus& target) { return target.node == focus.node; });
        if (same == targets.end()) {
            targets.push_back(focus);
            continue;
        }
        const std::optional<MarkRole> tint = Stronger(same->tint, focus.tint);
        const bool children = same->children || focus.children;
        if (!same->run) {
            *same = focus;
        }
        same->tint = tint;
        same->children = children;
    }
    return targets;
}

// A cursor of the walk: the node it stands on, the box it hangs from and the targets below.
struct Cursor {
    Step at;
    std::size_t parent; // box index, kNoParent at the root
    std::vector<std::size_t> targets;
};

// The fold of the children of box `box`, a node with `count` children of which the paths draw
// `drawn`: one box after those, for all the others, where there are any.
void FoldOthers(ExcerptBuilder& builder, std::size_t box, std::size_t count, std::size_t drawn)
{
    if (drawn < count) {
        builder.AddFold(ExcerptBoxKind::FoldedSiblings, count - drawn, box, FoldKey(count),
                        std::nullopt);
    }
}

// A run of a path between two kept nodes: the depths of its nodes [start, end), and of those it
// folds [foldBegin, foldEnd), none where it is drawn whole.
struct PathRun {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t foldBegin = 0;
    std::size_t foldEnd = 0;

    bool Folds() const { return foldBegin < foldEnd; }
    bool Meets(const PathRun& other) const { return start < other.end && other.start < end; }

    friend bool operator==(const PathRun&, const PathRun&) = default;
};

// Remembers a run of nodes between two kept ones: its first 4 and last 6, and its length.
class RunMemory {
public:
    void Add(const Step& step)
    {
        if (length_ < head_.size()) {
            head_[length_] = step;
        }
        tail_[length_ % tail_.size()] = step;
        ++length_;
    }

    // Adds the run's boxes under `parent`, each node with the fold of its children off the path
    // but the last where `besideSiblings` (its children are drawn around the node the run
    // leads to); returns the box the run's end hangs from.
    std::size_t AddBoxes(ExcerptBuilder& builder, std::size_t parent, bool besideSiblings)
    {
        if (length_ == 0) {
            return parent;
        }
        const std::size_t start = At(0).depth;
        run_ = {start, start + length_, start, start};
        if (length_ <= kLongRun) {
            return AddNodes(builder, 0, length_, parent, besideSiblings);
        }
        run_.foldBegin = start + kRunHead;
        run_.foldEnd = start + length_ - kRunTail;
        lastHead_ = AddNodes(builder, 0, kRunHead, parent, false);
        fold_ = builder.AddFold(ExcerptBoxKind::FoldedPath, length_ - kRunHead - kRunTail,
                                lastHead_, ChildKey(At(kRunHead).index), std::nullopt);
        firstTailNumber_ = length_ - kRunTail;
        const std::size_t last =
            AddNodes(builder, firstTailNumber_, length_, fold_, besideSiblings);
        firstTail_ = fold_ + 1;
        return last;
    }

    // Folds no more than `fold` (within the run's own fold) of the run whose boxes were added:
    // the nodes it leaves out are drawn, the fold box goes where nothing is left to fold.
    // Nothing where the run does not remember those nodes (CanFold).
    void Unfold(ExcerptBuilder& builder, const PathRun& fold)
    {
        if (fold == run_ || !CanFold(fold) || !run_.Folds()) {
            return;
        }
        const bool whole = !fold.Folds();
        const std::size_t head = whole ? firstTailNumber_ : fold.foldBegin - run_.start;
        const std::size_t tail = whole ? firstTailNumber_ : fold.foldEnd - run_.start;
        const std::size_t below = AddNodes(builder, kRunHead, head, lastHead_, false);
        std::size_t above = fold_;
        if (whole) {
            builder.RemovePathFold(fold_);
            above = below;
        } else {
            builder.Boxes()[fold_].parent = below;
            builder.Boxes()[fold_].folded = tail - head;
            builder.Notes()[fold_].key = ChildKey(At(head).index);
        }
        const std::size_t last = AddNodes(builder, tail, firstTailNumber_, above, false);
        builder.Boxes()[firstTail_].parent = last;
        builder.Boxes()[last].childrenDrawn = true;
        run_ = fold;
    }

    // Whether the run can be drawn folding `fold` (within its own fold, or none) instead.
    bool CanFold(const PathRun& fold) const
    {
        if (!fold.Folds()) {
            return length_ <= kRunHeadRemembered + kRunTailRemembered;
        }
        return fold.foldBegin >= run_.foldBegin && fold.foldEnd <= run_.foldEnd &&
               fold.foldBegin - run_.start < kRunHeadRemembered &&
               run_.end - fold.foldEnd <= kRunTailRemembered;
    }

    // Adds `length` nodes of a chain whose nodes are consecutive slots from `first` on, each
    // the only child of the one before: O(1), for only the ends are remembered.
    void AddChain(const Step& first, std::size_t length)
    {
        const auto step = [&first](std::size_t k) {
            return Step{first.node + k, first.number + k, k == 0 ? first.index : 0,
                        first.depth + k};
        };
        for (std::size_t k = 0; k < length && length_ + k < head_.size(); ++k) {
            head_[length_ + k] = step(k);
        }
        for (std::size_t k = length > tail_.size() ? length - tail_.size() : 0; k < length; ++k) {
            tail_[(length_ + k) % tail_.size()] = step(k);
        }
        length_ += length;
    }

    bool Empty() const { return length_ == 0; }
    const Step& Last() const { return At(length_ - 1); }
    // The run as its boxes draw it.
    const PathRun& Drawn() const { return run_; }

private:
    // Step `k` of the run, one of those remembered.
    const Step& At(std::size_t k) const
    {
        return k < head_.size() ? head_[k] : tail_[k % tail_.size()];
    }

    // Adds nodes [from, to) of the run, each under the one before, the first under `parent`,
    // each with the fold of its other children, but the run's last where `lastBesideSiblings`.
    // Returns the last one's box, or `parent` for none.
    std::size_t AddNodes(ExcerptBuilder& builder, std::size_t from, std::size_t to,
                         std::size_t parent, bool lastBesideSiblings) const
    {
        for (std::size_t k = from; k < to; ++k) {
            parent = builder.AddNode(At(k), parent);
            if (!(k + 1 == length_ && lastBesideSiblings)) {
                FoldOthers(builder, parent, At(k).node->children.size(), 1);
            }
        }
        return parent;
    }

    std::array<Step, kRunHeadRemembered> head_{};
    std::array<Step, kRunTailRemembered> tail_{};
    std::size_t length_ = 0;
    PathRun run_;
    std::size_t lastHead_ = kNoParent;  // the box of the last node above the fold
    std::size_t fold_ = kNoParent;      // the fold's box
    std::size_t firstTail_ = kNoParent; // the box of the first node below it
    std::size_t firstTailNumber_ = 0;   // that node's place in the run
};

// Children that must be drawn, of a node whose children are drawn around them: a child on the
// way to a place, a run the answer is about, or a missing slot.
struct Anchor {
    std::size_t lo; // a run of children [lo, hi), or a slot before lo when lo == hi
    std::size_t hi;
    std::optional<MarkRole> tint; // of a run's children
    bool slot;
};

// Which children of a node with `count` children to draw: every anchor (a long run only its
// first and last three), then neighbours around the anchors in turn up to `budget` children.
std::vector<std::size_t> ChosenChildren(std::size_t count, const std::vector<Anchor>& anchors,
                                        std::size_t budget)
{
    std::vector<std::size_t> chosen;
    const auto take = [&chosen](std::size_t k) {
        if (std::find(chosen.begin(), chosen.end(), k) == chosen.end()) {
            chosen.push_back(k);
        }
    };
    struct Reach {
        std::size_t lo; // next free to the left is lo - 1
        std::size_t hi; // next free to the right is hi
    };
    std::vector<Reach> reaches;
    // A slot takes a place of the budget as the child the other tree has there would, so that
    // both trees draw the same children around it.
    std::size_t slots = 0;
    const auto room = [&] { return chosen.size() + slots < budget; };
    for (const Anchor& anchor : anchors) {
        slots += anchor.slot ? 1 : 0;
        if (anchor.hi - anchor.lo <= kSiblingBoxes) {
            for (std::size_t k = anchor.lo; k < anchor.hi; ++k) {
                take(k);
            }
        } else {
            for (std::size_t k = 0; k < 3; ++k) {
                take(anchor.lo + k);
                take(anchor.hi - 1 - k);
            }
        }
        reaches.push_back({anchor.lo, anchor.hi});
    }
    if (anchors.empty()) {
        for (std::size_t k = 0; k < std::min(count, budget); ++k) {
            take(k);
        }
    }
    bool grew = true;
    while (room() && grew) {
        grew = false;
        for (Reach& reach : reaches) {
            if (room() && reach.lo > 0) {
                take(--reach.lo);
                grew = true;
            }
            if (room() && reach.hi < count) {
                take(reach.hi++);
                grew = true;
            }
        }
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

// The tint of a fold of the children [lo, hi): a run's, when the fold lies inside one.
std::optional<MarkRole> FoldTint(const std::vector<Anchor>& anchors, std::size_t lo, std::size_t hi)
{
    for (const Anchor& anchor : anchors) {
        if (!anchor.slot && anchor.lo <= lo && hi <= anchor.hi) {
            return anchor.tint;
        }
    }
    return std::nullopt;
}

// Draws the children of box `parent` (node `step`) around `anchors`: the chosen children that
// have no box yet, the folds between them and the missing slots.
void AddChildren(ExcerptBuilder& builder, std::size_t parent, const Step& step,
                 const std::vector<Anchor>& anchors, std::size_t budget)
{
    const ChildNodes& children = step.node->children;
    const std::size_t count = children.size();
    const std::vector<std::size_t> chosen = ChosenChildren(count, anchors, budget);
    // The children that have a box already: those on the way to a place.
    const auto boxOf = [&builder, parent](std::size_t k) {
        for (std::size_t box = 0; box < builder.Boxes().size(); ++box) {
            if (builder.Boxes()[box].parent == parent &&
                builder.Boxes()[box].kind == ExcerptBoxKind::Node &&
                builder.Notes()[box].key == ChildKey(k)) {
                return box;
            }
        }
        return kNoParent;
    };
    std::size_t next = 0; // the first child not yet drawn or folded
    const auto fold = [&](std::size_t upTo) {
        if (upTo > next) {
            builder.AddFold(ExcerptBoxKind::FoldedSiblings, upTo - next, parent, FoldKey(next),
                            FoldTint(anchors, next, upTo));
        }
    };
    for (const std::size_t k : chosen) {
        fold(k);
        std::size_t box = boxOf(k);
        if (box == kNoParent) {
            box = builder.AddNode(
                {&children[k], ChildNumber(step.number, children, k), k, step.depth + 1}, parent);
        }
        for (const Anchor& anchor : anchors) {
            if (!anchor.slot && anchor.lo <= k && k < anchor.hi) {
                builder.Boxes()[box].tint = Stronger(builder.Boxes()[box].tint, anchor.tint);
            }
        }
        next = k + 1;
    }
    fold(count);
    for (const Anchor& anchor : anchors) {
        if (anchor.slot) {
            builder.AddFold(ExcerptBoxKind::MissingSlot, 1, parent, SlotKey(anchor.lo),
                            anchor.tint);
        }
    }
}

// The nodes of the targets, to tell whether a node is one of them.
class TargetNodes {
public:
    explicit TargetNodes(const std::vector<ExcerptFocus>& targets)
    {
        for (const ExcerptFocus& target : targets) {
            nodes_.push_back(target.node);
        }
    }

    // The one target's node, or null where there are more.
    const tUzel* Only() const { return nodes_.size() == 1 ? nodes_.front() : nullptr; }

    bool Named(const tUzel* p) const
    {
        bool found = false;
        for (const tUzel* node : nodes_) {
            found = found || node == p;
        }
        return found;
    }

private:
    std::vector<const tUzel*> nodes_;
};

// The first node from `p` on that ends the chain of consecutive slots it starts or is a target.
// Toward a single target the loop compares with it alone.
const tUzel* ChainEnd(const tUzel* p, const TargetNodes& targets)
{
    if (const tUzel* const only = targets.Only()) {
        while (p != only && ChainLink(p)) {
            ++p;
        }
        return p;
    }
    while (ChainLink(p) && !targets.Named(p)) {
        ++p;
    }
    return p;
}

// The boxes of an excerpt before they are put in order, and the runs of its paths.
struct Walked {
    ExcerptBuilder builder;
    std::vector<RunMemory> runs;
};

// The excerpt of `tree` around `targets`, merged; the walk starts `chain` nodes below the root,
// past the chain from the root that ChainEnd found.
Walked Walk(const tStrom& tree, const std::vector<ExcerptFocus>& targets, std::size_t chain)
{
    Walked walked;
    ExcerptBuilder& builder = walked.builder;
    // The boxes of the nodes where a cursor ended, with the targets that end there and the
    // child indices the cursors below them took.
    struct Ending {
        std::size_t box;
        Step at;
        std::vector<std::size_t> ended;
        std::vector<std::size_t> taken;
        bool nextToPlace = false; // some child taken is a target itself
    };
    std::vector<Ending> endings;
    std::vector<Cursor> cursors;
    std::vector<std::size_t> all(targets.size());
    for (std::size_t k = 0; k < all.size(); ++k) {
        all[k] = k;
    }
    cursors.push_back({{&tree.nodes.front(), 1, 0, 0}, kNoParent, std::move(all)});
    // For each waiting cursor, the index in `endings` of the ending it started under.
    std::vector<std::size_t> cursorOrigin{kNoParent};
    while (!cursors.empty()) {
        Cursor cursor = std::move(cursors.back());
        cursors.pop_back();
        const std::size_t origin = cursorOrigin.back();
        cursorOrigin.pop_back();
        RunMemory run;
        Step at = cursor.at;
        if (origin == kNoParent && chain > 0) {
            run.AddChain(at, chain);
            at = {at.node + chain, at.number + chain, 0, at.depth + chain};
        }
        std::vector<std::size_t> ended;
        std::vector<std::size_t> branches; // per target below: the child it goes into
        std::vector<ExcerptFocus> below;   // the cursor's targets
        for (const std::size_t t : cursor.targets) {
            below.push_back(targets[t]);
        }
        const TargetNodes named(below);
        while (true) {
            // Along a chain the targets lie below the only child, the next slot: the run goes
            // on without a search while none of them is the node itself.
            if (ChainLink(at.node) && !named.Named(at.node)) {
                const tUzel* const p = ChainEnd(at.node + 1, named);
                const auto length = static_cast<std::size_t>(p - at.node);
                run.AddChain(at, length);
                at = {p, at.number + length, 0, at.depth + length};
                continue;
            }
            ended.clear();
            branches.clear();
            bool parts = false;
            for (const std::size_t t : cursor.targets) {
                if (targets[t].node == at.node) {
                    ended.push_back(t);
                    continue;
                }
                const std::size_t k = ChildHolding(*at.node, *targets[t].node);
                parts = parts || (!branches.empty() && k != branches.front());
                branches.push_back(k);
            }
            if (!ended.empty() || parts) {
                break;
            }
            run.Add(at);
            const ChildNodes& children = at.node->children;
            const std::size_t k = branches.front();
            at = {&children[k], ChildNumber(at.number, children, k), k, at.depth + 1};
        }
        // A node that only holds a run of the place among its children stands on the path, as
        // its partner in the other tree does when the run's children are there.
        const bool namesNode =
            std::any_of(ended.begin(), ended.end(), [&](std::size_t t) { return !targets[t].run; });
        const bool besideSiblings = namesNode && !run.Empty();
        const std::size_t parent = run.AddBoxes(builder, cursor.parent, besideSiblings);
        if (!run.Empty()) {
            walked.runs.push_back(run);
        }
        const std::size_t box = builder.AddNode(at, parent);
        // A place's siblings are drawn around it: its parent is the last of the run, or the
        // node where this cursor started.
        if (besideSiblings) {
            endings.push_back({parent, run.Last(), {}, {at.index}, true});
        } else if (namesNode && origin != kNoParent) {
            endings[origin].nextToPlace = true;
        }
        Ending ending{box, at, ended, {}, false};
        // One cursor per child taken, pushed so that the first child is walked first.
        std::vector<std::pair<std::size_t, std::size_t>> taken; // (child, target)
        std::size_t b = 0;
        for (const std::size_t t : cursor.targets) {
            if (targets[t].node != at.node) {
                taken.push_back({branches[b++], t});
            }
        }
        std::sort(taken.begin(), taken.end());
        const std::size_t me = endings.size();
        std::vector<Cursor> next;
        for (std::size_t i = 0; i < taken.size();) {
            const std::size_t k = taken[i].first;
            Cursor child{{&at.node->children[k], ChildNumber(at.number, at.node->children, k), k,
                          at.depth + 1},
                         box,
                         {}};
            for (; i < taken.size() && taken[i].first == k; ++i) {
                child.targets.push_back(taken[i].second);
            }
            ending.taken.push_back(k);
            next.push_back(std::move(child));
        }
        endings.push_back(std::move(ending));
        for (auto it = next.rbegin(); it != next.rend(); ++it) {
            cursors.push_back(std::move(*it));
            cursorOrigin.push_back(me);
        }
    }
    // Tints, and the children drawn around the places.
    for (const Ending& ending : endings) {
        ExcerptBox& box = builder.Boxes()[ending.box];
        bool children = false;
        std::vector<Anchor> anchors;
        for (const std::size_t t : ending.ended) {
            box.tint = Stronger(box.tint, targets[t].tint);
            children = children || targets[t].children;
            if (targets[t].run) {
                const bool slot = targets[t].runBegin == targets[t].runEnd;
                anchors.push_back(
                    {targets[t].runBegin, targets[t].runEnd, targets[t].runTint, slot});
            }
        }
        // Where the paths only part here, the children they take are drawn with the fold of the
        // others; a node that ends a path and draws no child carries a fold marker instead.
        if (!children && anchors.empty() && !ending.nextToPlace) {
            if (!ending.taken.empty()) {
                FoldOthers(builder, ending.box, ending.at.node->children.size(),
                           ending.taken.size());
            }
            continue;
        }
        for (const std::size_t k : ending.taken) {
            anchors.push_back({k, k + 1, std::nullopt, false});
        }
        const bool around = !anchors.empty();
        AddChildren(builder, ending.box, ending.at, anchors, around ? kSiblingBoxes : kChildBoxes);
    }
    return walked;
}

// The index of the first of `runs` that meets the depths of `run`, or the runs' count.
std::size_t RunMeeting(const std::vector<RunMemory>& runs, const PathRun& run)
{
    std::size_t k = 0;
    while (k < runs.size() && !runs[k].Drawn().Meets(run)) {
        ++k;
    }
    return k;
}

// Folds the runs of two excerpts alike where they pair up (each the first of the other's runs at
// its depths): both leave out only the depths that both leave out, or draw both whole where one
// is, so that the nodes below stand at the same depths in both. A pair that cannot draw what
// the other draws stays as it is.
void AlignFolds(Walked& first, Walked& second)
{
    for (std::size_t k = 0; k < first.runs.size(); ++k) {
        RunMemory& run = first.runs[k];
        const std::size_t j = RunMeeting(second.runs, run.Drawn());
        if (j == second.runs.size() || RunMeeting(first.runs, second.runs[j].Drawn()) != k) {
            continue;
        }
        RunMemory& partner = second.runs[j];
        const PathRun a = run.Drawn();
        const PathRun b = partner.Drawn();
        std::size_t begin = std::max(a.foldBegin, b.foldBegin);
        std::size_t end = std::min(a.foldEnd, b.foldEnd);
        if (!a.Folds() || !b.Folds() || begin >= end) {
            begin = end = 0;
        }
        const PathRun mine{a.start, a.end, begin, end};
        const PathRun theirs{b.start, b.end, begin, end};
        if (run.CanFold(mine) && partner.CanFold(theirs)) {
            run.Unfold(first.builder, mine);
            partner.Unfold(second.builder, theirs);
        }
    }
}

} // namespace

GatheredExcerpt GatherExcerpt(const tStrom& tree, std::span<const ExcerptFocus> focuses)
{
    const std::vector<ExcerptFocus> targets = MergedTargets(tree, focuses);
    const tUzel* const root = &tree.nodes.front();
    return Walk(tree, targets,
                static_cast<std::size_t>(ChainEnd(root, TargetNodes(targets)) - root))
        .builder.Finish();
}

std::array<GatheredExcerpt, 2> GatherExcerpts(const tStrom& first,
                                              std::span<const ExcerptFocus> firstFocuses,
                                              const tStrom& second,
                                              std::span<const ExcerptFocus> secondFocuses)
{
    const std::vector<ExcerptFocus> firstTargets = MergedTargets(first, firstFocuses);
    const std::vector<ExcerptFocus> secondTargets = MergedTargets(second, secondFocuses);
    const TargetNodes firstNamed(firstTargets);
    const TargetNodes secondNamed(secondTargets);
    // The chains from the two roots side by side, so that the loads of the one run beside those
    // of the other, then each on to its end.
    const tUzel* p = &first.nodes.front();
    const tUzel* q = &second.nodes.front();
    const tUzel* const firstOnly = firstNamed.Only();
    const tUzel* const secondOnly = secondNamed.Only();
    if (firstOnly != nullptr && secondOnly != nullptr) {
        while (p != firstOnly && q != secondOnly && ChainLink(p) && ChainLink(q)) {
            ++p;
            ++q;
        }
    }
    p = ChainEnd(p, firstNamed);
    q = ChainEnd(q, secondNamed);
    Walked firstWalked =
        Walk(first, firstTargets, static_cast<std::size_t>(p - &first.nodes.front()));
    Walked secondWalked =
        Walk(second, secondTargets, static_cast<std::size_t>(q - &second.nodes.front()));
    AlignFolds(firstWalked, secondWalked);
    return {firstWalked.builder.Finish(), secondWalked.builder.Finish()};
}

TreeExcerpt GatherWaitingExcerpt(const tPole& sequence, std::size_t waiting)
{
    const std::size_t pairs = sequence.size() / 2;
    if (sequence.size() % 2 != 0 || waiting == 0 || waiting > pairs) {
        throw std::invalid_argument("no such waiting node");
    }
    const auto countAt = [&sequence](std::size_t pair) {
        const std::int32_t count = sequence[2 * pair + 1];
        return static_cast<std::size_t>(count > 0 ? count : 0);
    };
    const std::size_t w = waiting - 1;
    // Its children: the whole subtrees after it, the last three remembered.
    std::size_t present = 0;
    std::array<std::size_t, 3> lastChildren{};
    std::size_t need = 0; // nodes still to come in the child being read
    for (std::size_t pair = w + 1; pair < pairs; ++pair) {
        if (need == 0) {
            lastChildren[present % lastChildren.size()] = pair;
            ++present;
            need = 1;
        }
        need = need - 1 + countAt(pair);
    }
    if (need != 0 || present >= countAt(w)) {
        throw std::invalid_argument("not the innermost node still waiting");
    }
    const std::size_t missing = countAt(w) - present;
    // Back to the start: the ancestors, the nearest first, each with its child's index, and the
    // siblings before the waiting node, the nearest first.
    struct Ancestor {
        std::size_t pair;
        std::size_t index; // of the child on the way down
    };
    constexpr std::size_t kRemembered = kLongRun;
    std::array<Ancestor, kRemembered> nearest{};
    std::array<Ancestor, kRunHead> farthest{}; // the last two met, a ring
    std::size_t depth = 0;
    std::array<std::size_t, kSiblingBoxes - 1> siblings{};
    std::size_t siblingCount = 0;
    std::size_t whole = 0; // whole subtrees between the pair and the nearest ancestor
    for (std::size_t pair = w; pair-- > 0;) {
        const std::size_t count = countAt(pair);
        if (count <= whole) {
            whole = whole - count;
            if (depth == 0 && whole < siblings.size()) {
                siblings[whole] = pair;
            }
            ++whole;
            continue;
        }
        if (depth == 0) {
            siblingCount = whole;
        }
        if (depth < nearest.size()) {
            nearest[depth] = {pair, whole};
        }
        farthest[depth % farthest.size()] = {pair, whole};
        ++depth;
        whole = 0;
    }
    ExcerptBuilder builder;
    const auto node = [&](std::size_t pair, std::size_t parent) {
        ExcerptBox box;
        box.parent = parent;
        box.number = pair + 1;
        box.childCount = countAt(pair);
        builder.Boxes().push_back(box);
        if (parent != kNoParent) {
            builder.Boxes()[parent].childrenDrawn = true;
        }
        return builder.Boxes().size() - 1;
    };
    const auto fold = [&](ExcerptBoxKind kind, std::size_t folded, std::size_t parent) {
        ExcerptBox box;
        box.kind = kind;
        box.parent = parent;
        box.folded = folded;
        builder.Boxes().push_back(box);
        builder.Boxes()[parent].childrenDrawn = true;
        return builder.Boxes().size() - 1;
    };
    // The path from the first node: the farthest ancestor first.
    std::size_t parent = kNoParent;
    const auto ancestor = [&](std::size_t fromTop) -> const Ancestor& {
        const std::size_t fromNearest = depth - 1 - fromTop;
        return fromNearest < nearest.size() ? nearest[fromNearest]
                                            : farthest[(depth - 1 - fromTop) % farthest.size()];
    };
    if (depth <= kLongRun) {
        for (std::size_t k = 0; k < depth; ++k) {
            parent = node(ancestor(k).pair, parent);
        }
    } else {
        for (std::size_t k = 0; k < kRunHead; ++k) {
            parent = node(ancestor(k).pair, parent);
        }
        parent = fold(ExcerptBoxKind::FoldedPath, depth - kRunHead - kRunTail, parent);
        for (std::size_t k = depth - kRunTail; k < depth; ++k) {
            parent = node(ancestor(k).pair, parent);
        }
    }
    if (depth > 0) {
        const std::size_t shown = std::min(siblingCount, siblings.size());
        if (siblingCount > shown) {
            fold(ExcerptBoxKind::FoldedSiblings, siblingCount - shown, parent);
        }
        for (std::size_t k = shown; k-- > 0;) {
            node(siblings[k], parent);
        }
    }
    const std::size_t place = node(w, parent);
    builder.Boxes()[place].tint = MarkRole::Place;
    const std::size_t shownChildren = std::min(present, lastChildren.size());
    if (present > shownChildren) {
        fold(ExcerptBoxKind::FoldedSiblings, present - shownChildren, place);
    }
    for (std::size_t k = present - shownChildren; k < present; ++k) {
        node(lastChildren[k % lastChildren.size()], place);
    }
    constexpr std::size_t kSlots = 4;
    const std::size_t single = missing <= kSlots ? missing : kSlots - 1;
    for (std::size_t k = 0; k < single; ++k) {
        builder.Boxes()[fold(ExcerptBoxKind::MissingSlot, 1, place)].tint = MarkRole::Place;
    }
    if (missing > single) {
        builder.Boxes()[fold(ExcerptBoxKind::MissingSlot, missing - single, place)].tint =
            MarkRole::Place;
    }
    return {std::move(builder.Boxes())};
}
