// Every place where two built trees differ.
//
// Identity: the descendants of a node are one run of slots, fixed by the subtree's shape and
// labels (see tStrom), so two subtrees are compared node for node as two runs, with no
// recursion. A walk that parts from the roots along few paths compares little more than the
// nodes once; one that compares the same subtrees again at many levels is cut short by a count
// of the slots read, past which a hash of every subtree is made, once, from the last slot of
// each node array to the first (every child stands after its parent, so its hash is ready
// before its parent's). A long gap is aligned by keys, one per child, made from its run or its
// hash. Keys and hashes that agree are checked node for node before two subtrees are taken as
// the same; a pair found the same is never walked into.
//
// The walk: a stack of steps instead of recursion, each a pair of nodes to look into or an
// entry to report, pushed so that they come off in the preorder of their place in tree 1. At a
// pair, the identical children at both ends are skipped, the rest aligned by identity (a
// longest common subsequence, Myers' O(k * D) bisection with no recursion, a tie settled
// toward the children that stand in place: KeepChildrenInPlace); the leftovers of
// each gap that have an identical twin among the other tree's leftovers at this pair are held
// out for a move; the others are aligned by label, each pair then moved to a partner of the same
// label nearby whose children agree more, and what is still left in each smaller gap is paired
// by position.
//
// Moves: the walk notes every removed and added subtree, and the first kKeptChanges of the
// other entries; once it is over, removed and added subtrees with the same key are matched
// in the order met and checked node for node; the two lists are then merged in the order met,
// a matched removed subtree as one Moved and its added twin left out.

#include "explain/differences.h"

#include "explain/located_tokens.h"
#include "explain/parting.h"
#include "explain/preorder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Hash = std::uint64_t;

Hash Mix(Hash x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9U;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebU;
    x ^= x >> 31;
    return x;
}

bool SamePair(const tUzel& a, const tUzel& b)
{
    return a.value == b.value && a.children.size() == b.children.size();
}

Hash PairHash(const tUzel& node)
{
    return (static_cast<Hash>(static_cast<std::uint32_t>(node.value)) << 32) ^ node.children.size();
}

Hash Fold(Hash hash, Hash next)
{
    return std::rotl(hash * 0x9e3779b97f4a7c15U, 23) ^ next;
}

// Whether two subtrees, one of each tree, are the same. At first by comparing them node for
// node over their runs of slots (see tStrom), each slot read counted; once the count passes
// four times the nodes of both trees, as a walk that compares the same subtrees again at many
// levels would, a hash of every subtree is computed in one pass over each tree, and from then on
// two subtrees are taken as the same when their hashes agree and a comparison node for node agrees.
// A walk that parts from the roots along few paths never needs the hashes.
class Identity {
public:
    Identity(const tStrom& first, const tStrom& second)
        : trees_{&first, &second}, budget_(4 * (first.nodes.size() + second.nodes.size()) + 64)
    {
    }

    const tUzel& Root(std::size_t side) const { return trees_[side]->nodes.front(); }
    bool Hashed() const { return hashed_; }

    // Whether the subtrees under `a` (tree 1) and `b` (tree 2) are the same, node for node.
    bool Same(const tUzel& a, const tUzel& b)
    {
        if (a.children.empty() || b.children.empty()) {
            return SamePair(a, b);
        }
        return hashed_ ? HashOf(0, a) == HashOf(1, b) && SameSubtrees(a, b) : Compare(a, b);
    }

    // Same, but once there are hashes only their agreement: for an alignment whose pairs are
    // checked after it.
    bool Likely(const tUzel& a, const tUzel& b)
    {
        return hashed_ ? HashOf(0, a) == HashOf(1, b) : Compare(a, b);
    }

    // A key of the subtree under `node` of tree `side`, equal for subtrees that are the same:
    // its hash, or before there are hashes one made from its run of slots, counted as read.
    // Keys are compared only with keys given while Hashed() stayed as it was.
    Hash Key(std::size_t side, const tUzel& node)
    {
        if (hashed_) {
            return HashOf(side, node);
        }
        std::size_t read = 0;
        const Hash key = RunKey(node, read);
        Charge(read);
        return key;
    }

    // Runs `make`, which gives keys with Key, once more where the hashes came meanwhile: keys
    // made before the hashes and after them do not compare. Twice at most, as the hashes come
    // once.
    template <class Make>
    void MakeKeysOfOneKind(Make&& make)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const bool hashed = hashed_;
            make();
            if (hashed_ == hashed) {
                return;
            }
        }
    }

    // Key, not counted: for subtrees that do not overlap, whose runs are read once in all.
    Hash DisjointKey(std::size_t side, const tUzel& node) const
    {
        std::size_t read = 0;
        return hashed_ ? HashOf(side, node) : RunKey(node, read);
    }

