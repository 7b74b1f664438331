#pragma once
// The system share sheet for a text with a URL or an image. The outcome arrives later as a JSON
// document sent to the engine object "FirebasePlugin", method "OnInvite".
#include <optional>
#include <string>
#include <string_view>

#include "core/json/JsonValue.h"
#include "sim/ios/Foundation.h"
#include "sim/ios/ShareSheet.h"

namespace platform {

class ShareUtil {
 public:
  static constexpr std::string_view kReceiverObject = "FirebasePlugin";
  static constexpr std::string_view kReceiverMethod = "OnInvite";
  // Systems whose Foundation version, rounded down, is below this cannot share.
  static constexpr double kMinimumFoundationVersion = 1140.11;

  static void ShareText(std::string_view text);
  static void ShareText(std::string_view text, const sim::Url& url);
  static void ShareText(std::string_view text, const sim::Image& image);
  static void SendMessageToUnity(std::string_view json);

  // The documents sent: the share's outcome, and the answer for a system that is too old.
  static core::JsonMap ResultDocument(const std::optional<std::string>& activityType, bool completed);
  static core::JsonMap TooOldDocument();
  static bool SystemTooOld();

 private:
  static void Present(std::vector<sim::ShareItem> items);
  static void ShareFinished(const std::optional<std::string>& activityType, bool completed);
};

}  // namespace platform

extern "C" {
// Shares the text (nothing happens for a null or empty text) with the URL when the URL text is
// not empty, else with the image decoded from the base64 text when it is one, else alone.
void ShareContent(const char* text, const char* url, const char* imageBase64);
}
