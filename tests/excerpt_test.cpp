// The excerpt of an answer: the boxes drawn around its places in each tree, written as
// ExcerptText writes them ("1(2* 3)": a root 1 with the children 2, in the Place tint, and 3).

#include "explain/excerpt.h"
#include "explain/where.h"
#include "support/excerpt_text.h"
#include "support/small_trees.h"
#include "support/tree_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Runs pairs of tree texts through the comparison and checks the boxes drawn for each tree. Most
// cases are table rows: a row's two texts go into RunComparisonWithPlaces, and the excerpt inside
// the answer's places is turned into one line by ExcerptText, compared with the row's last field.
// Larger generated trees check that an excerpt stays within 64 boxes. The last tests build trees
// themselves and call the gathering functions directly, to compare a joint drawing with separate
// ones and to see which requests are refused.
struct ExcerptRow {
    // Given to SCOPED_TRACE, so a failure in the shared loop says which row it came from.
    const char* name;
    // Both texts are std::string because many rows build them with StarChanged, ChainChanged or
    // ChainText.
    std::string first;
    std::string second;
    // The whole expected line, "1: " and "2: " before each tree's boxes. A tree without an excerpt
    // has no part in it, so a row may hold only "1: ..." or "2: ...", and an empty string expects
    // no picture of either.
    const char* excerpt;
};

// A root 0 with the leaves 1, 2, ..., `leaves`, leaf `changed` relabelled 99.
std::string StarChanged(std::size_t leaves, std::size_t changed)
{
    std::string text = "0 " + std::to_string(leaves);
    // Labels count from 1, so a `changed` of 0 matches no leaf and gives the plain star, which
    // several rows use as their first tree. StarChanged(3, 2) is "0 3 1 0 99 0 3 0".
    for (std::size_t k = 1; k <= leaves; ++k) {
        text += " " + std::to_string(k == changed ? 99 : k) + " 0";
    }
    return text;
}

// A chain of `nodes` nodes labelled 1, 2, ..., its last node relabelled 0.
std::string ChainChanged(std::size_t nodes)
{
    std::string text = ChainText(nodes);
    // The search starts at the last digit of the last label, before the closing " 0", and goes
    // back to the space in front of that label, so labels of any length are cut off whole: "... 9
    // 1 10 0" becomes "... 9 1 0 0". It needs at least two nodes, as a single one has no space
    // before its label.
    return text.substr(0, text.rfind(' ', text.size() - 3)) + " 0 0";
}

