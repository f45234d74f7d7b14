#pragma once

// The application's default error report: a modal box with the error icon and an OK button,
// titled with the application's title, showing the message followed by a full stop.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

// The box's text: `message` with a full stop added when its last character comes after the
// full stop in code order. The text is shown as plain text, never as markup.
std::string ErrorReportText(std::string_view message);

// Shows the report for `message` (UTF-8) and returns once it is dismissed. A message too wide
// for the screen is shown with its middle elided, the whole of it behind a Details button.
// Control characters and no-break spaces are shown as their pictures (editor/control_pictures.h);
// Ctrl+C, and copying from the details, give the text exactly as it is.
void ShowErrorReport(std::string_view message);

// Shows the report for a request or an edit that could not get memory: "Out of memory", the
// text the user knows for it, in place of the failed allocation's type name. The memory relief
// runs first, so that the report and what the user does next find memory free. Never throws;
// when even the report cannot be built, nothing is shown.
void ReportOutOfMemory() noexcept;

// What gives memory kept for later back to the system when an allocation has failed (say, the
// caches of a library the handlers call); nothing until set. An edit of a field that cannot get
// memory runs it and tries once more before it reports; the report of a failed handler runs it
// first. It must not throw. Set it on the window's thread before the first window shows.
void SetMemoryRelief(std::function<void()> relief);

// How the report reads the message of an error that leaves a handler; what() until set. A
// reader gives the whole message where what(), a C string, would end at a NUL byte, and what()
// for errors it does not know. The view must stay valid while the error lives; the reader must
// not throw. Set it on the window's thread before the first window shows.
void SetErrorMessageReader(std::function<std::string_view(const std::exception&)> reader);

// Runs `handler`; an exception derived from std::exception that leaves it is shown by the
// error report, with the message the reader gives, and stops there. A failed allocation
// (std::bad_alloc) is reported as "Out of memory". Once the report is dismissed, the follow-ups
// that the handler queued with AfterErrorReport run, in the order queued, each with the error;
// a handler that ends without an error drops them.
void RunGuarded(const std::function<void()>& handler);

// What the event handler now running under RunGuarded wants done after the report of an error
// that leaves it: the error's own details (where it arose) are shown once the box is gone.
// Outside RunGuarded `followUp` is dropped. A follow-up that runs out of memory is abandoned;
// any other error it raises is reported, without follow-ups of its own.
using ErrorFollowUp = std::function<void(const std::exception& error)>;
void AfterErrorReport(ErrorFollowUp followUp);