private:
    Hash HashOf(std::size_t side, const tUzel& node) const
    {
        return hashes_[side][static_cast<std::size_t>(&node - trees_[side]->nodes.data())];
    }

    // The end of `node`'s descendants, with the steps of the descent added to `read`.
    static const tUzel* EndOfDescendants(const tUzel& node, std::size_t& read)
    {
        const tUzel* last = &node;
        while (!last->children.empty()) {
            last = &last->children.back();
            ++read;
        }
        return last->children.begin();
    }

    // Folded in two lanes, the even slots and the odd ones, so that each fold waits only on
    // the one two slots before it.
    static Hash RunKey(const tUzel& node, std::size_t& read)
    {
        const tUzel* const end = EndOfDescendants(node, read);
        Hash even = PairHash(node);
        Hash odd = 0x2545f4914f6cdd1dU;
        const tUzel* slot = node.children.begin();
        for (; end - slot >= 2; slot += 2) {
            even = Fold(even, PairHash(slot[0]));
            odd = Fold(odd, PairHash(slot[1]));
        }
        if (slot != end) {
            even = Fold(even, PairHash(*slot));
        }
        read += static_cast<std::size_t>(end - node.children.begin()) + 1;
        return Mix(Fold(even, odd));
    }

    bool Compare(const tUzel& a, const tUzel& b)
    {
        std::size_t read = 1;
        bool same = SamePair(a, b);
        if (same) {
            const tUzel* const aEnd = EndOfDescendants(a, read);
            const tUzel* const bEnd = EndOfDescendants(b, read);
            const tUzel* const aFirst = a.children.begin();
            const tUzel* const bFirst = b.children.begin();
            same = aEnd - aFirst == bEnd - bFirst;
            if (same) {
                const tUzel* const differs = std::mismatch(aFirst, aEnd, bFirst, SamePair).first;
                read += static_cast<std::size_t>(differs - aFirst);
                same = differs == aEnd;
            }
        }
        Charge(read);
        return same;
    }

    void Charge(std::size_t read)
    {
        spent_ += read;
        if (!hashed_ && spent_ > budget_) {
            HashEverySubtree();
        }
    }

    // One pass over each node array from its last slot to its first, every child standing
    // after its parent: a multiply and a rotation per child, one full mix per node. A weak hash
    // is enough, since every pair it calls the same is checked node for node.
    void HashEverySubtree()
    {
        for (std::size_t side = 0; side < 2; ++side) {
            const tUzel* const base = trees_[side]->nodes.data();
            BlockVector<Hash>& hashes = hashes_[side];
            hashes.resize(trees_[side]->nodes.size());
            for (std::size_t slot = hashes.size(); slot-- > 0;) {
                const tUzel& node = base[slot];
                Hash hash = PairHash(node);
                const Hash* const child = hashes.data() + (node.children.begin() - base);
                for (std::size_t k = 0; k < node.children.size(); ++k) {
                    hash = Fold(hash, child[k]);
                }
                hashes[slot] = Mix(hash);
            }
        }
        hashed_ = true;
    }

    std::array<const tStrom*, 2> trees_;
    std::size_t budget_;
    std::size_t spent_ = 0;
    bool hashed_ = false;
    std::array<BlockVector<Hash>, 2> hashes_;
};

// One tree's side of a step: a node (with its parent and its index there), or a slot between
// a node's children, or a run of them.
struct Place {
    const tUzel* node = nullptr; // the node, or for a slot or a run the parent
    std::size_t number = 0;
    const tUzel* parent = nullptr; // null for the root
    std::size_t parentNumber = 0;
    std::size_t slot = 0;
    std::size_t slotEnd = 0;
};

Place RootPlace(const tUzel& root)
{
    return {&root, 1, nullptr, 0, 0, 1};
}

Place ChildPlace(const Place& parent, std::size_t k)
{
    const ChildNodes& children = parent.node->children;
    return {&children[k], ChildNumber(parent.number, children, k), parent.node, parent.number, k,
            k + 1};
}

Place SlotPlace(const Place& parent, std::size_t begin, std::size_t end)
{
    return {parent.node, parent.number, parent.node, parent.number, begin, end};
}

enum class StepKind : std::uint8_t { Pair, Removed, Added, ReplacedRun };

struct Step {
    StepKind kind = StepKind::Pair;
    Place first;
    Place second;
};

// A pair of indices (i, j) of two aligned sequences.
struct Link {
    std::size_t first;
    std::size_t second;

    friend bool operator<(const Link& a, const Link& b)
    {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    }
};

enum class Alignment : std::uint8_t { Aligned, TooLong };

// A longest common subsequence of two sequences, by Myers' bisection: the middle of an optimal
// path is found from both ends at once, and the two halves are boxes aligned in turn, kept on a
// stack. O((n + m) * D) for D unpaired elements, O(D) memory beside the boxes.
class Aligner {
public:
    // The links of a longest common subsequence of [0, n) and [0, m) under `same(i, j)`,
    // ascending (the boxes are taken left to right), into `links`; TooLong, with `links`
    // unspecified, when more than `limit` elements would be left unpaired. `same` is taken by
    // value, here and below: a small function object whose copy the compiler keeps in registers
    // through the inner loops.
    template <class SameAt>
    Alignment Align(std::size_t n, std::size_t m, const SameAt same, std::size_t limit,
                    BlockVector<Link>& links)
    {
        links.clear();
        links.reserve(std::min(n, m));
        boxes_.clear();
        boxes_.push_back({0, static_cast<std::ptrdiff_t>(n), 0, static_cast<std::ptrdiff_t>(m)});
        bool top = true;
        while (!boxes_.empty()) {
            Box box = boxes_.back();
            boxes_.pop_back();
            if (box.suffix) {
                for (; box.x0 < box.x1; ++box.x0, ++box.y0) {
                    links.push_back({Index(box.x0), Index(box.y0)});
                }
                continue;
            }
            while (box.x0 < box.x1 && box.y0 < box.y1 && same(Index(box.x0), Index(box.y0))) {
                links.push_back({Index(box.x0++), Index(box.y0++)});
            }
            // The common suffix is linked once everything before it is: a box of its own,
            // taken after the halves pushed above it.
            const Box suffix{box.x1, box.x1, box.y1, box.y1, true};
            while (box.x0 < box.x1 && box.y0 < box.y1 &&
                   same(Index(box.x1 - 1), Index(box.y1 - 1))) {
                --box.x1;
                --box.y1;
            }
            if (box.x1 < suffix.x0) {
                boxes_.push_back({box.x1, suffix.x0, box.y1, suffix.y0, true});
            }
            if (box.x0 == box.x1 || box.y0 == box.y1) {
                top = false;
                continue;
            }
            const std::ptrdiff_t cap =
                top ? static_cast<std::ptrdiff_t>(limit / 2 + 1) : std::ptrdiff_t{-1};
            const std::optional<std::array<std::ptrdiff_t, 2>> middle = Bisect(box, same, cap);
            if (!middle) {
                const auto unpaired =
                    static_cast<std::size_t>((box.x1 - box.x0) + (box.y1 - box.y0));
                if (top && (cutShort_ || unpaired > limit)) {
                    return Alignment::TooLong;
                }
                top = false;
                continue;
            }
            top = false;
            const std::ptrdiff_t x = box.x0 + (*middle)[0];
            const std::ptrdiff_t y = box.y0 + (*middle)[1];
            boxes_.push_back({x, box.x1, y, box.y1, false});
            boxes_.push_back({box.x0, x, box.y0, y, false});
        }
        return Alignment::Aligned;
    }

