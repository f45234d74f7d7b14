/*
 * Feeds messages to ErrorReportText and compares each result with a literal: a full stop is added
 * when the last character sorts after '.', as letters and digits do, while a quote, comma, space
 * or empty message stays unchanged.
 */
#include "forms/error_report.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct FullStopRow {
    const char* name;
    std::string message;
    std::string text;
};

const FullStopRow kFullStopRows[] = {
    {"ends in a letter", "Range check error", "Range check error."},
    {"ends in a quote, which comes before the full stop", "'x'", "'x'"},
    {"ends in a digit", "error 7", "error 7."},
    {"ends in a full stop", "Done.", "Done."},
    {"ends in a comma", "a,", "a,"},
    {"ends in a space", "a ", "a "},
    {"ends in a non-ASCII letter", "žluť", "žluť."},
    {"empty", "", ""},
};

TEST(ErrorReportText, AddsAFullStopAfterCharactersPastIt)
{
    for (const FullStopRow& row : kFullStopRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ErrorReportText(row.message), row.text);
    }
}

} // namespace
