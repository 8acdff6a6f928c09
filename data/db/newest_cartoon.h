#pragma once
// The newest cartoon, for screens opened on their own.
#include <optional>

#include "data/db/rows.h"

namespace Cartoons {

// The cartoon of the latest creation date (of equal dates, the higher id),
// only among those with a recorded scene when `recordedOnly`; none when
// there is none.
std::optional<Cartoon> NewestCartoon(bool recordedOnly);

}  // namespace Cartoons
