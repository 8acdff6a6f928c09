/*
 * Turns UTC time points into the database's date text and back. FormatDate drops the fraction and
 * prints zero-padded fields; ParseDate reads those fields by position through Digits, checks the
 * separators and the calendar, and yields nothing when a check fails.
 */
#include "platform/sqlite/date_time.h"

#include <cstdio>

namespace SQLite {

using namespace std::chrono;

DateTime UtcNow() { return time_point_cast<microseconds>(system_clock::now()); }

std::string FormatDate(DateTime date) {
  // Rounding down rather than towards zero keeps dates before 1970 right: one microsecond before
  // the epoch becomes second -1 on day -1 and prints as 1969-12-31 23:59:59.
  const auto secs = floor<seconds>(date);
  const auto day = floor<days>(secs);
  const year_month_day ymd{day};
  const hh_mm_ss hms{secs - day};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return buf;
}

namespace {
// Reads exactly `width` decimal digits at `pos`.
bool Digits(std::string_view text, std::size_t pos, std::size_t width, int& out) {
  if (pos + width > text.size()) return false;
  int v = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}
}  // namespace

std::optional<DateTime> ParseDate(std::string_view text) {
  int y, mo, d, h, mi, s;
  // The length check comes before text[4], so the fixed positions up to 18 exist when they are
  // read.
  if (!Digits(text, 0, 4, y) || text.size() < 19 || text[4] != '-' || !Digits(text, 5, 2, mo) ||
      text[7] != '-' || !Digits(text, 8, 2, d) || (text[10] != ' ' && text[10] != 'T') ||
      !Digits(text, 11, 2, h) || text[13] != ':' || !Digits(text, 14, 2, mi) || text[16] != ':' ||
      !Digits(text, 17, 2, s)) {
    return std::nullopt;
  }
  // Only a fraction of a second may follow.
  if (text.size() > 19) {
    if (text[19] != '.') return std::nullopt;
    for (std::size_t i = 20; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
  }
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // Digits cannot yield a negative, so upper bounds are enough; ymd.ok() turns down days such as
  // 1999-02-30.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return DateTime{sys_days{ymd} + hours{h} + minutes{mi} + seconds{s}};
}

}  // namespace SQLite
