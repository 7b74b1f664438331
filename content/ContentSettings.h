#pragma once
// Fixed texts of the content subsystem's build, by role. Texts that servers must match are listed
// in the README.
#include <string_view>

namespace content::settings {

// Separates a text from the client tag (core::BuildFlags::ClientTag) in a tagged text.
inline constexpr std::string_view kClientTagSeparator = "@";
// The settings key of the salt appended to every signed text.
inline constexpr std::string_view kSigningSaltSetting = "signingSalt";

// The content packer: the settings key of the script key and its length, the schema files it
// copies and the folder they go to (the host's PROTO_PATH).
inline constexpr std::string_view kScriptKeySetting = "scriptKey";
inline constexpr size_t kScriptKeyLength = 16;
inline constexpr std::string_view kSchemaSuffix = ".proto";
inline constexpr std::string_view kSchemaFolder = "proto";

}  // namespace content::settings