    // Align for long sequences whose differences lie apart: from the first pair that differs, a
    // window of kWindow elements of each is aligned and its links in the window's first half
    // kept, and the next window starts after the last of them. O((n + m) * d) for d unpaired
    // elements in a window, where Align's bisection would cost D * D for all D of them; not
    // always the longest common subsequence, for a link may lie beyond a window. A window with
    // no link hands the rest to Align.
    template <class SameAt>
    Alignment AlignInWindows(std::size_t n, std::size_t m, const SameAt same, std::size_t limit,
                             BlockVector<Link>& links)
    {
        links.clear();
        links.reserve(std::min(n, m));
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < n && j < m) {
            if (same(i, j)) {
                links.push_back({i++, j++});
                continue;
            }
            if (i + j - 2 * links.size() > limit) {
                return Alignment::TooLong;
            }
            const std::size_t w1 = std::min(kWindow, n - i);
            const std::size_t w2 = std::min(kWindow, m - j);
            const std::size_t x0 = i;
            const std::size_t y0 = j;
            const auto inWindow = [same, x0, y0](std::size_t x, std::size_t y) {
                return same(x0 + x, y0 + y);
            };
            const bool whole = x0 + w1 == n && y0 + w2 == m;
            if (Align(w1, w2, inWindow, w1 + w2, window_) == Alignment::TooLong ||
                window_.empty()) {
                const std::size_t unpaired = i + j - 2 * links.size();
                if (Align(n - x0, m - y0, inWindow, limit - unpaired, window_) ==
                    Alignment::TooLong) {
                    return Alignment::TooLong;
                }
                for (const Link& link : window_) {
                    links.push_back({x0 + link.first, y0 + link.second});
                }
                i = n;
                j = m;
                break;
            }
            for (std::size_t k = 0; k < window_.size(); ++k) {
                const Link& link = window_[k];
                if (k > 0 && !whole && (link.first >= w1 / 2 || link.second >= w2 / 2)) {
                    break;
                }
                links.push_back({x0 + link.first, y0 + link.second});
                i = x0 + link.first + 1;
                j = y0 + link.second + 1;
            }
        }
        return (n + m) - 2 * links.size() > limit ? Alignment::TooLong : Alignment::Aligned;
    }

private:
    // A part of the two sequences still to align, or with `suffix` a common run to link.
    struct Box {
        std::ptrdiff_t x0, x1, y0, y1;
        bool suffix = false;
    };

    static std::size_t Index(std::ptrdiff_t at) { return static_cast<std::size_t>(at); }

    // Where an optimal path through `box` crosses its middle diagonal, in the box's own
    // coordinates; none when the box holds no common element or (with a `cap` of 0 or more)
    // when the two searches have not met within `cap` steps each, which sets cutShort_.
    template <class SameAt>
    std::optional<std::array<std::ptrdiff_t, 2>> Bisect(const Box& box, const SameAt same,
                                                        std::ptrdiff_t cap)
    {
        const std::ptrdiff_t n = box.x1 - box.x0;
        const std::ptrdiff_t m = box.y1 - box.y0;
        const std::ptrdiff_t whole = (n + m + 1) / 2;
        const std::ptrdiff_t steps = cap >= 0 ? std::min(whole, cap) : whole;
        cutShort_ = steps < whole;
        const std::ptrdiff_t offset = steps;
        const std::ptrdiff_t length = 2 * steps + 2;
        forward_.assign(static_cast<std::size_t>(length), -1);
        backward_.assign(static_cast<std::size_t>(length), -1);
        std::ptrdiff_t* const forward = forward_.data();
        std::ptrdiff_t* const backward = backward_.data();
        const auto at = [](std::ptrdiff_t* v, std::ptrdiff_t k) -> std::ptrdiff_t& { return v[k]; };
        at(forward, offset + 1) = 0;
        at(backward, offset + 1) = 0;
        const std::ptrdiff_t delta = n - m;
        const bool front = delta % 2 != 0;
        std::ptrdiff_t k1start = 0, k1end = 0, k2start = 0, k2end = 0;
        for (std::ptrdiff_t d = 0; d < steps; ++d) {
            for (std::ptrdiff_t k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
                const std::ptrdiff_t o = offset + k1;
                std::ptrdiff_t x = k1 == -d || (k1 != d && at(forward, o - 1) < at(forward, o + 1))
                                       ? at(forward, o + 1)
                                       : at(forward, o - 1) + 1;
                std::ptrdiff_t y = x - k1;
                while (x < n && y < m && same(Index(box.x0 + x), Index(box.y0 + y))) {
                    ++x;
                    ++y;
                }
                at(forward, o) = x;
                if (x > n) {
                    k1end += 2;
                } else if (y > m) {
                    k1start += 2;
                } else if (front) {
                    const std::ptrdiff_t o2 = offset + delta - k1;
                    if (o2 >= 0 && o2 < length && at(backward, o2) != -1 &&
                        x >= n - at(backward, o2)) {
                        return std::array{x, y};
                    }
                }
            }
            for (std::ptrdiff_t k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
                const std::ptrdiff_t o = offset + k2;
                std::ptrdiff_t x =
                    k2 == -d || (k2 != d && at(backward, o - 1) < at(backward, o + 1))
                        ? at(backward, o + 1)
                        : at(backward, o - 1) + 1;
                std::ptrdiff_t y = x - k2;
                while (x < n && y < m && same(Index(box.x1 - 1 - x), Index(box.y1 - 1 - y))) {
                    ++x;
                    ++y;
                }
                at(backward, o) = x;
                if (x > n) {
                    k2end += 2;
                } else if (y > m) {
                    k2start += 2;
                } else if (!front) {
                    const std::ptrdiff_t o1 = offset + delta - k2;
                    if (o1 >= 0 && o1 < length && at(forward, o1) != -1) {
                        const std::ptrdiff_t x1 = at(forward, o1);
                        const std::ptrdiff_t y1 = offset + x1 - o1;
                        if (x1 >= n - x) {
                            return std::array{x1, y1};
                        }
                    }
                }
            }
        }
        return std::nullopt;
    }

    static constexpr std::size_t kWindow = 512;

    std::vector<Box> boxes_;
    BlockVector<Link> window_;
    std::vector<std::ptrdiff_t> forward_;
    std::vector<std::ptrdiff_t> backward_;
    bool cutShort_ = false;
};

// The most children of a gap, on both sides together, aligned by comparing them as they are.
constexpr std::size_t kComparedGap = 64;

// The fewest children on each side of a gap aligned window by window.
constexpr std::size_t kWindowedGap = 4096;

