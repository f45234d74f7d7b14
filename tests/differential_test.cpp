// The library against the reference model on seeded random small trees and edits of them.

#include "explain/where.h"
#include "support/difference_check.h"
#include "support/reference.h"
#include "support/small_trees.h"
#include "support/twin_answer.h"
#include "tree/comparison.h"
#include "tree/tree.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Generator {
    const char* name;
    SmallTree (*make)(const Choose&);
};

const Generator kGenerators[] = {
    {"any shape", [](const Choose& choose) { return RandomTree(choose, 14); }},
    {"balanced",
     [](const Choose& choose) {
         return RandomBalancedTree(choose, 1 + static_cast<int>(choose(4)), 3);
     }},
    // Nodes with more children than a picture draws around a place, and paths longer than it
    // draws whole.
    {"wide", [](const Choose& choose) { return RandomBalancedTree(choose, 3, 12); }},
    {"deep", [](const Choose& choose) { return RandomTree(choose, 40); }},
};

// How often the answers of a run met each kind, and each way two trees first part, so that a
// generator that stops meeting one is noticed.
struct KindsMet {
    std::map<AnswerKind, int> kinds;
    std::map<std::string, int> partings;
    std::size_t largestExcerpt = 0; // boxes of one tree

    void Count(const reference::Answer& answer)
    {
        const AnswerPlaces& places = answer.places;
        ++kinds[places.kind];
        for (const std::optional<TreeExcerpt>* excerpt :
             {&places.excerpt.first, &places.excerpt.second}) {
            if (excerpt->has_value()) {
                largestExcerpt = std::max(largestExcerpt, (*excerpt)->boxes.size());
            }
        }
        const PartingPlaces& parting = places.parting;
        if (parting.kind == PartingKind::Labels) {
            ++partings["labels"];
        } else if (parting.kind == PartingKind::Children) {
            const std::size_t first = parting.first.run.size();
            const std::size_t second = parting.second.run.size();
            ++partings[first == 0 || second == 0
                           ? (first + second == 1 ? "one child more" : "children more")
                           : "children replaced"];
        }
    }
};

TEST(Differential, AgreesWithTheReferenceOnSmallTrees)
{
    constexpr int kCasesPerGenerator = 3000;
    KindsMet met;
    for (const Generator& generator : kGenerators) {
        SCOPED_TRACE(generator.name);
        const Choose choose = SeededChoose(20261222);
        for (int k = 0; k < kCasesPerGenerator; ++k) {
            const auto [first, second] = RelatedTexts(generator.make(choose), choose, 2, true);
            const std::string expected = Outcome(reference::RunComparison, first, second);
            const std::string actual = Outcome(RunComparison, first, second);
            ASSERT_EQ(actual, expected) << "first [" << first << "] second [" << second << "]";
            const reference::Answer answer = reference::RunComparisonWithPlaces(first, second);
            ASSERT_EQ(AnswerDifference(TwinAnswer(first, second), answer), "")
                << "first [" << first << "] second [" << second << "]";
            met.Count(answer);
        }
    }
    for (const AnswerKind kind :
         {AnswerKind::TreesSame, AnswerKind::LabelExchange, AnswerKind::ExtraLeaf,
          AnswerKind::MoreThanOneChange, AnswerKind::UnnamedDifference, AnswerKind::NotBalanced}) {
        EXPECT_GE(met.kinds[kind], 50) << "kind " << static_cast<int>(kind);
    }
    for (const char* parting : {"labels", "one child more", "children more", "children replaced"}) {
        EXPECT_GE(met.partings[parting], 20) << parting;
    }
    // Wide and deep trees fold; an excerpt stays small whatever it is drawn around.
    EXPECT_GE(met.largestExcerpt, 20U);
    EXPECT_LE(met.largestExcerpt, 64U);
}

// The text of a random tree cut after a random number of its tokens, now and then with a child
// count raised or made negative, spaces before, between and after: every way a text can end before
// its tree is whole, or hold no numbers at all.
std::string CutText(const Choose& choose)
{
    const std::string whole = SmallTreeText(RandomTree(choose, 10), &choose);
    std::vector<std::string> tokens;
    for (std::size_t at = 0; at < whole.size();) {
        const std::size_t end = std::min(whole.find(' ', at), whole.size());
        if (end > at) {
            tokens.emplace_back(whole, at, end - at);
        }
        at = end + 1;
    }
    tokens.resize(choose(static_cast<std::uint32_t>(tokens.size() + 1)));
    if (tokens.size() >= 2 && choose(4) == 0) {
        const std::size_t count = 1 + 2 * choose(static_cast<std::uint32_t>(tokens.size() / 2));
        tokens[count] = std::to_string(std::stoi(tokens[count]) + 1);
    }
    // A negative count is a leaf while the text is checked, also in a text that then ends.
    if (tokens.size() >= 2 && choose(4) == 0) {
        tokens[1 + 2 * choose(static_cast<std::uint32_t>(tokens.size() / 2))] = "-1";
    }
    std::string text(choose(3), ' ');
    for (const std::string& token : tokens) {
        text += token;
        text.append(1 + choose(3), ' ');
    }
    if (choose(2) == 0) {
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
    }
    return text;
}

