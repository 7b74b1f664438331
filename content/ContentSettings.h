#pragma once
// Fixed texts of the content subsystem's build, by role. Texts that servers must match are listed
// in the README.
#include <string_view>

namespace content::settings {

// Separates a text from the client tag (core::BuildFlags::ClientTag) in a tagged text.
inline constexpr std::string_view kClientTagSeparator = "@";
// The settings key of the salt appended to every signed text.
inline constexpr std::string_view kSigningSaltSetting = "signingSalt";

// Asset bundles. The manifest bundle (at the package root, and in each package folder) and the
// name of the manifest asset inside it.
inline constexpr std::string_view kManifestBundleName = "manifest.bundle";
inline constexpr std::string_view kManifestAssetName = "AssetBundleManifest";
// Package-form bundle names: "<marker><package file path>", e.g. "@pk/pkg_slots/prefabs/x.bundle".
// The file path starts kPackageMarkerSkip characters after the marker and the package folder is
// the name's second '/'-separated segment, so marker, name format and file format agree.
inline constexpr std::string_view kPackageMarker = "@pk/";
inline constexpr size_t kPackageMarkerSkip = 4;
inline constexpr std::string_view kPackageNameFormat = "@pk/{0}";
inline constexpr std::string_view kPackageFileFormat = "{0}/{1}";
// Package folders are the persistent root's direct subfolders whose names start with this.
inline constexpr std::string_view kPackageFolderPrefix = "pkg_";
// The unloading loop: seconds of game time between passes, and the age a released bundle must
// exceed before it is closed.
inline constexpr double kUnloadPassInterval = 5.0;
inline constexpr double kReleasedBundleAge = 10.0;

// Resource paths of prefabs and content as bundle names (shared by the prefab and content
// loaders): "<prefix>/<folder with '/' as '_'>.bundle", lower-cased.
inline constexpr std::string_view kPrefabPrefix = "prefabs";
inline constexpr std::string_view kPathSeparator = "/";
inline constexpr std::string_view kPathSeparatorReplacement = "_";
inline constexpr std::string_view kBundleSuffix = ".bundle";
// A prefab path holding this text has a bundle of its own, named after the whole path.
inline constexpr std::string_view kWholePathMarker = "@";

// The content packer: the settings key of the script key and its length, the schema files it
// copies and the folder they go to (the host's PROTO_PATH).
inline constexpr std::string_view kScriptKeySetting = "scriptKey";
inline constexpr size_t kScriptKeyLength = 16;
inline constexpr std::string_view kSchemaSuffix = ".proto";
inline constexpr std::string_view kSchemaFolder = "proto";

}  // namespace content::settings
