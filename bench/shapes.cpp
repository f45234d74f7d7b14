// Shapes are laid out breadth first: node 0 is the root and the children of a node are the
// contiguous run starting at firstChild. Texts are written in preorder with an explicit stack
// of the nodes still to write, next on top; kNone there stands for the extra leaf.
//
// The random shape hands each node in breadth-first order one to three children until the
// node budget is spent; every later node is a leaf. All leaves then lie on the last two levels,
// so at every node the subtrees' heights differ by at most one: the tree is balanced.

#include "shapes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

struct Shape {
    std::vector<std::uint32_t> childCount;
    std::vector<std::uint32_t> firstChild;
    std::vector<std::int32_t> label;
};

void AppendNumber(std::string& text, std::int64_t number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
    text += ' ';
}

// The preorder text of `shape`, with `labels` in place of its own and, when `extraParent` is
// not kNone, one more leaf labelled `extraLabel` after that node's children.
std::string WriteText(const Shape& shape, const std::vector<std::int32_t>& labels,
                      std::size_t extraParent = kNone, std::int32_t extraLabel = 0)
{
    std::string text;
    text.reserve(shape.childCount.size() * 12);
    std::vector<std::size_t> toWrite{0};
    while (!toWrite.empty()) {
        const std::size_t node = toWrite.back();
        toWrite.pop_back();
        if (node == kNone) {
            AppendNumber(text, extraLabel);
            AppendNumber(text, 0);
            continue;
        }
        const std::uint32_t count = shape.childCount[node];
        const bool extra = node == extraParent;
        AppendNumber(text, labels[node]);
        AppendNumber(text, count + (extra ? 1 : 0));
        if (extra) {
            // Written last of the node's children: it goes on the stack first.
            toWrite.push_back(kNone);
        }
        for (std::uint32_t k = count; k-- > 0;) {
            toWrite.push_back(shape.firstChild[node] + k);
        }
    }
    text.pop_back();
    return text;
}

