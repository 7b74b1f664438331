#pragma once
// Fixed texts of the content subsystem's build, by role. Texts that servers must match are listed
// in the README.
#include <string_view>

namespace content::settings {

// Separates a text from the client tag (core::BuildFlags::ClientTag) in a tagged text.
inline constexpr std::string_view kClientTagSeparator = "@";
// The settings key of the salt appended to every signed text.
inline constexpr std::string_view kSigningSaltSetting = "signingSalt";

}  // namespace content::settings