// In the expected lines "_" is a slot, "_7" seven slots in one box, "+6" six siblings folded,
// "...4" four path nodes folded, "/2" two children not drawn, "^3" a height, and "~" a tint other
// than Place. For the star with leaf 10 changed, "+6" stands for leaves 1 to 6, then 7 to 13 are
// drawn, and "+7" stands for 14 to 20. In the chain of ten, the first two nodes and the last three
// above the place stay, so "...4" covers nodes 3 to 6.
const std::vector<ExcerptRow> kExcerptRows = {
    {"exchange: the path to the exchanged node in each tree", "1 2 2 0 3 0", "1 2 3 0 2 0",
     "1: 1(2* 3), 2: 1(3* 2)"},
    {"extra leaf: the leaf, and a slot where the other tree lacks it", "1 2 2 0 3 0",
     "1 3 2 0 3 0 4 0", "1: 1*(2 3 _*), 2: 1(2 3 4*)"},
    {"extra leaf in the first tree, the slot among the other's children", "1 3 2 0 5 0 3 0",
     "1 2 2 0 3 0", "1: 1(2 5* 3), 2: 1*(2 _* 3)"},
    {"not balanced: the node, its children with their heights", "1 2 2 1 3 1 4 0 5 0", "5 0",
     "1: 1*(2~/1^3 5~^1)"},
    {"not balanced among many children: the tallest and the shortest kept",
     "1 12 2 0 3 0 4 0 5 0 6 0 7 0 8 0 9 0 10 0 11 0 12 2 13 0 14 1 15 1 16 0 17 0", "5 0",
     "1: 1*(2~^1 3^1 4^1 +5 10^1 11^1 12~/2^4 17^1)"},
    {"text ends inside the tree: the waiting node and a slot per missing child", "5 0", "1 2 2 0",
     "2: 1*(2 _*)"},
    {"text ends below the root, the waiting node after its siblings", "1 3 2 0 3 1 4 0 5 3 6 0",
     "1 0", "1: 1(2 3/1 5*(6 _* _*))"},
    {"text ends with many siblings before the waiting node and many children missing",
     "0 9 1 0 2 0 3 0 4 0 5 0 6 0 7 0 8 0 9 15 10 0 11 0 12 0 13 0 14 0", "1 0",
     "1: 0(+2 3 4 5 6 7 8 9*(+2 12 13 14 _* _* _* _7*))"},
    {"a negative count before the end is a leaf while waiting", "1 2 2 -1", "1 0", "1: 1*(2 _*)"},
    {"extra leaf below a node with siblings: its parent on the path in both trees, siblings "
     "folded alike",
     "1 3 2 0 5 2 6 0 7 0 8 0", "1 3 2 0 5 1 6 0 8 0", "1: 1(5(6 7*) +2), 2: 1(5*(6 _*) +2)"},
    {"more than one change: the first parting, the refused pair and the exchange before it",
     "1 2 2 0 2 0", "1 2 3 0 3 0", "1: 1(2* 2~), 2: 1(3* 3~)"},
    {"more than one change far apart: the paths drawn down from where they part",
     "1 2 2 1 3 1 4 1 5 1 6 1 7 1 8 1 9 0 10 1 11 1 12 1 13 1 14 1 15 1 16 1 17 0",
     "1 2 2 1 3 1 4 1 5 1 6 1 7 1 8 1 99 0 10 1 11 1 12 1 13 1 14 1 15 1 16 1 98 0",
     "1: 1(2(3(...2(6(7(8(9*)))))) 10(11(...2(14(15(16(17~))))))), "
     "2: 1(2(3(...2(6(7(8(99*)))))) 10(11(...2(14(15(16(98~)))))))"},
    {"no change named: the run that differs, a slot where the other has none", "1 2 2 0 2 0",
     "1 1 2 0", "1: 1~(2 2*), 2: 1*(2 _*)"},
    {"a record removed among many siblings: the run of its subtree and a slot",
     "0 12 1 0 2 0 3 0 4 0 5 0 6 2 7 0 8 0 9 0 10 0 11 0 12 0 13 0 14 0",
     "0 11 1 0 2 0 3 0 4 0 5 0 9 0 10 0 11 0 12 0 13 0 14 0",
     "1: 0~(+2 3 4 5 6*/2 9 10 11 +3), 2: 0*(+2 3 4 5 _* 9 10 11 +3)"},
    {"a leaf more at the bottom of a long chain: both paths fold the same depths", ChainText(3000),
     ChainText(3000, true),
     "1: 1(2(...2994(2997(2998(2999(3000*(_*))))))), "
     "2: 1(2(...2994(2997(2998(2999(3000(3001*)))))))"},
    {"a leaf more at the bottom of a chain of eight: both paths drawn whole", ChainText(7),
     ChainText(7, true), "1: 1(2(3(4(5(6(7*(_*))))))), 2: 1(2(3(4(5(6(7(8*)))))))"},
    {"a leaf more among a parent's many children: the same children on both sides",
     StarChanged(20, 0), "0 21" + StarChanged(20, 0).substr(4) + " 21 0",
     "1: 0*(+14 15 16 17 18 19 20 _*), 2: 0(+14 15 16 17 18 19 20 21*)"},
    {"a record drawn with one of its members: the others counted",
     "1 6 2 0 3 0 4 1 5 0 6 0 7 0 8 0", "1 6 2 0 3 0 4 1 9 0 6 0 7 0 8 0",
     "1: 1(4(5*) +5), 2: 1(4(9*) +5)"},
    {"paths parting at a record of six members: the four not drawn counted",
     "1 6 2 0 3 1 4 0 5 0 6 0 7 1 8 0 9 0", "1 6 2 0 3 1 40 0 5 0 6 0 7 1 80 0 9 0",
     "1: 1(3(4*) 7(8~) +4), 2: 1(3(40*) 7(80~) +4)"},

    {"odd count: no picture", "5 0 7", "5 0", ""},
    {"empty text: no picture", "", "5 0", ""},
    {"the same trees: no picture", "5 0", "5 0", ""},
    {"place at the root, its children drawn", "5 2 1 0 2 0", "6 2 1 0 2 0",
     "1: 5*(1 2), 2: 6*(1 2)"},
    {"place at the root of a star: its first children and a fold", StarChanged(20, 0),
     "5" + StarChanged(20, 0).substr(1), "1: 0*(1 2 3 4 5 6 7 +13), 2: 5*(1 2 3 4 5 6 7 +13)"},
    {"children not drawn carry a fold marker", "1 1 2 2 3 0 4 1 5 0", "1 1 9 2 3 0 4 1 5 0",
     "1: 1(2*(3 4/1)), 2: 1(9*(3 4/1))"},
    {"siblings folded on both sides", StarChanged(20, 0), StarChanged(20, 10),
     "1: 0(+6 7 8 9 10* 11 12 13 +7), 2: 0(+6 7 8 9 99* 11 12 13 +7)"},
    {"the last node of the text", StarChanged(20, 0), StarChanged(20, 20),
     "1: 0(+13 14 15 16 17 18 19 20*), 2: 0(+13 14 15 16 17 18 19 99*)"},
    {"a path folded in the middle", ChainText(10), ChainChanged(10),
     "1: 1(2(...4(7(8(9(10*)))))), 2: 1(2(...4(7(8(9(0*))))))"},
    {"a path of six ancestors drawn whole", ChainText(7), ChainChanged(7),
     "1: 1(2(3(4(5(6(7*)))))), 2: 1(2(3(4(5(6(0*))))))"},
    {"under a chain 100,000 deep", ChainText(100000), ChainChanged(100000),
     "1: 1(2(...99994(99997(99998(99999(100000*)))))), "
     "2: 1(2(...99994(99997(99998(99999(0*))))))"},
    {"labels in hexadecimal as written", "$1A 2 $1B 0 0x1C 0", "$1A 2 $1D 0 0x1C 0",
     "1: $1A($1B* 0x1C), 2: $1A($1D* 0x1C)"},
    {"labels 11 characters long", "-2147483648 1 00000000042 0", "-2147483648 1 00000000043 0",
     "1: -2147483648(00000000042*), 2: -2147483648(00000000043*)"},
};

