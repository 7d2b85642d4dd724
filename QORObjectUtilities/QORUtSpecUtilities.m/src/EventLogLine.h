// The event line of a refused cross-model store, the folder of the event log, and the writing of
// a line into it.
#pragma once

#include <string>
#include <string_view>

namespace qor::spec {

// Appends text to out as the inside of a JSON string: quote, backslash and the control characters
// U+0000 to U+001F are escaped, and bytes that are not valid UTF-8 become U+FFFD, so that the
// line stays one valid JSON object whatever the text holds.
void AppendJsonStringContent(std::string& out, std::string_view text);

// {"error":"Setting a feature from a different model into the attribute <name> of <alias>"}
std::string CrossModelEventLine(std::string_view attributeName, std::string_view alias);

// The system-log report of an event line that could not be written to the file at path.
std::string EventLogLossReport(std::string_view path, std::string_view reason);

// Appends line to "evts.log" in the folder that the environment chooses now, creating the folder
// and its parents first. A line that cannot be written is lost, and the first loss of the process
// is reported to the system log with the path and the reason.
void AppendToEventLog(const std::string& line);

}  // namespace qor::spec