Shape MakeShape(std::string_view name, std::size_t nodes, std::mt19937_64& random)
{
    Shape shape;
    shape.childCount.assign(nodes, 0);
    shape.firstChild.assign(nodes, 0);
    shape.label.resize(nodes);
    std::uniform_int_distribution<std::int32_t> anyLabel(0, 999'999);
    for (std::size_t k = 0; k < nodes; ++k) {
        shape.label[k] = name == "random" || name == "binary" ? anyLabel(random)
                                                              : static_cast<std::int32_t>(k + 1);
    }
    if (name == "random") {
        std::uniform_int_distribution<std::uint32_t> children(1, 3);
        std::size_t made = 1;
        for (std::size_t k = 0; k < nodes && made < nodes; ++k) {
            const auto count =
                static_cast<std::uint32_t>(std::min<std::size_t>(children(random), nodes - made));
            shape.childCount[k] = count;
            shape.firstChild[k] = static_cast<std::uint32_t>(made);
            made += count;
        }
    } else if (name == "binary") {
        for (std::size_t k = 0; 2 * k + 1 < nodes; ++k) {
            shape.childCount[k] = 2 * k + 2 < nodes ? 2 : 1;
            shape.firstChild[k] = static_cast<std::uint32_t>(2 * k + 1);
        }
    } else if (name == "star") {
        shape.childCount[0] = static_cast<std::uint32_t>(nodes - 1);
        shape.firstChild[0] = 1;
    } else if (name == "chain") {
        for (std::size_t k = 0; k + 1 < nodes; ++k) {
            shape.childCount[k] = 1;
            shape.firstChild[k] = static_cast<std::uint32_t>(k + 1);
        }
    } else {
        throw std::invalid_argument("unknown shape");
    }
    return shape;
}

std::string ExchangeLine(std::int32_t a, std::int32_t b)
{
    return "1 " + std::to_string(std::min(a, b)) + " " + std::to_string(std::max(a, b));
}

constexpr std::size_t kRecordNodes = 9;
constexpr std::int32_t kMembers = 4;

void AppendRecord(std::string& text, const std::array<std::int32_t, kMembers>& values)
{
    text += "7 4 ";
    for (std::int32_t member = 0; member < kMembers; ++member) {
        AppendNumber(text, member + 1);
        text += "1 ";
        AppendNumber(text, values[static_cast<std::size_t>(member)]);
        text += "0 ";
    }
}

std::string RecordsText(const std::vector<std::array<std::int32_t, kMembers>>& records)
{
    std::string text;
    text.reserve(records.size() * 60 + 16);
    text += "0 ";
    AppendNumber(text, static_cast<std::int64_t>(records.size()));
    for (const auto& record : records) {
        AppendRecord(text, record);
    }
    text.pop_back();
    return text;
}

ShapeTexts MakeRecordTexts(std::size_t changes, std::size_t nodes, std::mt19937_64& random)
{
    std::uniform_int_distribution<std::int32_t> anyValue(0, 999'999);
    const std::size_t count = std::max<std::size_t>((nodes - 1) / kRecordNodes, 2 * changes + 2);
    std::vector<std::array<std::int32_t, kMembers>> records(count);
    for (auto& record : records) {
        for (std::int32_t& value : record) {
            value = anyValue(random);
        }
    }
    ShapeTexts pair;
    pair.first = RecordsText(records);
    if (changes == 1) {
        auto& value = records[count / 2][1];
        const std::int32_t old = value;
        value = old == 999'999 ? 0 : old + 1;
        pair.line = ExchangeLine(old, value);
        pair.second = RecordsText(records);
        return pair;
    }
    // From the last change to the first, so that each index still names the record it meant.
    const std::size_t step = count / changes;
    for (std::size_t k = changes; k-- > 0;) {
        const std::size_t at = k * step + step / 2;
        const auto where = records.begin() + static_cast<std::ptrdiff_t>(at);
        switch (k % 4) {
        case 0:
            records[at][2] = records[at][2] == 999'999 ? 0 : records[at][2] + 1;
            break;
        case 1:
            records.erase(where);
            break;
        case 2:
            records.insert(
                where, {anyValue(random), anyValue(random), anyValue(random), anyValue(random)});
            break;
        default: {
            const auto moved = *where;
            records.erase(where);
            records.insert(records.begin() +
                               static_cast<std::ptrdiff_t>(std::min(at + 50, records.size())),
                           moved);
            break;
        }
        }
    }
    pair.second = RecordsText(records);
    pair.line = "1";
    return pair;
}

} // namespace

ShapeTexts MakeShapeTexts(std::string_view name, std::size_t nodes)
{
    if (name == "records-1" || name == "records-1000") {
        std::mt19937_64 random(nodes);
        return MakeRecordTexts(name == "records-1" ? 1 : 1000, nodes, random);
    }
    std::mt19937_64 random(nodes);
    const Shape shape = MakeShape(name, nodes, random);
    ShapeTexts pair;
    pair.first = WriteText(shape, shape.label);
    if (name == "random") {
        // Two nodes of the deepest levels, breadth first, with different labels.
        std::uniform_int_distribution<std::size_t> deep(nodes - nodes / 8, nodes - 1);
        std::size_t a = deep(random);
        std::size_t b = deep(random);
        while (shape.label[a] == shape.label[b]) {
            b = deep(random);
        }
        std::vector<std::int32_t> exchanged = shape.label;
        std::swap(exchanged[a], exchanged[b]);
        pair.second = WriteText(shape, exchanged);
        pair.line = ExchangeLine(shape.label[a], shape.label[b]);
    } else if (name == "star") {
        std::vector<std::int32_t> changed = shape.label;
        changed[nodes / 2] = -1;
        pair.second = WriteText(shape, changed);
        pair.line = ExchangeLine(shape.label[nodes / 2], -1);
    } else {
        // Below the last node breadth first, a leaf on the deepest level.
        constexpr std::int32_t kExtraLabel = -7;
        pair.second = WriteText(shape, shape.label, nodes - 1, kExtraLabel);
        pair.line = "1 7";
    }
    return pair;
}
