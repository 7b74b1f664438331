#pragma once
// Small helpers over the engine's RangeInt that the table view uses: the last index of a range.
#include <stdexcept>

#include "engine/Math.h"

namespace ui {

// Thrown by RangeIntExtensions::Last for a range of length 0 (it has no last index).
class EmptyRangeError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

struct RangeIntExtensions {
  // start + length - 1; throws EmptyRangeError when length is 0.
  static int Last(const engine::RangeInt& range);
};

}  // namespace ui
