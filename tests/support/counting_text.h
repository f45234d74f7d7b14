#pragma once

// Large texts for the line editor's tests.

#include <cstddef>
#include <string>

// `bytes` in an optimised build; a tenth of it unoptimised or under AddressSanitizer, where
// every byte costs several times as much.
constexpr std::size_t LargeTextBytes(std::size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
    return bytes / 10;
#else
    return bytes;
#endif
}

// "0 1 2 3 ...", cut to `bytes`. No stretch of it repeats, so a byte out of place shows.
// Cost: `bytes`.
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
