// The library against the reference model on two small trees decoded from the fuzzer's bytes:
// the first tree is drawn from them, the second is the first after a few edits, and now and
// then one text is edited so that its encoding may break. The lines and the places of the
// answers must agree, and where both trees are built both lists of differences, the library's
// and the model's, must be true and complete; so must they for the first tree against a copy
// after a few subtrees renamed, removed, added or moved. The first fault aborts, with both
// texts printed.

#include "explain/where.h"
#include "support/difference_check.h"
#include "support/reference.h"
#include "support/small_trees.h"
#include "support/twin_answer.h"
#include "tree/comparison.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// Each choice takes the next byte; once the bytes run out every choice is 0.
class ByteChoices {
public:
    ByteChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint32_t operator()(std::uint32_t bound)
    {
        if (next_ == size_) {
            return 0;
        }
        return data_[next_++] % bound;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
};

// Aborts unless both lists of the differences of `first` and `second`, two texts whose trees
// are built, are true and complete.
void CheckDifferences(const std::string& first, const std::string& second)
{
    const Answer answer = RunComparisonWithPlaces(first, second);
    for (const auto& [who, differences] :
         {std::pair{"library", answer.differences},
          std::pair{"reference", reference::RunComparisonWithPlaces(first, second).differences}}) {
        const std::string problem = DifferencesProblem(first, second, differences);
        if (!problem.empty()) {
            std::fprintf(stderr, "first [%s]\nsecond [%s]\n%s: %s\n", first.c_str(), second.c_str(),
                         who, problem.c_str());
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ByteChoices bytes(data, size);
    const Choose choose = [&bytes](std::uint32_t bound) { return bytes(bound); };
    const SmallTree base = choose(2) == 0
                               ? RandomTree(choose, 40)
                               : RandomBalancedTree(choose, 1 + static_cast<int>(choose(5)), 3);
    const auto [first, second] = RelatedTexts(base, choose, 3, false);
    const std::string expected = Outcome(reference::RunComparison, first, second);
    const std::string actual = Outcome(RunComparison, first, second);
    if (actual != expected) {
        std::fprintf(stderr, "first [%s]\nsecond [%s]\nlibrary %s\nreference %s\n", first.c_str(),
                     second.c_str(), actual.c_str(), expected.c_str());
        std::abort();
    }
    const std::string difference = AnswerDifference(
        TwinAnswer(first, second), reference::RunComparisonWithPlaces(first, second));
    if (!difference.empty()) {
        std::fprintf(stderr, "first [%s]\nsecond [%s]\n%s\n", first.c_str(), second.c_str(),
                     difference.c_str());
        std::abort();
    }
    if (actual == "0" || actual.starts_with("1")) {
        CheckDifferences(first, second);
    }
    SmallTree edited = base;
    for (std::uint32_t edits = 1 + choose(3); edits-- > 0;) {
        EditSubtree(edited, choose, 2 + choose(6));
    }
    CheckDifferences(SmallTreeText(base), SmallTreeText(edited));
    return 0;
}
