// The library against the reference model on two small trees decoded from the fuzzer's bytes:
// the first tree is drawn from them, the second is the first after a few edits, and now and
// then one text is edited so that its encoding may break. The lines and the places of the
// answers must agree. The first difference aborts, with both texts printed.

#include "support/reference.h"
#include "support/small_trees.h"
#include "support/twin_answer.h"
#include "tree/comparison.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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
    return 0;
}
