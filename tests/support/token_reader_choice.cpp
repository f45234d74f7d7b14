// Linked into a test program, makes it read every text with the scalar token reader when
// STROMY_TEST_TOKEN_READER is "scalar": ctest runs the tokenising tests once so, beside their
// run with the reader the processor allows, so that both readers pass them on a processor that
// has the vector one. An object file of its own, so that the linker keeps it without a caller.

#include "tree/tree.h"

#include <cstdlib>
#include <string_view>

namespace {

const bool kReaderChosen = [] {
    const char* const reader = std::getenv("STROMY_TEST_TOKEN_READER");
    if (reader != nullptr && std::string_view(reader) == "scalar") {
        UseTokenReader(TokenReader::Scalar);
    }
    return true;
}();

} // namespace
