// The list of every difference on small fixtures, one row for each way trees differ, and the
// list's properties on seeded random pairs.

#include "explain/differences.h"
#include "explain/where.h"
#include "support/difference_check.h"
#include "support/tree_text.h"

#include <cctype>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The entries in brief: "changed 3/3" (nodes in tree 1 / tree 2), "removed 5 @2:1" (the
// node, then the node and slot of the other tree it stands at), "added @2:0 5", "moved 5>9",
// "replaced 1[0,3)/1[0,4)", separated by ", ".
std::string Brief(const Differences& differences)
{
    std::string brief;
    // Entries are written in the order of the list, so a row checks that order as well as the
    // entries.
    for (const Change& change : differences.changes) {
        if (!brief.empty()) {
            brief += ", ";
        }
        const ChangeSide& a = change.first;
        const ChangeSide& b = change.second;
        // A slot is a place among a node's children, counted from 0. Slot 0 stands before the
        // first child and a slot equal to the child count stands after the last: "@1:3" under a
        // node with three children is its end.
        const auto slot = [](const ChangeSide& side) {
            return "@" + std::to_string(side.node) + ":" + std::to_string(side.slot);
        };
        // The run of children is half open, so "1[0,3)" covers the children of node 1 in slots 0,
        // 1 and 2.
        const auto run = [](const ChangeSide& side) {
            return std::to_string(side.node) + "[" + std::to_string(side.slot) + "," +
                   std::to_string(side.slotEnd) + ")";
        };
        switch (change.kind) {
        case ChangeKind::ChangedLabel:
            brief += "changed " + std::to_string(a.node) + "/" + std::to_string(b.node);
            break;
        // The first side names the subtree's root and the second only the place where it would
        // stand. Taking leaf 3 with its child out of "1 3 2 0 3 1 4 0 5 0" gives "removed 3 @1:1":
        // in the second tree the gap lies after one child of node 1.
        case ChangeKind::Removed:
            brief += "removed " + std::to_string(a.node) + " " + slot(b);
            break;
        // The sides trade roles here: the place is in the first tree and the node in the second,
        // so the slot comes first in the text.
        case ChangeKind::Added:
            brief += "added " + slot(a) + " " + std::to_string(b.node);
            break;
        case ChangeKind::Moved:
            brief += "moved " + std::to_string(a.node) + ">" + std::to_string(b.node);
            break;
        case ChangeKind::ReplacedRun:
            brief += "replaced " + run(a) + "/" + run(b);
            break;
        }
    }
    // The total can exceed the number of entries kept. The suffix makes a shortened list differ
    // from a complete one, so a row cannot match while entries are left out.
    if (differences.total > differences.changes.size()) {
        brief += " and " + std::to_string(differences.total - differences.changes.size()) + " more";
    }
    return brief;
}

// Both trees are texts in preorder, each node written as its label, its child count and then its
// children. Nodes are numbered from 1 in that same order, and the expected entries use those
// numbers, not the labels.
struct Row {
    const char* name;
    std::string first;
    std::string second;
    // The answer's own line, which says less than the entries: "1 3 4" names two exchanged labels
    // and "1 -3" the leaf that the second tree lacks, while many differing pairs give a bare "1".
    const char* line;
    const char* entries;
};

// An array (node 2) of records, each a record node 7 holding one value: node 2 + 2k + 1 is the
// k-th record, counted from 0.
std::string Records(std::initializer_list<int> values)
{
    // The size written here must equal the number of records appended below, or the text would not
    // encode the tree. Records({10, 11}) gives "1 1 2 2 7 1 10 0 7 1 11 0". The records share
    // label 7, so only the value beneath tells them apart.
    std::string text = "1 1 2 " + std::to_string(values.size());
    for (const int value : values) {
        text += " 7 1 " + std::to_string(value) + " 0";
    }
    return text;
}

// Records of two members each, keys `key` and `secondKey`, values from `values` and 5: node
// 2 + 5k is the k-th record, counted from 0, and node 5 + 5k its second member.
std::string KeyedRecords(int key, std::initializer_list<int> values, int secondKey = 101)
{
    // The root is itself the array here, so places between records read "@1:k". Each record takes
    // five nodes: with k = 1 the record is node 7, its first key node 8, and its second key node
    // 10.
    std::string text = "1 " + std::to_string(values.size());
    for (const int value : values) {
        text += " 7 2 " + std::to_string(key) + " 1 " + std::to_string(value) + " 0 " +
                std::to_string(secondKey) + " 1 5 0";
    }
    return text;
}

