// The library against the reference model on two small trees decoded from the fuzzer's bytes:
// the first tree is drawn from them, the second is the first after a few edits, and now and
// then one text is edited so that its encoding may break. The first difference aborts, with
// both texts printed.

#include "support/reference.h"
#include "support/small_trees.h"
#include "tree/comparison.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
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

template <typename Compare>
std::string Outcome(Compare compare, const std::string& first, const std::string& second)
{
    try {
        return compare(first, second);
    } catch (const std::runtime_error& error) {
        return std::string("error: ") + error.what();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ByteChoices bytes(data, size);
    const Choose choose = [&bytes](std::uint32_t bound) { return bytes(bound); };
    const SmallTree base = choose(2) == 0 ? RandomTree(choose, 40)
                                          : RandomBalancedTree(choose, 1 + static_cast<int>(choose(5)), 3);
    SmallTree edited = base;
    for (auto edits = choose(4); edits > 0; --edits) {
        EditTree(edited, choose);
    }
    std::string first = SmallTreeText(base);
    std::string second = SmallTreeText(edited);
    if (choose(8) == 0) {
        EditText(choose(2) == 0 ? first : second, choose);
    }
    if (choose(2) == 0) {
        std::swap(first, second);
    }
    const std::string expected = Outcome(reference::RunComparison, first, second);
    const std::string actual = Outcome(RunComparison, first, second);
    if (actual != expected) {
        std::fprintf(stderr, "first [%s]\nsecond [%s]\nlibrary %s\nreference %s\n", first.c_str(),
                     second.c_str(), actual.c_str(), expected.c_str());
        std::abort();
    }
    return 0;
}
