// ParseSequence on any bytes against the reference's conversion of each token: both must give
// the same numbers, or the same error message byte for byte. The input is read where libFuzzer
// put it, in a block of exactly its size, so a read past the end of the text is a report.

#include "support/reference.h"
#include "support/small_trees.h"
#include "tree/tree.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string expected = TokensOutcome(reference::ParseSequence, text);
    const std::string actual =
        TokensOutcome(static_cast<tPole (*)(std::string_view)>(ParseSequence), text);
    if (actual != expected) {
        std::fprintf(stderr, "text [%.*s]\nlibrary   %s\nreference %s\n",
                     static_cast<int>(text.size()), text.data(), actual.c_str(), expected.c_str());
        std::abort();
    }
    return 0;
}
