#pragma once

// What a mark or a drawn box stands for: the place the answer is about, or what explains it.

#include <cstdint>

enum class MarkRole : std::uint8_t {
    Place,
    Context,
};
