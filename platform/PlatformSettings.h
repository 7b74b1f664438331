#pragma once
// Fixed texts of the platform glue, by role. Texts that scripts, content or settings files must
// match are listed in the README.
#include <string_view>

#include "core/settings/SettingsKeys.h"

namespace platform::settings {

// Purchases: the receiver's engine object and the message the native side sends results to.
inline constexpr std::string_view kPurchaseReceiverObject = "IAPCallbackReceiver";
inline constexpr std::string_view kPurchaseReceiverMethod = "OnPurchaseMessage";
inline constexpr std::string_view kNoPurchaseReceiver =
    "IAPBridge: no purchase receiver exists (no bridge was set up, or its object was destroyed)";

// Attribution: the settings it reads, and the text of a debug switch that is on.
inline constexpr std::string_view kAttributionDevKeySetting = core::settings::kAttributionDevKeySetting;
inline constexpr std::string_view kAttributionAppIdSetting = core::settings::kAttributionAppIdSetting;
inline constexpr std::string_view kAttributionDebugSetting = core::settings::kAttributionDebugSetting;
inline constexpr std::string_view kSettingOn = "true";

// Sign-in: the login result's keys, the names of the user-detection states, and log lines.
inline constexpr std::string_view kLoginIdentityToken = "identityToken";
inline constexpr std::string_view kLoginDisplayName = "displayName";
inline constexpr std::string_view kLoginEmail = "email";
inline constexpr std::string_view kLoginUserId = "userId";
inline constexpr std::string_view kLoginUserDetection = "userDetectionStatus";
inline constexpr std::string_view kLoginErrorCode = "errorCode";
inline constexpr std::string_view kUserDetectionNames[] = {"Unsupported", "Unknown", "LikelyReal"};
inline constexpr std::string_view kLoginAnswered = "AppleSignIn: login answered";
inline constexpr std::string_view kLoginToCallback = "AppleSignIn: login result to its callback";
inline constexpr std::string_view kLoginDropped = "AppleSignIn: login result dropped, no callback pending";
inline constexpr std::string_view kCredentialStateLine = "AppleSignIn: credential state ";

}  // namespace platform::settings
