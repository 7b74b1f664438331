#pragma once
// The platform's keyed archive of a text (NSKeyedArchiver's role): a small tagged envelope, so
// that data which is not an archive reads back as none.
#include <optional>
#include <string>
#include <string_view>

namespace sim {

class KeyedArchiver {
 public:
  static std::string ArchivedText(std::string_view text);
  // None when the data is not an archive of a text.
  static std::optional<std::string> UnarchivedText(std::string_view data);
};

}  // namespace sim