std::vector<Row> Rows()
{
    // Swapping records 11 and 13 around 12 takes two moves, since each passes a record that stays,
    // but for neighbours one move restores the order. A moved subtree must be unchanged to count
    // as moved: when its leaf 8 also becomes 9, the row expects a removal and an addition instead.
    return {
        {"identical trees", "1 2 2 0 3 0", "1 2 2 0 3 0", "1", ""},
        {"a changed label", "1 2 2 0 3 0", "1 2 2 0 4 0", "1 3 4", "changed 3/3"},
        {"the roots' labels differ", "1 1 2 0", "9 1 2 0", "1 1 9", "changed 1/1"},
        {"a removed subtree", "1 3 2 0 3 1 4 0 5 0", "1 2 2 0 5 0", "1", "removed 3 @1:1"},
        {"an added subtree", "1 2 2 0 5 0", "1 3 2 0 3 1 4 0 5 0", "1", "added @1:1 3"},
        {"a removed last child", "1 2 2 0 3 0", "1 1 2 0", "1 -3", "removed 3 @1:1"},
        {"a subtree moved", "1 3 2 1 8 0 3 0 4 0", "1 3 3 0 4 0 2 1 8 0", "1", "moved 2>4"},
        {"a subtree moved into another", "1 2 2 1 8 0 3 0", "1 2 2 0 3 1 8 0", "1", "moved 3>4"},
        {"two records swapped with one between them", Records({10, 11, 12, 13, 14}),
         Records({10, 13, 12, 11, 14}), "1 11 13", "moved 5>9, moved 9>5"},
        {"two adjacent records swapped", Records({10, 11, 12, 13}), Records({10, 12, 11, 13}),
         "1 11 12", "moved 5>7"},
        {"two records swapped with two between them", Records({10, 11, 12, 13, 14, 15}),
         Records({10, 14, 12, 13, 11, 15}), "1 11 14", "moved 5>11, moved 11>5"},
        {"a change inside a moved subtree", "1 3 2 1 8 0 3 0 4 0", "1 3 3 0 4 0 2 1 9 0", "1",
         "removed 2 @1:0, added @1:3 4"},
        {"a run too long to align", StarText(5001),
         "0 5001" +
             [] {
                 // The 5,001 leaves get the distinct labels 10001 to 15001. The expected answer is
                 // a single entry spanning all child slots on both sides, not one entry for each
                 // leaf.
                 std::string leaves;
                 for (int k = 1; k <= 5001; ++k) {
                     leaves += " " + std::to_string(10000 + k) + " 0";
                 }
                 return leaves;
             }(),
         "1", "replaced 1[0,5001)/1[0,5001)"},
        {"identical siblings, one more", "1 3 5 0 5 0 5 0", "1 4 5 0 5 0 5 0 5 0", "1",
         "added @1:3 5"},
        {"identical siblings, one less", "1 3 5 0 5 0 5 0", "1 2 5 0 5 0", "1", "removed 4 @1:2"},
        {"equal siblings, one more at the start", Records({10, 11, 12}), Records({9, 10, 11, 12}),
         "1", "added @2:0 3"},
        {"equal siblings, one more in the middle", Records({10, 11, 12}), Records({10, 11, 9, 12}),
         "1", "added @2:2 7"},
        {"equal siblings, one more at the end", Records({10, 11, 12}), Records({10, 11, 12, 9}),
         "1", "added @2:3 9"},
        {"equal siblings, one less at the start", Records({10, 11, 12}), Records({11, 12}), "1",
         "removed 3 @2:0"},
        {"equal siblings, one less in the middle", Records({10, 11, 12}), Records({10, 12}), "1",
         "removed 5 @2:1"},
        {"equal siblings, one less at the end", Records({10, 11, 12}), Records({10, 11}), "1",
         "removed 7 @2:2"},
        {"equal siblings, the one that agrees paired", "1 2 7 2 1 0 2 0 7 2 3 0 4 0",
         "1 1 7 2 3 0 9 0", "1", "removed 2 @1:0, changed 7/4"},
        {"two records removed from one array", Records({10, 11, 12, 13, 14}), Records({10, 12, 14}),
         "1", "removed 5 @2:1, removed 9 @2:2"},
        {"one record moved to the array's end", Records({10, 11, 12, 13, 14}),
         Records({10, 12, 13, 14, 11}), "1", "moved 5>11"},
        {"a key renamed in many records", KeyedRecords(100, {1, 2, 3, 4}),
         KeyedRecords(200, {1, 2, 3, 4}), "1",
         "changed 3/3, changed 8/8, changed 13/13, changed 18/18"},
        {"a record removed among records that all changed", KeyedRecords(100, {1, 2, 3, 4}),
         KeyedRecords(100, {1, 3, 4}, 102), "1",
         "changed 5/5, removed 7 @1:1, changed 15/10, changed 20/15"},
        {"two files removed in two folders", "1 2 50 3 1 0 2 0 3 0 60 2 4 0 5 0",
         "1 2 50 2 1 0 3 0 60 1 5 0", "1", "removed 4 @2:1, removed 7 @5:0"},
        {"a folder renamed so that it sorts elsewhere", "1 3 10 2 1 0 2 0 20 1 3 0 30 1 4 0",
         "1 3 20 1 3 0 30 1 4 0 40 2 1 0 2 0", "1", "removed 2 @1:0, added @1:3 6"},
        {"the first tree not balanced", "1 2 2 1 3 1 4 0 5 0", "1 2 2 1 3 1 6 0 5 0", "0",
         "changed 4/4"},
        {"the first tree not balanced, the trees the same", "1 2 2 1 3 1 4 0 5 0",
         "1 2 2 1 3 1 4 0 5 0", "0", ""},
    };
}