// How far the children of two nodes agree: the identical children from each end, at most
// kAgreementReach each way, and one more for child counts that agree.
constexpr std::size_t kAgreementReach = 64;
// How far from the partner the alignment by label gave a pair looks for a better one.
constexpr std::size_t kPartnerReach = 8;
// The most children a side of the box around a link that KeepChildrenInPlace looks through.
constexpr std::size_t kInPlaceReach = 8;

// The walk over the pairs whose subtrees differ, reporting each entry to `report(step)`.
class Walk {
public:
    explicit Walk(Identity& identity) : identity_(identity) {}

    template <class Report>
    void Run(Report&& report)
    {
        const tUzel& firstRoot = identity_.Root(0);
        const tUzel& secondRoot = identity_.Root(1);
        stack_.clear();
        stack_.push_back({StepKind::Pair, RootPlace(firstRoot), RootPlace(secondRoot)});
        while (!stack_.empty()) {
            const Step step = stack_.back();
            stack_.pop_back();
            if (step.kind != StepKind::Pair) {
                report(step);
                continue;
            }
            // Down a chain of only children with no stack and no comparison: below two that are
            // the same, the walk finds nothing.
            Step pair = step;
            while (true) {
                if (pair.first.node->value != pair.second.node->value) {
                    report(pair);
                }
                const ChildNodes& a = pair.first.node->children;
                const ChildNodes& b = pair.second.node->children;
                if (a.size() != 1 || b.size() != 1) {
                    break;
                }
                pair.first = ChildPlace(pair.first, 0);
                pair.second = ChildPlace(pair.second, 0);
            }
            steps_.clear();
            PairChildren(pair.first, pair.second);
            stack_.insert(stack_.end(), steps_.rbegin(), steps_.rend());
        }
    }

private:
    // The steps for the children of two paired nodes, in child order, into steps_.
    void PairChildren(const Place& first, const Place& second)
    {
        const ChildNodes& a = first.node->children;
        const ChildNodes& b = second.node->children;
        std::size_t begin = 0;
        while (begin < a.size() && begin < b.size() && identity_.Same(a[begin], b[begin])) {
            ++begin;
        }
        std::size_t aEnd = a.size();
        std::size_t bEnd = b.size();
        while (aEnd > begin && bEnd > begin && identity_.Same(a[aEnd - 1], b[bEnd - 1])) {
            --aEnd;
            --bEnd;
        }
        // One child or none left on each side, as along a chain: paired by position, or left
        // unpaired, with nothing to align.
        if (aEnd - begin <= 1 && bEnd - begin <= 1) {
            if (aEnd > begin && bEnd > begin) {
                steps_.push_back(
                    {StepKind::Pair, ChildPlace(first, begin), ChildPlace(second, begin)});
            } else if (aEnd > begin) {
                steps_.push_back(
                    {StepKind::Removed, ChildPlace(first, begin), SlotPlace(second, begin, begin)});
            } else if (bEnd > begin) {
                steps_.push_back(
                    {StepKind::Added, SlotPlace(first, begin, begin), ChildPlace(second, begin)});
            }
            return;
        }
        // A long gap compares each child with many: aligned by keys made once for each child.
        const bool keyed = identity_.Hashed() || (aEnd - begin) + (bEnd - begin) > kComparedGap;
        if (keyed) {
            firstKeys_.reserve(aEnd - begin);
            secondKeys_.reserve(bEnd - begin);
            identity_.MakeKeysOfOneKind([&] {
                firstKeys_.clear();
                secondKeys_.clear();
                for (std::size_t c = begin; c < aEnd; ++c) {
                    firstKeys_.push_back(identity_.Key(0, a[c]));
                }
                for (std::size_t c = begin; c < bEnd; ++c) {
                    secondKeys_.push_back(identity_.Key(1, b[c]));
                }
            });
        }
        const bool windowed = std::min(aEnd, bEnd) - begin > kWindowedGap;
        const auto align = [&](const auto& same) {
            return windowed
                       ? aligner_.AlignInWindows(aEnd - begin, bEnd - begin, same, kAlignedGap,
                                                 identical_)
                       : aligner_.Align(aEnd - begin, bEnd - begin, same, kAlignedGap, identical_);
        };
        // The keys compared through two plain pointers, which the alignment's inner loop keeps
        // in registers.
        const Hash* const firstKeys = firstKeys_.data();
        const Hash* const secondKeys = secondKeys_.data();
        const auto sameKey = [firstKeys, secondKeys](std::size_t i, std::size_t j) {
            return firstKeys[i] == secondKeys[j];
        };
        const auto sameChild = [this, &a, &b, begin](std::size_t i, std::size_t j) {
            return identity_.Likely(a[begin + i], b[begin + j]);
        };
        const Alignment alignment = keyed ? align(sameKey) : align(sameChild);
        if (alignment == Alignment::TooLong) {
            steps_.push_back({StepKind::ReplacedRun, SlotPlace(first, begin, aEnd),
                              SlotPlace(second, begin, bEnd)});
            return;
        }
        if (keyed) {
            KeepChildrenInPlace(aEnd - begin, bEnd - begin, sameKey);
        } else {
            KeepChildrenInPlace(aEnd - begin, bEnd - begin, sameChild);
        }
        for (Link& link : identical_) {
            link.first += begin;
            link.second += begin;
        }
        HoldOutTwins(a, b, begin, aEnd, bEnd);
        const bool checked = keyed || identity_.Hashed();
        // Links to adjacent siblings on both sides are checked as one run, [k, runEnd), and
        // each pair alone only when the run is not the same throughout.
        std::size_t runEnd = 0;
        bool runSame = false;
        std::size_t i = begin;
        std::size_t j = begin;
        for (std::size_t k = 0; k <= identical_.size(); ++k) {
            const bool last = k == identical_.size();
            const std::size_t iEnd = last ? aEnd : identical_[k].first;
            const std::size_t jEnd = last ? bEnd : identical_[k].second;
            PairGap(first, second, i, iEnd, j, jEnd);
            if (last) {
                break;
            }
            // Keys that agree for subtrees that are not the same: the two are looked into as a
            // pair.
            if (checked && k >= runEnd) {
                std::size_t run = 1;
                while (k + run < identical_.size() && identical_[k + run].first == iEnd + run &&
                       identical_[k + run].second == jEnd + run) {
                    ++run;
                }
                runEnd = k + run;
                runSame = run > 1 && SameSiblings(a, iEnd, b, jEnd, run);
            }
            if (checked && !runSame && !SameSubtrees(a[iEnd], b[jEnd])) {
                steps_.push_back(
                    {StepKind::Pair, ChildPlace(first, iEnd), ChildPlace(second, jEnd)});
            }
            i = iEnd + 1;
            j = jEnd + 1;
        }
    }

