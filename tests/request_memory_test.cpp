// A request when memory runs out at any of its allocations: RunComparisonWithPlaces is run with
// its first allocation failing, then its second, and so on until it runs whole
// (support/allocation_walk.h), on a row of every kind of answer and of both errors. The texts
// are short, so every block of the request comes through operator new, where the walk counts.
// Each failed run must end in std::bad_alloc with every byte it took given back, and the next
// call must answer as one that never failed.

#include "explain/where.h"
#include "support/allocation_walk.h"
#include "support/failing_allocations.h"
#include "tree/tree.h"

#include <cstddef>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

namespace {

struct WalkRow {
    const char* name;
    const char* first;
    const char* second;
};

const WalkRow kWalkRows[] = {
    {"LabelExchange", "1 2 2 0 3 0", "1 2 3 0 2 0"},
    {"ExtraLeaf", "1 2 2 0 3 0", "1 3 2 0 3 0 4 0"},
    {"NotBalanced", "1 2 2 1 3 1 4 0 5 0", "5 0"},
    {"OddCount", "5 0 7", "5 0"},
    {"EndsInsideTree", "5 0", "1 2 2 0"},
    {"EmptyText", "", "5 1"},
    {"TreesSame", "5 0", "5 0"},
    {"MoreThanOneChange", "1 2 2 0 2 0", "1 2 3 0 3 0"},
    {"ConversionError", "1 2 2 0 3 0", "1 1 abc 0"},
    {"RangeError", "1 2 2 0 3 0", "1 1 5 -1"},
};

// One call's result, kept without allocating while allocations may fail.
struct Called {
    std::optional<Answer> answer;
    std::exception_ptr error;
};

Called Call(const WalkRow& row)
{
    Called called;
    try {
        called.answer.emplace(RunComparisonWithPlaces(row.first, row.second));
    } catch (...) {
        called.error = std::current_exception();
    }
    return called;
}

void Describe(std::ostream& out, const std::vector<Mark>& marks)
{
    for (const Mark& mark : marks) {
        out << " [" << mark.span.begin << ", " << mark.span.end << ')'
            << (mark.role == MarkRole::Place ? "place" : "context");
    }
}

// Everything a call gave: the line and every place, or the error and where it is.
std::string Describe(const Called& called)
{
    std::ostringstream out;
    if (called.answer) {
        const AnswerPlaces& places = called.answer->places;
        out << '"' << called.answer->line << "\" kind " << int(places.kind) << " tree "
            << places.tree << " nodes " << places.node << ' ' << places.secondNode << " numbers "
            << places.firstNumber << ' ' << places.secondNumber << " at "
            << (places.firstAt ? std::to_string(*places.firstAt) : "-") << ' '
            << (places.secondAt ? std::to_string(*places.secondAt) : "-") << " marks";
        Describe(out, places.firstMarks);
        out << " /";
        Describe(out, places.secondMarks);
        return out.str();
    }
    try {
        std::rethrow_exception(called.error);
    } catch (const ConversionError& error) {
        out << "ConversionError " << error.Message() << " in " << error.text() << " at "
            << error.span().begin << '-' << error.span().end;
    } catch (const RangeError& error) {
        out << "RangeError " << error.what() << " in " << error.text() << " at "
            << error.span().begin << '-' << error.span().end;
    } catch (const std::bad_alloc&) {
        out << "out of memory";
    } catch (const std::exception& error) {
        out << "unexpected " << error.what();
    }
    return out.str();
}

enum class Outcome { Answered, OutOfMemory, UnlocatedRangeError, OtherError };

// Allocates nothing through operator new. A range error whose count could not be located for
// want of memory is reported unlocated.
Outcome OutcomeOf(const Called& called)
{
    if (called.answer) {
        return Outcome::Answered;
    }
    try {
        std::rethrow_exception(called.error);
    } catch (const std::bad_alloc&) {
        return Outcome::OutOfMemory;
    } catch (const RangeError& error) {
        return error.text() == 0 ? Outcome::UnlocatedRangeError : Outcome::OtherError;
    } catch (...) {
        return Outcome::OtherError;
    }
}

class RequestMemoryTest : public testing::TestWithParam<std::tuple<WalkRow, Failing>> {};

TEST_P(RequestMemoryTest, EveryAllocationFailingLosesNothing)
{
    // Not a structured binding: clang 14 lets no lambda capture one.
    const WalkRow& row = std::get<0>(GetParam());
    const Failing failing = std::get<1>(GetParam());
    const std::string expected = Describe(Call(row)); // also makes what is made once
    std::size_t failures = 0;
    std::size_t unlocated = 0;
    Called whole; // the run that no failure met
    Outcome outcome = Outcome::Answered;
    std::size_t bytesKept = 0; // by a run that failed, once its result is gone
    const std::size_t allocations = WalkAllocations(
        failing, [] {},
        [&] {
            const std::size_t before = BytesHandedOut();
            Called called = Call(row);
            outcome = OutcomeOf(called);
            // A failed run ends in std::bad_alloc or in the unlocated range error; anything else
            // is the whole run's (or wrong, which the check below tells).
            if (outcome != Outcome::OutOfMemory && outcome != Outcome::UnlocatedRangeError) {
                whole = std::move(called);
            }
            called = {};
            bytesKept = BytesHandedOut() - before;
        },
        [&] {
            ++failures;
            SCOPED_TRACE("allocation " + std::to_string(failures) + " failing");
            if (outcome == Outcome::UnlocatedRangeError) {
                ++unlocated;
            } else {
                EXPECT_EQ(outcome, Outcome::OutOfMemory);
            }
            EXPECT_EQ(bytesKept, 0u) << "bytes not given back";
            EXPECT_EQ(Describe(Call(row)), expected);
        });
    EXPECT_EQ(Describe(whole), expected);
    std::cout << row.name << (failing == Failing::Once ? ", one failing" : ", failing from then on")
              << ": " << allocations << " allocations walked";
    if (unlocated > 0) {
        std::cout << ", " << unlocated << " of them ending in the unlocated range error";
    }
    std::cout << '\n';
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RequestMemoryTest,
                         testing::Combine(testing::ValuesIn(kWalkRows),
                                          testing::Values(Failing::Once, Failing::FromThenOn)),
                         [](const testing::TestParamInfo<std::tuple<WalkRow, Failing>>& row) {
                             return std::string(std::get<0>(row.param).name) +
                                    (std::get<1>(row.param) == Failing::Once
                                         ? "_OneFailing"
                                         : "_FailingFromThenOn");
                         });

} // namespace
