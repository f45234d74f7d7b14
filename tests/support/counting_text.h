#pragma once

// A large text for the line editor's tests: "0 1 2 3 ...", cut to `bytes`. No stretch of it
// repeats, so a byte out of place shows. Cost: `bytes`.

#include <cstddef>
#include <string>

inline std::string CountingText(std::size_t bytes)
{
    std::string text;
    text.reserve(bytes + 16);
    for (std::size_t k = 0; text.size() < bytes; ++k) {
        text += std::to_string(k);
        text += ' ';
    }
    text.resize(bytes);
    return text;
}