TEST(Differential, AgreesWithTheReferenceOnTextsCutShort)
{
    const Choose choose = SeededChoose(3);
    for (int k = 0; k < 4000; ++k) {
        std::string first = CutText(choose);
        std::string second =
            choose(2) == 0 ? CutText(choose) : SmallTreeText(RandomTree(choose, 6));
        if (choose(2) == 0) {
            std::swap(first, second);
        }
        ASSERT_EQ(Outcome(RunComparison, first, second),
                  Outcome(reference::RunComparison, first, second))
            << "first [" << first << "] second [" << second << "]";
        ASSERT_EQ(AnswerDifference(TwinAnswer(first, second),
                                   reference::RunComparisonWithPlaces(first, second)),
                  "")
            << "first [" << first << "] second [" << second << "]";
    }
}

// Any byte but NUL, which ends no text here but would end a C string; the space among them.
char AnyByte(const Choose& choose)
{
    return static_cast<char>(1 + choose(255));
}

// A token built from pieces that the conversion treats differently: prefixes, zeros, digits
// of either base, and now and then a stray byte, any of 0x01 to 0xFF.
std::string RandomToken(const Choose& choose)
{
    constexpr const char* kPrefixes[] = {"",  "",   "-",  "+",   "$",  "x",
                                         "X", "0x", "0X", "00x", "-$", "--"};
    constexpr const char kDigits[] = "0123456789abcdefABCDEFgG";
    std::string token = kPrefixes[choose(std::size(kPrefixes))];
    token.append(choose(4) == 0 ? choose(12) : 0, '0');
    for (auto length = choose(12); length > 0; --length) {
        token += kDigits[choose(choose(3) == 0 ? sizeof kDigits - 1 : 10)];
    }
    if (choose(16) == 0) {
        token.insert(choose(static_cast<std::uint32_t>(token.size() + 1)), 1,
                     choose(2) == 0 ? ",.\t\xc5"[choose(4)] : AnyByte(choose));
    }
    return token.empty() ? "0" : token;
}

TEST(Differential, AgreesWithTheReferenceOnTokens)
{
    const Choose choose = SeededChoose(7);
    for (int k = 0; k < 20000; ++k) {
        // The value shows in the line: "5 0" is a single node, so the line names both labels.
        const std::string first = RandomToken(choose) + " 0";
        const std::string second = "5 0";
        ASSERT_EQ(Outcome(RunComparison, first, second),
                  Outcome(reference::RunComparison, first, second))
            << "first [" << first << "]";
        ASSERT_EQ(AnswerDifference(TwinAnswer(first, second),
                                   reference::RunComparisonWithPlaces(first, second)),
                  "")
            << "first [" << first << "]";
    }
}

// A long text of tokens: mostly plain decimals of every length from one to eleven digits, some
// after a minus, now and then one of the odd tokens above; spaces in runs of one to three, now
// and then a run longer than a window; so that tokens meet every offset of the eight-byte words
// and the 64-byte windows, and the text's end.
std::string RandomText(const Choose& choose)
{
    constexpr const char* kNumbers[] = {"", "-", "+"};
    std::string text(choose(3) == 0 ? choose(5) : 0, ' ');
    const std::uint32_t oddOneIn = choose(2) == 0 ? 0 : 1 + choose(400);
    for (auto tokens = choose(200); tokens > 0; --tokens) {
        if (oddOneIn != 0 && choose(oddOneIn) == 0) {
            text += RandomToken(choose);
        } else {
            std::string digits = kNumbers[choose(8) == 0 ? 1 : choose(32) == 0 ? 2 : 0];
            // Now and then leading zeros, which a fast path may not take, as it may not a plus.
            digits.append(choose(16) == 0 ? 1 + choose(4) : 0, '0');
            for (auto length = 1 + choose(choose(4) == 0 ? 11 : 8); length > 0; --length) {
                digits += static_cast<char>('0' + choose(10));
            }
            text += digits;
        }
        text.append(choose(40) == 0 ? 60 + choose(80) : 1 + choose(choose(4) == 0 ? 3 : 1), ' ');
    }
    if (choose(2) == 0) {
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
    }
    return text;
}