    // Where several longest common subsequences tie, the one that Myers' bisection finds may
    // keep a child that moved and leave out one that stayed: [A x B] against [B x A] keeps B,
    // and then A and x are the moves, though x stands where it stood. So each link of
    // identical_ (over [0, n) and [0, m)) alone between its neighbours, in a box of at most
    // kInPlaceReach children a side, is moved to the identical pair in that box that stands
    // nearest its place, counted from the box's start or from its end, when one stands
    // strictly nearer. The links stay a common subsequence as long. O(kInPlaceReach^2) for
    // each link with a child unpaired beside it.
    template <class SameAt>
    void KeepChildrenInPlace(std::size_t n, std::size_t m, const SameAt& same)
    {
        for (std::size_t k = 0; k < identical_.size(); ++k) {
            const std::size_t x0 = k == 0 ? 0 : identical_[k - 1].first + 1;
            const std::size_t y0 = k == 0 ? 0 : identical_[k - 1].second + 1;
            const std::size_t x1 = k + 1 == identical_.size() ? n : identical_[k + 1].first;
            const std::size_t y1 = k + 1 == identical_.size() ? m : identical_[k + 1].second;
            if ((x1 - x0 == 1 && y1 - y0 == 1) || x1 - x0 > kInPlaceReach ||
                y1 - y0 > kInPlaceReach) {
                continue;
            }
            const auto distance = [&](std::size_t x, std::size_t y) {
                const auto apart = [](std::size_t u, std::size_t v) {
                    return u > v ? u - v : v - u;
                };
                return std::min(apart(x - x0, y - y0), apart(x1 - x, y1 - y));
            };
            Link& link = identical_[k];
            std::size_t best = distance(link.first, link.second);
            for (std::size_t x = x0; x < x1 && best > 0; ++x) {
                for (std::size_t y = y0; y < y1 && best > 0; ++y) {
                    if (distance(x, y) < best && same(x, y)) {
                        best = distance(x, y);
                        link = {x, y};
                    }
                }
            }
        }
    }

    // Marks in heldOut_ the leftovers of the identity alignment, [begin, aEnd) of `a` and
    // [begin, bEnd) of `b` less the links, that have an identical twin among the other's: they
    // are left unpaired, to be matched as moves.
    void HoldOutTwins(const ChildNodes& a, const ChildNodes& b, std::size_t begin, std::size_t aEnd,
                      std::size_t bEnd)
    {
        const auto leftovers = [&](const ChildNodes& children, std::size_t side, std::size_t end,
                                   std::vector<std::size_t>& left, std::vector<Hash>& keys) {
            left.clear();
            keys.clear();
            std::size_t c = begin;
            for (std::size_t k = 0; k <= identical_.size(); ++k) {
                const std::size_t next =
                    k == identical_.size()
                        ? end
                        : (side == 0 ? identical_[k].first : identical_[k].second);
                for (; c < next; ++c) {
                    left.push_back(c);
                    keys.push_back(identity_.Key(side, children[c]));
                }
                c = next + 1;
            }
        };
        identity_.MakeKeysOfOneKind([&] {
            leftovers(a, 0, aEnd, firstLeftovers_, firstLeft_);
            leftovers(b, 1, bEnd, secondLeftovers_, secondLeft_);
        });
        firstLeftKeys_ = firstLeft_;
        secondLeftKeys_ = secondLeft_;
        std::sort(firstLeft_.begin(), firstLeft_.end());
        std::sort(secondLeft_.begin(), secondLeft_.end());
        const auto mark = [&](std::size_t end, const std::vector<std::size_t>& left,
                              const std::vector<Hash>& keys, const std::vector<Hash>& others,
                              std::vector<bool>& held) {
            held.assign(end - begin, false);
            if (others.empty()) {
                return;
            }
            for (std::size_t k = 0; k < left.size(); ++k) {
                held[left[k] - begin] = std::binary_search(others.begin(), others.end(), keys[k]);
            }
        };
        mark(aEnd, firstLeftovers_, firstLeftKeys_, secondLeft_, firstHeld_);
        mark(bEnd, secondLeftovers_, secondLeftKeys_, firstLeft_, secondHeld_);
        heldBegin_ = begin;
    }

    bool Held(bool first, std::size_t c) const
    {
        return (first ? firstHeld_ : secondHeld_)[c - heldBegin_];
    }

    // One gap of the identity alignment: children [i, iEnd) of `first` against [j, jEnd) of
    // `second`. Children with equal labels whose first children are the same are paired first
    // (records that kept their first member, whatever else changed in them, so that one removed
    // among many of one label does not shift the pairs after it); then, between those, children
    // with equal labels; then by position.
    void PairGap(const Place& first, const Place& second, std::size_t i, std::size_t iEnd,
                 std::size_t j, std::size_t jEnd)
    {
        const ChildNodes& a = first.node->children;
        const ChildNodes& b = second.node->children;
        firstItems_.clear();
        secondItems_.clear();
        for (std::size_t c = i; c < iEnd; ++c) {
            if (!Held(true, c)) {
                firstItems_.push_back(c);
            }
        }
        for (std::size_t c = j; c < jEnd; ++c) {
            if (!Held(false, c)) {
                secondItems_.push_back(c);
            }
        }
        links_.clear();
        if (!firstItems_.empty() && !secondItems_.empty()) {
            AnchorByFirstChildren(a, b);
            std::size_t x = 0;
            std::size_t y = 0;
            for (std::size_t k = 0; k <= anchored_.size(); ++k) {
                const bool last = k == anchored_.size();
                const std::size_t xEnd = last ? firstItems_.size() : anchored_[k].first;
                const std::size_t yEnd = last ? secondItems_.size() : anchored_[k].second;
                LinkByLabel(a, b, x, xEnd, y, yEnd);
                if (last) {
                    break;
                }
                links_.push_back({firstItems_[xEnd], secondItems_[yEnd]});
                x = xEnd + 1;
                y = yEnd + 1;
            }
        }
        // Each link, with the unpaired children before it: tree 1's first, then tree 2's.
        for (std::size_t k = 0; k <= links_.size(); ++k) {
            const bool last = k == links_.size();
            const std::size_t iNext = last ? iEnd : links_[k].first;
            const std::size_t jNext = last ? jEnd : links_[k].second;
            for (; i < iNext; ++i) {
                steps_.push_back(
                    {StepKind::Removed, ChildPlace(first, i), SlotPlace(second, j, j)});
            }
            for (; j < jNext; ++j) {
                steps_.push_back(
                    {StepKind::Added, SlotPlace(first, iNext, iNext), ChildPlace(second, j)});
            }
            if (last) {
                break;
            }
            steps_.push_back({StepKind::Pair, ChildPlace(first, i), ChildPlace(second, j)});
            ++i;
            ++j;
        }
    }

