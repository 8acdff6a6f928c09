#pragma once
// The text form of a value for a log line: what `<<` prints for it, an
// enumeration's number, or "?".
#include <sstream>
#include <string>
#include <type_traits>

namespace Skitmaster {

namespace detail {
template <typename T>
std::string TextOf(const T& value) {
  if constexpr (requires(std::ostream& os) { os << value; }) {
    std::ostringstream os;
    os << value;
    return os.str();
  } else if constexpr (std::is_enum_v<T>) {
    return std::to_string(static_cast<long long>(value));
  } else {
    return "?";
  }
}
}  // namespace detail

}  // namespace Skitmaster
