#pragma once
// The keys of the settings file (HostSettings), in one table: code reads a setting by these
// names, never by a literal, and a test checks that the README's and the guide's settings tables
// list exactly these keys.
#include <array>
#include <string_view>

namespace core::settings {

inline constexpr std::string_view kScriptKeySetting = "scriptKey";
inline constexpr std::string_view kRsaPrimePSetting = "rsaPrimeP";
inline constexpr std::string_view kRsaPrimeQSetting = "rsaPrimeQ";
inline constexpr std::string_view kSigningSaltSetting = "signingSalt";
inline constexpr std::string_view kErrorReportUrlSetting = "errorReportUrl";
inline constexpr std::string_view kAttributionDevKeySetting = "attributionDevKey";
inline constexpr std::string_view kAttributionAppIdSetting = "attributionAppId";
inline constexpr std::string_view kAttributionDebugSetting = "attributionDebug";

// Every key, in the order the README lists them.
inline constexpr std::array kSettingKeys = {
    kScriptKeySetting,      kRsaPrimePSetting,         kRsaPrimeQSetting,        kSigningSaltSetting,
    kErrorReportUrlSetting, kAttributionDevKeySetting, kAttributionAppIdSetting, kAttributionDebugSetting,
};

}  // namespace core::settings