// Several hundred bytes of decimals, in some texts signed, with one byte of 0x01 to 0xFF put in
// beside a digit or a sign, or in place of one: so that every byte, those next to the digits in
// code order ('/' and ':') among them, meets the fast conversions of whole windows as well as the
// full conversion near the text's end.
std::string StrayByteText(const Choose& choose)
{
    std::string text;
    // Half the texts have no signs, so that whole windows of digits and spaces take the
    // quickest path.
    const std::uint32_t signOneIn = choose(2) == 0 ? 0 : 4 + choose(28);
    for (auto tokens = 30 + choose(150); tokens > 0; --tokens) {
        if (signOneIn != 0 && choose(signOneIn) == 0) {
            text += choose(3) == 0 ? '+' : '-';
        }
        for (auto length = 1 + choose(choose(4) == 0 ? 11 : 8); length > 0; --length) {
            text += static_cast<char>('0' + choose(10));
        }
        text.append(1 + choose(choose(4) == 0 ? 3 : 1), ' ');
    }
    std::size_t at = choose(static_cast<std::uint32_t>(text.size()));
    while (at > 0 && text[at] == ' ') {
        --at;
    }
    // Before the digit or sign, after it, or in its place.
    switch (choose(3)) {
    case 0:
        text.insert(at, 1, AnyByte(choose));
        break;
    case 1:
        text.insert(at + 1, 1, AnyByte(choose));
        break;
    default:
        text[at] = AnyByte(choose);
        break;
    }
    return text;
}

struct BothOutcomes {
    std::string library;
    std::string reference;
};

// The tokens of `text` by the library and by the reference, read from a block of exactly the
// text's size, so that a read past its end is a sanitizer report.
BothOutcomes TokensOfBoth(const std::string& text)
{
    const auto exact = std::make_unique<char[]>(text.size());
    std::memcpy(exact.get(), text.data(), text.size());
    const std::string_view view(exact.get(), text.size());
    return {TokensOutcome(static_cast<tPole (*)(std::string_view)>(ParseSequence), view),
            TokensOutcome(reference::ParseSequence, view)};
}

TEST(Differential, AgreesWithTheReferenceOnStrayBytesInLongTexts)
{
    const Choose choose = SeededChoose(13);
    for (int k = 0; k < 20000; ++k) {
        const std::string text = StrayByteText(choose);
        const BothOutcomes outcomes = TokensOfBoth(text);
        ASSERT_EQ(outcomes.library, outcomes.reference) << "text [" << text << "]";
    }
}

TEST(Differential, AgreesWithTheReferenceOnLongTexts)
{
    const Choose choose = SeededChoose(11);
    for (int k = 0; k < 6000; ++k) {
        const std::string text = RandomText(choose);
        const BothOutcomes outcomes = TokensOfBoth(text);
        ASSERT_EQ(outcomes.library, outcomes.reference) << "text [" << text << "]";
    }
}

// Pairs made by one to three edits of a random tree, as a person edits structured data: both
// lists, the library's and the model's, say only what the texts hold and account for every
// difference, and few are longer than the edits that made the pair. The model takes the first
// partner with an equal label; the library, preferring the partner that agrees most and
// holding back a child whose twin stands elsewhere for a move, is never longer more often.
TEST(Differential, DifferencesAreTrueCompleteAndShort)
{
    constexpr int kPairs = 4000;
    struct Labels {
        const char* name;
        std::uint32_t count;
    };
    for (const Labels labels :
         {Labels{"mostly distinct labels", 1000}, Labels{"three labels", 3}}) {
        SCOPED_TRACE(labels.name);
        const Choose choose = SeededChoose(20270104);
        int libraryLonger = 0;
        int modelLonger = 0;
        int different = 0;
        for (int k = 0; k < kPairs; ++k) {
            const SmallTree base = RandomLabelledTree(choose, 14, labels.count);
            SmallTree edited = base;
            const std::uint32_t edits = 1 + choose(3);
            for (std::uint32_t e = 0; e < edits; ++e) {
                EditSubtree(edited, choose, labels.count);
            }
            const std::string first = SmallTreeText(base, &choose);
            const std::string second = SmallTreeText(edited, &choose);
            const Differences library = RunComparisonWithPlaces(first, second).differences;
            const Differences model = reference::RunComparisonWithPlaces(first, second).differences;
            ASSERT_EQ(DifferencesProblem(first, second, library), "")
                << "library, first [" << first << "] second [" << second << "]";
            ASSERT_EQ(DifferencesProblem(first, second, model), "")
                << "model, first [" << first << "] second [" << second << "]";
            ASSERT_EQ(library.total == 0, model.total == 0)
                << "first [" << first << "] second [" << second << "]";
            different += library.total > 0 ? 1 : 0;
            libraryLonger += library.total > edits ? 1 : 0;
            modelLonger += model.total > edits ? 1 : 0;
        }
        std::cout << labels.name << ": of " << kPairs << " pairs (" << different
                  << " differing), longer than their edits: library " << libraryLonger
                  << ", first partner " << modelLonger << "\n";
        EXPECT_LE(libraryLonger, modelLonger);
        EXPECT_GE(different, kPairs * 9 / 10);
    }
}

} // namespace