TEST(Excerpt, DrawsTheTreesAroundEachOutcome)
{
    for (const ExcerptRow& row : kExcerptRows) {
        SCOPED_TRACE(row.name);
        const Answer answer = RunComparisonWithPlaces(row.first, row.second);
        // ExcerptText gets both texts again beside the excerpt; the rows with "$1A" and
        // "00000000042" expect labels exactly as the input spells them.
        EXPECT_EQ(ExcerptText(answer.places.excerpt, row.first, row.second), row.excerpt);
    }
}

// Three branches under one root, each a chain of ten nodes down to a node with twenty leaves:
// in the second tree the first branch lacks a repeated leaf (where the trees first part), the
// second exchanges a leaf (recorded) and the third changes one more (where the rule stops).
std::string ThreeBranches(bool second)
{
    // The root 0 has three children. Branch 2 is the chain 200 to 209 above node 210, whose leaves
    // start at 2000, so the labels in an expected line tell which branch a box belongs to.
    std::string text = "0 3";
    for (int branch = 1; branch <= 3; ++branch) {
        for (int k = 0; k < 10; ++k) {
            text += " " + std::to_string(100 * branch + k) + " 1";
        }
        // Decides both the child count written for the bottom node and the number of leaves that
        // follow it; the two must agree, or the rest of the text would be read as a different
        // tree.
        const bool lacks = second && branch == 1;
        text += " " + std::to_string(100 * branch + 10) + (lacks ? " 20" : " 21");
        for (int leaf = 0; leaf < (lacks ? 20 : 21); ++leaf) {
            // Leaves 19 and 20 share a label, 1019 in the first branch. Leaving out the last one
            // therefore removes a repeat and no label disappears from the tree.
            int label = 1000 * branch + std::min(leaf, 19);
            if (second && branch > 1 && leaf == 9) {
                // Gives 101 in the second branch and 102 in the third, in place of 2009 and 3009.
                label = 99 + branch;
            }
            text += " " + std::to_string(label) + " 0";
        }
    }
    return text;
}

