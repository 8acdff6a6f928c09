#pragma once
// Dates as the database stores them: UTC, the text "yyyy-MM-dd HH:mm:ss",
// whole seconds, no zone. In memory a date keeps microseconds; storing it
// drops the fraction.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace SQLite {

using DateTime = std::chrono::sys_time<std::chrono::microseconds>;

// The zero date, 0001-01-01 00:00:00: what a NULL or unreadable date reads as.
inline constexpr DateTime ZeroDate{std::chrono::sys_days{std::chrono::year{1} / 1 / 1}};

// The current UTC time.
DateTime UtcNow();

// "yyyy-MM-dd HH:mm:ss", the fraction of a second dropped.
std::string FormatDate(DateTime date);

// Reads "yyyy-MM-dd HH:mm:ss" (a 'T' between date and time and a trailing
// fraction of a second are accepted; the fraction is dropped). Nothing when
// the text is not such a date.
std::optional<DateTime> ParseDate(std::string_view text);

}  // namespace SQLite
