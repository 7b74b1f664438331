#pragma once
// Fixed texts of the content subsystem's build, by role. Texts that servers must match are listed
// in the README.
#include <cstdint>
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

namespace content::settings {

// Package installer: the log lines (an entry name or a path follows the ones ending in ": ") and
// the progress label's format ("{0}" is the percentage).
inline constexpr std::string_view kInstallerStart = "PackageInstaller: checking the installed content";
inline constexpr std::string_view kInstallerCurrent = "PackageInstaller: the installed content is current: ";
inline constexpr std::string_view kInstallerExtraction = "PackageInstaller: installing the content package";
inline constexpr std::string_view kInstallerPackage = "PackageInstaller: package ";
inline constexpr std::string_view kInstallerEntries = "PackageInstaller: extracting entries";
inline constexpr std::string_view kInstallerEntry = "PackageInstaller: entry ";
inline constexpr std::string_view kInstallerFailed = "PackageInstaller: installation failed: ";
inline constexpr std::string_view kInstallerFinishedBad = "PackageInstaller: the content was not installed";
inline constexpr std::string_view kInstallerProgress = "PackageInstaller: progress";
inline constexpr std::string_view kInstallerProgressLine = "PackageInstaller: extracted {0}%";
inline constexpr std::string_view kInstallerDone = "PackageInstaller: installed {0} entries";
inline constexpr std::string_view kInstallerNoImage = "PackageInstaller: no cached loading image";
inline constexpr std::string_view kInstallerProgressLabel = "{0}%";

// Zip extractor for scripts: the log lines (the target folder or an entry name follows).
inline constexpr std::string_view kExtractorStart = "ZipExtractor: extracting into ";
inline constexpr std::string_view kExtractorEntry = "ZipExtractor: entry ";
inline constexpr std::string_view kExtractorFailed = "ZipExtractor: extraction failed: ";
inline constexpr int32_t kExtractorReportIntervalMs = 200;

}  // namespace content::settings