    // Into anchored_: a longest common subsequence of the gap's items under "equal labels and
    // the same first child" (keys of the first children; a leaf has none and anchors nothing).
    // Empty where the alignment would leave more than kAlignedGap unpaired.
    void AnchorByFirstChildren(const ChildNodes& a, const ChildNodes& b)
    {
        const auto keys = [&](const ChildNodes& children, std::size_t side,
                              const std::vector<std::size_t>& items, std::vector<Hash>& into,
                              std::vector<bool>& has) {
            into.clear();
            has.clear();
            for (const std::size_t c : items) {
                const bool any = children[c].children.size() > 0;
                has.push_back(any);
                into.push_back(any ? identity_.Key(side, children[c].children[0]) : Hash{});
            }
        };
        identity_.MakeKeysOfOneKind([&] {
            keys(a, 0, firstItems_, firstChildKeys_, firstHasChild_);
            keys(b, 1, secondItems_, secondChildKeys_, secondHasChild_);
        });
        const auto sameStart = [&](std::size_t x, std::size_t y) {
            return firstHasChild_[x] && secondHasChild_[y] &&
                   a[firstItems_[x]].value == b[secondItems_[y]].value &&
                   firstChildKeys_[x] == secondChildKeys_[y];
        };
        if (aligner_.Align(firstItems_.size(), secondItems_.size(), sameStart, kAlignedGap,
                           anchored_) == Alignment::TooLong) {
            anchored_.clear();
        }
    }

    // Appends to links_ the pairs of the gap's items [xBegin, xEnd) of tree 1 and [yBegin,
    // yEnd) of tree 2: children with equal labels, each moved to the partner nearby that agrees
    // most, and between them and after the last, children by position.
    void LinkByLabel(const ChildNodes& a, const ChildNodes& b, std::size_t xBegin, std::size_t xEnd,
                     std::size_t yBegin, std::size_t yEnd)
    {
        labelled_.clear();
        if (xBegin < xEnd && yBegin < yEnd) {
            const auto sameLabel = [&](std::size_t x, std::size_t y) {
                return a[firstItems_[xBegin + x]].value == b[secondItems_[yBegin + y]].value;
            };
            // The gap's leftovers are fewer than kAlignedGap, so this alignment is never cut.
            if (aligner_.Align(xEnd - xBegin, yEnd - yBegin, sameLabel,
                               (xEnd - xBegin) + (yEnd - yBegin),
                               labelled_) == Alignment::Aligned) {
                for (Link& link : labelled_) {
                    link.first += xBegin;
                    link.second += yBegin;
                }
                PreferAgreeingPartners(a, b, xBegin, xEnd, yBegin, yEnd);
            } else {
                labelled_.clear();
            }
        }
        std::size_t x = xBegin;
        std::size_t y = yBegin;
        for (std::size_t k = 0; k <= labelled_.size(); ++k) {
            const bool last = k == labelled_.size();
            const std::size_t linkX = last ? xEnd : labelled_[k].first;
            const std::size_t linkY = last ? yEnd : labelled_[k].second;
            for (; x < linkX && y < linkY; ++x, ++y) {
                links_.push_back({firstItems_[x], secondItems_[y]});
            }
            if (last) {
                break;
            }
            links_.push_back({firstItems_[linkX], secondItems_[linkY]});
            x = linkX + 1;
            y = linkY + 1;
        }
    }

    // How far the children of `x` and `y` agree.
    std::size_t Agreement(const tUzel& x, const tUzel& y) const
    {
        const ChildNodes& a = x.children;
        const ChildNodes& b = y.children;
        const std::size_t common = std::min({a.size(), b.size(), kAgreementReach});
        std::size_t agree = a.size() == b.size() ? 1 : 0;
        std::size_t left = 0;
        while (left < common && identity_.Likely(a[left], b[left])) {
            ++left;
        }
        std::size_t right = 0;
        while (left + right < common &&
               identity_.Likely(a[a.size() - 1 - right], b[b.size() - 1 - right])) {
            ++right;
        }
        return agree + left + right;
    }

    // Moves each link by label to a partner of the same label, unpaired and between its
    // neighbours' partners, within kPartnerReach, whose children agree more with its own: first
    // in tree 2, then in tree 1.
    void PreferAgreeingPartners(const ChildNodes& a, const ChildNodes& b, std::size_t xBegin,
                                std::size_t xEnd, std::size_t yBegin, std::size_t yEnd)
    {
        for (std::size_t k = 0; k < labelled_.size(); ++k) {
            Link& link = labelled_[k];
            for (const bool inSecond : {true, false}) {
                const std::vector<std::size_t>& items = inSecond ? secondItems_ : firstItems_;
                std::size_t& own = inSecond ? link.second : link.first;
                const std::size_t low =
                    k == 0 ? (inSecond ? yBegin : xBegin)
                           : (inSecond ? labelled_[k - 1].second : labelled_[k - 1].first) + 1;
                const std::size_t high =
                    k + 1 == labelled_.size()
                        ? (inSecond ? yEnd : xEnd)
                        : (inSecond ? labelled_[k + 1].second : labelled_[k + 1].first);
                const auto agreement = [&](std::size_t x, std::size_t y) {
                    return Agreement(a[firstItems_[x]], b[secondItems_[y]]);
                };
                std::size_t best = agreement(link.first, link.second);
                const std::size_t from =
                    std::max(low, own > kPartnerReach ? own - kPartnerReach : 0);
                const std::size_t to = std::min(high, own + kPartnerReach + 1);
                const std::int32_t label = a[firstItems_[link.first]].value;
                std::size_t chosen = own;
                for (std::size_t c = from; c < to; ++c) {
                    const tUzel& candidate = inSecond ? b[items[c]] : a[items[c]];
                    if (c == own || candidate.value != label) {
                        continue;
                    }
                    const std::size_t agree =
                        inSecond ? agreement(link.first, c) : agreement(c, link.second);
                    if (agree > best) {
                        best = agree;
                        chosen = c;
                    }
                }
                own = chosen;
            }
        }
    }

