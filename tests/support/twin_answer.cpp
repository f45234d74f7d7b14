/*
 * Turns a run of RunComparisonWithPlaces into a reference::Answer and names the first field in
 * which two such answers differ. TwinAnswer fills in either the line and its places or, when a
 * located error is thrown, the outcome, text and span of that error. AnswerDifference passes the
 * fields in a fixed order through one Difference, which keeps the first mismatch and ignores later
 * ones. The stream operators serve only to print the two values of that mismatch.
 */
#include "twin_answer.h"

#include "explain/where.h"
#include "support/places_print.h"

#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace {

std::ostream& operator<<(std::ostream& out, TextSpan span)
{
    PrintTo(span, &out);
    return out;
}

// The operators for std types must stand above Difference: argument-dependent lookup does not
// search this unnamed namespace, so the template finds them only by ordinary lookup where it is
// defined.
std::ostream& operator<<(std::ostream& out, const std::optional<std::size_t>& at)
{
    return at ? out << *at : out << "none";
}

std::ostream& operator<<(std::ostream& out, const std::vector<Mark>& marks)
{
    for (const Mark& mark : marks) {
        PrintTo(mark, &out);
        out << ' ';
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const std::optional<TreeExcerpt>& excerpt)
{
    if (!excerpt) {
        return out << "none";
    }
    for (const ExcerptBox& box : excerpt->boxes) {
        // The parent is printed signed, so the largest std::size_t shows as -1. An absent height
        // or tint also prints as -1.
        out << '{' << static_cast<int>(box.kind) << " under "
            << static_cast<std::ptrdiff_t>(box.parent) << " #" << box.number << ' ' << box.label
            << " of " << box.childCount << " fold " << box.folded
            << (box.childrenDrawn ? " drawn" : "") << " height "
            << (box.height ? static_cast<long long>(*box.height) : -1) << " tint "
            << (box.tint ? static_cast<int>(*box.tint) : -1) << "} ";
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, AnswerKind kind)
{
    return out << static_cast<int>(kind);
}

std::ostream& operator<<(std::ostream& out, const PartingSide& side)
{
    return out << "label " << side.label << " children " << side.childCount << " run ["
               << side.run.begin << ", " << side.run.end << ") nodes " << side.runNodes.first
               << " to " << side.runNodes.last << " at " << side.at;
}

std::ostream& operator<<(std::ostream& out, const PartingPlaces& parting)
{
    return out << "kind " << static_cast<int>(parting.kind) << " node " << parting.node
               << "; tree 1: " << parting.first << "; tree 2: " << parting.second;
}

std::ostream& operator<<(std::ostream& out, const RecordedPlaces& recorded)
{
    return out << "kind " << recorded.kind << " tree " << recorded.tree << " nodes "
               << recorded.node << ", " << recorded.secondNode << " labels " << recorded.firstLabel
               << ", " << recorded.secondLabel << " at " << recorded.firstAt << ", "
               << recorded.secondAt;
}

// Collects the first field that differs.
class Difference {
public:
    template <class T>
    Difference& Field(const char* name, const T& actual, const T& expected)
    {
        // An empty text_ means no difference so far, so equal fields cost one comparison and no
        // formatting. Lines "1" and "1 5 6" give "outcome: 1 against 1 5 6".
        if (text_.empty() && !(actual == expected)) {
            std::ostringstream out;
            out << name << ": " << actual << " against " << expected;
            text_ = out.str();
        }
        return *this;
    }

    // Returns a copy, since AnswerDifference calls this on a temporary that is gone at the end of
    // its return statement.
    std::string Text() const { return text_; }

private:
    std::string text_;
};

// ConversionError or RangeError, both located.
template <class Error>
void Failed(const Error& error, reference::Answer& answer)
{
    // The prefix keeps an error's outcome apart from a comparison line. The places stay as the
    // Answer was created, because the throw came before they were assigned.
    answer.outcome = std::string("error: ") + error.what();
    answer.errorText = error.text();
    answer.errorSpan = error.span();
}

} // namespace

reference::Answer TwinAnswer(std::string_view first, std::string_view second)
{
    reference::Answer answer;
    try {
        // Only the two located errors become answers; an exception of another type passes through
        // to the caller.
        Answer twin = RunComparisonWithPlaces(first, second);
        answer.outcome = std::move(twin.line);
        answer.places = std::move(twin.places);
    } catch (const ConversionError& error) {
        Failed(error, answer);
    } catch (const RangeError& error) {
        Failed(error, answer);
    }
    return answer;
}

std::string AnswerDifference(const reference::Answer& actual, const reference::Answer& expected)
{
    const AnswerPlaces& got = actual.places;
    const AnswerPlaces& want = expected.places;
    // An earlier field hides the later ones: answers with different lines are reported by
    // "outcome" even when their kinds and nodes differ too.
    return Difference()
        .Field("outcome", actual.outcome, expected.outcome)
        .Field("error text", actual.errorText, expected.errorText)
        .Field("error span", actual.errorSpan, expected.errorSpan)
        .Field("kind", got.kind, want.kind)
        .Field("tree", got.tree, want.tree)
        .Field("node", got.node, want.node)
        .Field("second node", got.secondNode, want.secondNode)
        .Field("first number", got.firstNumber, want.firstNumber)
        .Field("second number", got.secondNumber, want.secondNumber)
        .Field("first label", got.firstLabel, want.firstLabel)
        .Field("second label", got.secondLabel, want.secondLabel)
        .Field("first at", got.firstAt, want.firstAt)
        .Field("second at", got.secondAt, want.secondAt)
        .Field("parting", got.parting, want.parting)
        .Field("recorded", got.recorded, want.recorded)
        .Field("first marks", got.firstMarks, want.firstMarks)
        .Field("second marks", got.secondMarks, want.secondMarks)
        .Field("first excerpt", got.excerpt.first, want.excerpt.first)
        .Field("second excerpt", got.excerpt.second, want.excerpt.second)
        .Text();
}
