#pragma once
// Fixed texts of the presentation components, by role.
#include <string_view>

namespace ui::settings {

// Arabic shaping: the escaped line break that texts from tables carry, the platform's line
// separator that replaces it, and what the mixed shaper puts back after every word.
inline constexpr std::string_view kShapingLineBreak = "\\n";
inline constexpr std::string_view kShapingLineSeparator = "\n";
inline constexpr std::string_view kShapingWordSeparator = " ";

}  // namespace ui::settings
