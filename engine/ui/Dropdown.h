#pragma once
// The UI drop-down: a list of options, the chosen index and the caption that shows it.
#include <string>
#include <vector>

#include "engine/Behaviour.h"

namespace engine {

class Dropdown : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "Dropdown";
  std::string_view TypeName() const override { return kTypeName; }

  struct OptionData {
    std::string text;
  };
  std::vector<OptionData> options;
  int value = 0;
  std::string captionText;  // what the closed drop-down shows

  // The caption from the chosen option (value clamped to the list; empty for no options).
  void RefreshShownValue();
  // Empties the options, chooses the first and refreshes the caption.
  void ClearOptions();
};

}  // namespace engine
