// Appends JSON members to a text kept by its caller, so an analytics line written on a pick-up takes nothing from
// the heap once the text has grown to a line's length. Writes what nlohmann's dump(-1) writes for the same values
// (the lines must not change with the writer).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gd::json_text {

// `text` as a JSON string, quotes included; invalid UTF-8 becomes U+FFFD.
void AppendString(std::string& out, std::string_view text);
void AppendInt(std::string& out, std::int64_t value);
// The shortest text that reads back as `value` ("0.0" for zero, null for a NaN or an infinity).
void AppendDouble(std::string& out, double value);
// The line's time member: the calendar's now as "2027-01-01T03:49:20.123Z" (the analytics clients' format).
void AppendTimestampNow(std::string& out);

}  // namespace gd::json_text
