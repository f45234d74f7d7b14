#pragma once

// The library's RunComparisonWithPlaces in the reference model's shape, and what tells two such
// answers apart, for the differential test and the fuzz target.

#include "support/reference.h"

#include <string>
#include <string_view>

// The twin's line, or "error: " and its error's message with the error's text and span, with
// the places of a line.
reference::Answer TwinAnswer(std::string_view first, std::string_view second);

// Empty when the two answers agree in every field; otherwise the first field that differs,
// with both values.
std::string AnswerDifference(const reference::Answer& actual, const reference::Answer& expected);
