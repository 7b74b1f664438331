// Fixed texts of the platform glue, each written out once.
// The other tests compare what the code logs or sends with these same constants, so a slip in
// a constant shows here and nowhere else.
#include <gtest/gtest.h>

#include <iterator>
#include <string_view>
#include <vector>

#include "platform/PlatformSettings.h"
#include "tests/support/PinnedTexts.h"

namespace platform::settings {
namespace {

using reelhost::test::PinnedText;

const PinnedText kTexts[] = {
    {"kPurchaseReceiverObject", kPurchaseReceiverObject, "IAPCallbackReceiver"},
    {"kPurchaseReceiverMethod", kPurchaseReceiverMethod, "OnPurchaseMessage"},
    {"kNoPurchaseReceiver", kNoPurchaseReceiver, "IAPBridge: no purchase receiver exists (no bridge was set up, or its object was destroyed)"},
    {"kSettingOn", kSettingOn, "true"},
    {"kLoginIdentityToken", kLoginIdentityToken, "identityToken"},
    {"kLoginDisplayName", kLoginDisplayName, "displayName"},
    {"kLoginEmail", kLoginEmail, "email"},
    {"kLoginUserId", kLoginUserId, "userId"},
    {"kLoginUserDetection", kLoginUserDetection, "userDetectionStatus"},
    {"kLoginErrorCode", kLoginErrorCode, "errorCode"},
    {"kLoginAnswered", kLoginAnswered, "AppleSignIn: login answered"},
    {"kLoginToCallback", kLoginToCallback, "AppleSignIn: login result to its callback"},
    {"kLoginDropped", kLoginDropped, "AppleSignIn: login result dropped, no callback pending"},
    {"kCredentialStateLine", kCredentialStateLine, "AppleSignIn: credential state "},
};

TEST(PlatformTexts, EveryFixedTextReadsAsWritten) {
  reelhost::test::ExpectPinned(kTexts);
  EXPECT_EQ((std::vector<std::string_view>(std::begin(kUserDetectionNames), std::end(kUserDetectionNames))),
            (std::vector<std::string_view>{"Unsupported", "Unknown", "LikelyReal"}));
}

}  // namespace
}  // namespace platform::settings
