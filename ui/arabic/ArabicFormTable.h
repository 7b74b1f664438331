#pragma once
// The basic Arabic letters (and the Persian ones the game uses) with their isolated
// presentation forms; the other three forms follow the isolated one at +1 (final), +2 (initial)
// and +3 (medial).
#include <cstdint>
#include <vector>

namespace ui {

struct ArabicFormPair {
  int32_t From = 0;
  int32_t To = 0;
};

class ArabicFormTable {
 public:
  // Built on first use.
  static const ArabicFormTable& Instance();
  // The isolated form of a letter, or the character unchanged.
  char16_t Convert(char16_t ch) const;
  const std::vector<ArabicFormPair>& Pairs() const { return pairs_; }

 private:
  ArabicFormTable();
  std::vector<ArabicFormPair> pairs_;
};

}  // namespace ui