TEST(Excerpt, StaysSmallAroundThreePlacesFarApart)
{
    const std::string first = ThreeBranches(false);
    const std::string second = ThreeBranches(true);
    const Answer answer = RunComparisonWithPlaces(first, second);
    EXPECT_EQ(answer.places.kind, AnswerKind::MoreThanOneChange);
    // The first branch folds five path nodes, 102 to 106, where the others fold six. The second
    // tree's place there is node 110 itself, one level above the first tree's leaf, so 107 is
    // among the three nodes kept above it, and both trees fold the same depths. Among the 21
    // leaves "+14" covers 1000 to 1013.
    EXPECT_EQ(ExcerptText(answer.places.excerpt, first, second),
              "1: 0(100(101(...5(107(108(109(110(+14 1014 1015 1016 1017 1018 1019 1019*))))))) "
              "200(201(...6(208(209(210(+6 2006 2007 2008 2009~ 2010 2011 2012 +8)))))) "
              "300(301(...6(308(309(310(+6 3006 3007 3008 3009~ 3010 3011 3012 +8))))))), "
              "2: 0(100(101(...5(107(108(109(110*(+14 1014 1015 1016 1017 1018 1019 "
              "_*))))))) 200(201(...6(208(209(210(+6 2006 2007 2008 101~ 2010 2011 2012 +8)))))) "
              "300(301(...6(308(309(310(+6 3006 3007 3008 102~ 3010 3011 3012 +8)))))))");
    for (const auto* excerpt : {&answer.places.excerpt.first, &answer.places.excerpt.second}) {
        // Stops the test before the next line reads an excerpt that is not there.
        ASSERT_TRUE(excerpt->has_value());
        EXPECT_LE((*excerpt)->boxes.size(), 64U);
    }
}

// Balanced trees up to 11 levels deep and 6 children wide against up to three edits of them:
// however many places an answer names, and however many folds its paths count, each tree's
// excerpt stays within 64 boxes.
TEST(Excerpt, StaysWithin64BoxesAroundRandomEdits)
{
    // A fixed seed, so that a failure can be repeated.
    const Choose choose = SeededChoose(20270104);
    std::size_t most = 0;
    for (int k = 0; k < 1000; ++k) {
        const SmallTree first = RandomBalancedTree(choose, 5 + static_cast<int>(choose(7)),
                                                   2 + static_cast<int>(choose(5)));
        // A copy, so the edits leave the first tree as it was drawn.
        SmallTree second = first;
        for (std::uint32_t edits = 1 + choose(3); edits > 0; --edits) {
            EditTree(second, choose);
        }
        const Answer answer = RunComparisonWithPlaces(SmallTreeText(first), SmallTreeText(second));
        for (const auto* excerpt : {&answer.places.excerpt.first, &answer.places.excerpt.second}) {
            // Edits may cancel out, and equal trees have no picture.
            if (excerpt->has_value()) {
                most = std::max(most, (*excerpt)->boxes.size());
            }
        }
    }
    // Checked once on the largest excerpt of all the rounds, so a failure reports the worst size.
    EXPECT_LE(most, 64U);
}

// The preorder numbers of an excerpt's Node boxes.
std::vector<std::size_t> NodeNumbers(const TreeExcerpt& excerpt)
{
    // Slots and folds are passed over, so a gap in the numbers shows which nodes were folded away.
    // The order is that of the boxes, which the tests compare as well.
    std::vector<std::size_t> numbers;
    for (const ExcerptBox& box : excerpt.boxes) {
        if (box.kind == ExcerptBoxKind::Node) {
            numbers.push_back(box.number);
        }
    }
    return numbers;
}