class DifferencesTable : public testing::TestWithParam<Row> {};

TEST_P(DifferencesTable, ListsEveryDifference)
{
    const Row& row = GetParam();
    const Answer answer = RunComparisonWithPlaces(row.first, row.second);
    EXPECT_EQ(answer.line, row.line);
    EXPECT_EQ(Brief(answer.differences), row.entries);
    // An empty string means no problem was found. This checks the list against the two texts
    // themselves, apart from the entries written by hand in the row.
    EXPECT_EQ(DifferencesProblem(row.first, row.second, answer.differences), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, DifferencesTable, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& row) {
                             std::string name;
                             for (const char c : std::string_view(row.param.name)) {
                                 // GoogleTest accepts only letters, digits and underscores in
                                 // these names, and they must be unique, so two rows may not
                                 // differ in punctuation alone. The cast matters because
                                 // std::isalnum is undefined for a negative char.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// 200 folders of 60 files each, every file renamed in the second: 12,000 changed labels.
TEST(Differences, CountsEveryEntryAndKeepsTheFirst)
{
    // The folders keep label 2 and only the files change: labels 100 to 159 become 1000 to 1059.
    // The ranges do not overlap, so no file of one text has an equal in the other.
    const auto folders = [](int offset) {
        std::string text = "1 200";
        for (int folder = 0; folder < 200; ++folder) {
            text += " 2 60";
            for (int file = 0; file < 60; ++file) {
                text += " " + std::to_string(offset + file) + " 0";
            }
        }
        return text;
    };
    const std::string first = folders(100);
    const std::string second = folders(1000);
    const Differences differences = RunComparisonWithPlaces(first, second).differences;
    EXPECT_EQ(differences.total, 12'000U);
    // The total counts past both limits, while the entries and the excerpts stop at theirs. This
    // holds only as long as each limit is at most 12,000.
    EXPECT_EQ(differences.changes.size(), kKeptChanges);
    EXPECT_EQ(differences.excerpts.size(), kPicturedChanges);
    EXPECT_EQ(DifferencesProblem(first, second, differences), "");
}

// An array of 6,000 records, every hundredth changed in the second, in turn a value changed, a
// record removed, one added and one moved ten records on: a gap long enough to be aligned
// window by window, each change one entry still.
TEST(Differences, AlignsALongArrayWindowByWindow)
{
    // Each record starts with a value of its own, equal to its index, so no two records are alike
    // before the edits.
    std::vector<int> values(6000);
    for (std::size_t k = 0; k < values.size(); ++k) {
        values[k] = static_cast<int>(k);
    }
    const auto text = [](const std::vector<int>& records) {
        std::string written = "1 " + std::to_string(records.size());
        for (const int value : records) {
            written += " 7 1 " + std::to_string(value) + " 0";
        }
        return written;
    };
    const std::string first = text(values);
    // The edits run from the back, at 5950 down to 50, because erasing or inserting shifts the
    // records behind it. Working this way leaves the positions still to come untouched. The four
    // kinds fall 15 times each.
    for (std::size_t k = 60; k-- > 0;) {
        const std::size_t at = 100 * k + 50;
        const auto where = values.begin() + static_cast<std::ptrdiff_t>(at);
        if (k % 4 == 0) {
            values[at] = -1;
        } else if (k % 4 == 1) {
            values.erase(where);
        } else if (k % 4 == 2) {
            // Values from 100,000 up lie outside 0 to 5999, so the added record matches none in
            // the first text.
            values.insert(where, 100'000 + static_cast<int>(k));
        } else {
            // The value is copied first because erasing invalidates the iterator. With k = 3,
            // record 350 is taken out, the ten after it move down one, and it goes in at index
            // 360, right behind record 360. That is well short of the next edit at 450, so the
            // changes stay apart.
            const int moved = *where;
            values.erase(where);
            values.insert(values.begin() + static_cast<std::ptrdiff_t>(at + 10), moved);
        }
    }
    const std::string second = text(values);
    const Differences differences = RunComparisonWithPlaces(first, second).differences;
    // One entry for each of the 60 edits: a move must not be listed as a removal and an addition,
    // nor an edit be split where two windows meet.
    EXPECT_EQ(differences.total, 60U);
    EXPECT_EQ(DifferencesProblem(first, second, differences), "");
}

TEST(Differences, NoneWhenATextEncodesNoTree)
{
    // The second text announces one child and then ends. The call must still return normally, with
    // a list equal to an empty one.
    EXPECT_EQ(RunComparisonWithPlaces("1 1 2 0", "1 1").differences, Differences{});
}

} // namespace
