/*
 * Gives the last index a range covers, for example 7 for start 5 and length 3.
 */
#include "ui/tableview/RangeIntExtensions.h"

#include <string>

#include "ui/settings/UiSettings.h"

namespace ui {

int RangeIntExtensions::Last(const engine::RangeInt& range) {
  if (range.length == 0) throw EmptyRangeError(std::string(settings::kEmptyRangeLast));
  return range.start + range.length - 1;
}

}  // namespace ui
