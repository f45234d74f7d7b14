// The library against the reference model on seeded random small trees and edits of them.

#include "support/reference.h"
#include "support/small_trees.h"
#include "tree/comparison.h"

#include <random>
#include <string>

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
};

TEST(Differential, AgreesWithTheReferenceOnSmallTrees)
{
    constexpr int kCasesPerGenerator = 3000;
    for (const Generator& generator : kGenerators) {
        SCOPED_TRACE(generator.name);
        std::mt19937 random(20261222);
        const Choose choose = [&random](std::uint32_t bound) {
            return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(random);
        };
        for (int k = 0; k < kCasesPerGenerator; ++k) {
            const auto [first, second] = RelatedTexts(generator.make(choose), choose, 2, true);
            const std::string expected = Outcome(reference::RunComparison, first, second);
            const std::string actual = Outcome(RunComparison, first, second);
            ASSERT_EQ(actual, expected) << "first [" << first << "] second [" << second << "]";
        }
    }
}

} // namespace
