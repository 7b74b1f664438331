#include "engine/ui/Dropdown.h"

#include <algorithm>

namespace engine {

void Dropdown::RefreshShownValue() {
  if (options.empty()) {
    captionText.clear();
    return;
  }
  value = std::clamp(value, 0, static_cast<int>(options.size()) - 1);
  captionText = options[static_cast<size_t>(value)].text;
}

void Dropdown::ClearOptions() {
  options.clear();
  value = 0;
  RefreshShownValue();
}

}  // namespace engine