    Identity& identity_;
    Aligner aligner_;
    std::vector<Step> stack_;
    std::vector<Step> steps_;
    BlockVector<Link> identical_;
    BlockVector<Link> labelled_;
    BlockVector<Link> anchored_;
    std::vector<Link> links_;
    std::vector<std::size_t> firstLeftovers_;
    std::vector<std::size_t> secondLeftovers_;
    std::vector<Hash> firstLeft_; // the leftovers' keys, sorted
    std::vector<Hash> secondLeft_;
    std::vector<Hash> firstLeftKeys_; // and in child order
    std::vector<Hash> secondLeftKeys_;
    // The keys of a long gap's children, for its alignment.
    BlockVector<Hash> firstKeys_;
    BlockVector<Hash> secondKeys_;
    std::vector<bool> firstHeld_;
    std::vector<bool> secondHeld_;
    std::size_t heldBegin_ = 0;
    std::vector<std::size_t> firstItems_;
    std::vector<std::size_t> secondItems_;
    // The items' first children's keys, and whether they have any.
    std::vector<Hash> firstChildKeys_;
    std::vector<Hash> secondChildKeys_;
    std::vector<bool> firstHasChild_;
    std::vector<bool> secondHasChild_;
};

// A removed or added subtree, as the walk meets it, and whether it turned out to be moved.
struct Unpaired {
    Hash hash;
    std::size_t order;
    Step step;
    const Place* movedTo = nullptr; // removed: where its added twin stands
    bool arrived = false;           // added: the twin of a removed subtree
};

// Another entry, as the walk meets it.
struct Met {
    std::size_t order;
    Step step;
};

// Matches removed and added subtrees with the same hash, in the order met, each pair checked
// node for node. Returns how many moves were found. O(u log u) for u entries, and the checks.
std::size_t MatchMoves(std::vector<Unpaired>& unpaired)
{
    std::vector<std::size_t> removed;
    std::vector<std::size_t> added;
    for (std::size_t k = 0; k < unpaired.size(); ++k) {
        (unpaired[k].step.kind == StepKind::Removed ? removed : added).push_back(k);
    }
    const auto byHash = [&unpaired](std::size_t x, std::size_t y) {
        return unpaired[x].hash < unpaired[y].hash ||
               (unpaired[x].hash == unpaired[y].hash && x < y);
    };
    std::sort(removed.begin(), removed.end(), byHash);
    std::sort(added.begin(), added.end(), byHash);
    std::size_t moves = 0;
    std::size_t r = 0;
    std::size_t s = 0;
    while (r < removed.size() && s < added.size()) {
        Unpaired& gone = unpaired[removed[r]];
        Unpaired& come = unpaired[added[s]];
        if (gone.hash < come.hash) {
            ++r;
        } else if (come.hash < gone.hash) {
            ++s;
        } else {
            if (SameSubtrees(*gone.step.first.node, *come.step.second.node)) {
                gone.movedTo = &come.step.second;
                come.arrived = true;
                ++moves;
            }
            ++r;
            ++s;
        }
    }
    return moves;
}

// The nodes of the subtrees of `parent`'s children [begin, end).
std::size_t RunSize(const tUzel& parent, std::size_t begin, std::size_t end)
{
    if (begin == end) {
        return 0;
    }
    const ChildNodes& children = parent.children;
    const tUzel* const last =
        end < children.size() ? children[end].children.begin() : EndOfDescendants(parent);
    return (end - begin) + static_cast<std::size_t>(last - children[begin].children.begin());
}

// One kept entry while its spans are sought: each side's place, and the tokens it asks for.
struct Kept {
    ChangeKind kind;
    std::array<Place, 2> places;
};

// The tokens that give one side's span, and how the span is made of them.
struct SideTokens {
    std::size_t from; // token index of the span's start
    std::size_t to;   // token index of its end
    bool empty;       // an empty span at the start of `from` (or the end of `to` when `after`)
    bool after;
};

class DifferenceFinder {
public:
    DifferenceFinder(const TreeAndText& first, const TreeAndText& second)
        : texts_{first, second}, identity_(first.tree, second.tree)
    {
    }

    Differences Find()
    {
        Walk walk(identity_);
        // Every removed and added subtree, and the first kKeptChanges of the other entries, each
        // with its place in the order met.
        std::vector<Unpaired> unpaired;
        std::vector<Met> others;
        std::size_t othersTotal = 0;
        std::size_t order = 0;
        walk.Run([&](const Step& step) {
            if (step.kind == StepKind::Removed) {
                unpaired.push_back({0, order, step});
            } else if (step.kind == StepKind::Added) {
                unpaired.push_back({0, order, step});
            } else {
                ++othersTotal;
                if (others.size() < kKeptChanges) {
                    others.push_back({order, step});
                }
            }
            ++order;
        });
        // Keyed once the walk is over, all alike: removed subtrees never overlap, nor do added
        // ones.
        for (Unpaired& entry : unpaired) {
            entry.hash = entry.step.kind == StepKind::Removed
                             ? identity_.DisjointKey(0, *entry.step.first.node)
                             : identity_.DisjointKey(1, *entry.step.second.node);
        }
        const std::size_t moves = MatchMoves(unpaired);
        Differences differences;
        differences.total = othersTotal + unpaired.size() - moves;
        // The two lists merged in the order met, moved twins arrived left out.
        std::vector<Kept> kept;
        kept.reserve(std::min(differences.total, kKeptChanges));
        std::size_t u = 0;
        std::size_t o = 0;
        while (kept.size() < kKeptChanges && (u < unpaired.size() || o < others.size())) {
            if (o == others.size() ||
                (u < unpaired.size() && unpaired[u].order < others[o].order)) {
                const Unpaired& entry = unpaired[u++];
                if (entry.step.kind == StepKind::Added) {
                    if (!entry.arrived) {
                        kept.push_back({ChangeKind::Added, {entry.step.first, entry.step.second}});
                    }
                } else if (entry.movedTo != nullptr) {
                    kept.push_back({ChangeKind::Moved, {entry.step.first, *entry.movedTo}});
                } else {
                    kept.push_back({ChangeKind::Removed, {entry.step.first, entry.step.second}});
                }
            } else {
                const Step& step = others[o++].step;
                kept.push_back({step.kind == StepKind::ReplacedRun ? ChangeKind::ReplacedRun
                                                                   : ChangeKind::ChangedLabel,
                                {step.first, step.second}});
            }
        }
        Describe(kept, differences);
        return differences;
    }

private:
    // Whether side `s` of an entry of kind `kind` is a subtree (rather than a slot or a run).
    static bool IsSubtree(ChangeKind kind, std::size_t s)
    {
        switch (kind) {
        case ChangeKind::ChangedLabel:
        case ChangeKind::Moved:
            return true;
        case ChangeKind::Removed:
            return s == 0;
        case ChangeKind::Added:
            return s == 1;
        case ChangeKind::ReplacedRun:
            return false;
        }
        return false;
    }