// Two trees gathered side by side, whose chains from the root end at different depths, below or
// above their places, as each gathered alone; but a path that one folds alone is drawn whole
// beside the other's, drawn whole at the same depths.
TEST(Excerpt, GathersTwoTreesAsEachAlone)
{
    const tStrom shallow = BuildTree(ParseSequence(ChainText(5)));
    const tStrom deep = BuildTree(ParseSequence(ChainText(12, true)));
    const tStrom star = BuildTree(ParseSequence("1 1 2 3 3 0 4 0 5 0"));
    // Focuses point at nodes inside the trees, so the trees must outlive them and their node
    // vectors must not change.
    const ExcerptFocus atTheBottom[] = {{&shallow.nodes.back(), MarkRole::Place, true}};
    // Index 7 is node 8, which has seven nodes above it, just enough for a fold; the last node is
    // 13.
    const ExcerptFocus twoDeep[] = {{&deep.nodes[7], MarkRole::Place},
                                    {&deep.nodes.back(), MarkRole::Context}};
    const ExcerptFocus inTheStar[] = {{&star.nodes[3], MarkRole::Place},
                                      {&star.nodes[1], MarkRole::Context, true}};
    const auto both = GatherExcerpts(shallow, atTheBottom, deep, twoDeep);
    EXPECT_EQ(both[0].excerpt, GatherExcerpt(shallow, atTheBottom).excerpt);
    // Alone, the deep chain folds nodes 3 and 4, keeping two nodes at the top and three above node
    // 8.
    EXPECT_EQ(NodeNumbers(GatherExcerpt(deep, twoDeep).excerpt),
              (std::vector<std::size_t>{1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    // Beside the shallow chain, whose five nodes are all drawn, nodes 3 and 4 come back.
    EXPECT_EQ(NodeNumbers(both[1].excerpt),
              (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    const auto other = GatherExcerpts(star, inTheStar, shallow, atTheBottom);
    EXPECT_EQ(other[0].excerpt, GatherExcerpt(star, inTheStar).excerpt);
    EXPECT_EQ(other[0].nodes, GatherExcerpt(star, inTheStar).nodes);
    // The shallow chain gives the same excerpt as second tree beside the star as it did as first
    // tree beside the deep chain.
    EXPECT_EQ(other[1].excerpt, both[0].excerpt);
}

TEST(Excerpt, RefusesFocusesItCannotDraw)
{
    const tStrom tree = BuildTree(ParseSequence("1 2 2 0 3 0"));
    const tStrom other = BuildTree(ParseSequence("1 0"));
    const tUzel& root = tree.nodes.front();
    EXPECT_THROW(GatherExcerpt(tree, {}), std::invalid_argument);
    // A node of another tree, though its label 1 equals that of this tree's root.
    const ExcerptFocus elsewhere[] = {{&other.nodes.front(), MarkRole::Place}};
    EXPECT_THROW(GatherExcerpt(tree, elsewhere), std::invalid_argument);
    // The root has two children, so a run given by 1 and 3 reaches beyond them.
    const ExcerptFocus pastTheChildren[] = {{&root, MarkRole::Place, false, true, 1, 3}};
    EXPECT_THROW(GatherExcerpt(tree, pastTheChildren), std::invalid_argument);
    // The text ends while node 3 still waits for its one child.
    const tPole cut = ParseSequence("1 2 2 0 3 1");
    EXPECT_THROW(GatherWaitingExcerpt(cut, 1), std::invalid_argument); // its child 3 waits
    // Only three nodes were read, so there is no node 4.
    EXPECT_THROW(GatherWaitingExcerpt(cut, 4), std::invalid_argument);
    // Nodes 1, 2 and 3, and a slot for the child that never came.
    EXPECT_EQ(GatherWaitingExcerpt(cut, 3).boxes.size(), 4U);
}

} // namespace