    // The kept entries with their sizes, labels and spans, and the excerpts of the first ones.
    void Describe(const std::vector<Kept>& kept, Differences& differences) const
    {
        differences.changes.resize(kept.size());
        std::array<std::vector<std::size_t>, 2> tokens;
        std::array<std::vector<SideTokens>, 2> sideTokens;
        for (std::size_t e = 0; e < kept.size(); ++e) {
            const Kept& entry = kept[e];
            Change& change = differences.changes[e];
            change.kind = entry.kind;
            for (std::size_t s = 0; s < 2; ++s) {
                const Place& place = entry.places[s];
                ChangeSide& side = s == 0 ? change.first : change.second;
                side.label = place.node->value;
                side.slot = place.slot;
                side.slotEnd = place.slotEnd;
                SideTokens wanted{};
                if (IsSubtree(entry.kind, s)) {
                    side.node = place.number;
                    side.parent = place.parentNumber;
                    side.size = SubtreeSize(*place.node);
                    wanted.from = LabelToken(side.node);
                    wanted.to = entry.kind == ChangeKind::ChangedLabel
                                    ? wanted.from
                                    : LabelToken(side.node + side.size - 1) + 1;
                } else {
                    side.node = place.number;
                    side.parent = place.number;
                    side.size = RunSize(*place.node, place.slot, place.slotEnd);
                    const ChildNodes& children = place.node->children;
                    if (place.slot < children.size()) {
                        const std::size_t child = ChildNumber(place.number, children, place.slot);
                        wanted.from = LabelToken(child);
                        wanted.to =
                            side.size > 0 ? LabelToken(child + side.size - 1) + 1 : wanted.from;
                        wanted.empty = side.size == 0;
                    } else {
                        const std::size_t lastNode = place.number + SubtreeSize(*place.node) - 1;
                        wanted.from = wanted.to = LabelToken(lastNode) + 1;
                        wanted.empty = true;
                        wanted.after = true;
                    }
                }
                tokens[s].push_back(wanted.from);
                tokens[s].push_back(wanted.to);
                sideTokens[s].push_back(wanted);
            }
        }
        // The excerpts of the first entries, whose labels are sought with the entries' tokens.
        const std::size_t pictured = std::min(kept.size(), kPicturedChanges);
        std::vector<std::array<GatheredExcerpt, 2>> gathered;
        gathered.reserve(pictured);
        for (std::size_t e = 0; e < pictured; ++e) {
            const std::array<ExcerptFocus, 2> focuses = Focuses(kept[e]);
            gathered.push_back(
                GatherExcerpts(texts_[0].tree, {&focuses[0], 1}, texts_[1].tree, {&focuses[1], 1}));
            for (std::size_t s = 0; s < 2; ++s) {
                AddLabelTokens(gathered.back()[s].excerpt, tokens[s]);
            }
        }
        for (std::size_t s = 0; s < 2; ++s) {
            if (tokens[s].empty()) {
                continue;
            }
            const std::vector<TextSpan> found =
                TokenSpans(texts_[s].text, texts_[s].tokenCount, tokens[s]);
            for (std::size_t e = 0; e < kept.size(); ++e) {
                const SideTokens& wanted = sideTokens[s][e];
                const TextSpan from = found[2 * e];
                const TextSpan to = found[2 * e + 1];
                ChangeSide& side =
                    s == 0 ? differences.changes[e].first : differences.changes[e].second;
                side.span = !wanted.empty  ? TextSpan{from.begin, to.end}
                            : wanted.after ? TextSpan{to.end, to.end}
                                           : TextSpan{from.begin, from.begin};
            }
            std::size_t next = 2 * kept.size();
            for (std::size_t e = 0; e < pictured; ++e) {
                SetLabels(gathered[e][s].excerpt, found, next);
                next += static_cast<std::size_t>(std::count_if(
                    gathered[e][s].excerpt.boxes.begin(), gathered[e][s].excerpt.boxes.end(),
                    [](const ExcerptBox& box) { return box.kind == ExcerptBoxKind::Node; }));
            }
        }
        differences.excerpts.reserve(pictured);
        for (std::array<GatheredExcerpt, 2>& both : gathered) {
            differences.excerpts.push_back(
                {std::move(both[0].excerpt), std::move(both[1].excerpt)});
        }
    }

    // What the excerpt of each tree is drawn around for one entry.
    static std::array<ExcerptFocus, 2> Focuses(const Kept& entry)
    {
        std::array<ExcerptFocus, 2> focuses;
        for (std::size_t s = 0; s < 2; ++s) {
            const Place& place = entry.places[s];
            if (IsSubtree(entry.kind, s)) {
                focuses[s] = {place.node, MarkRole::Place, entry.kind == ChangeKind::ChangedLabel};
            } else {
                focuses[s] = {place.node, std::nullopt,  false,          true,
                              place.slot, place.slotEnd, MarkRole::Place};
            }
        }
        return focuses;
    }

    std::array<TreeAndText, 2> texts_;
    Identity identity_;
};

} // namespace

Differences FindDifferences(const TreeAndText& first, const TreeAndText& second)
{
    return DifferenceFinder(first, second).Find();
}
