#include "platform/ios/ShareUtil.h"

#include <cmath>

#include "engine/NativeMessages.h"
#include "platform/ios/NativeText.h"
#include "sim/ios/SystemLog.h"

namespace platform {

namespace {
void Log(std::string_view line) { sim::SystemLog::Shared().Log(line); }
}  // namespace

bool ShareUtil::SystemTooOld() {
  return std::floor(sim::SystemInfo::Shared().foundationVersionNumber()) < kMinimumFoundationVersion;
}

core::JsonMap ShareUtil::TooOldDocument() {
  return core::JsonMap{{"type", "sentinvite"}, {"result", "3"}, {"message", "ios version is too low"}};
}

core::JsonMap ShareUtil::ResultDocument(const std::optional<std::string>& activityType, bool completed) {
  return core::JsonMap{{"type", "sentinvite"},
                       {"result", completed ? "0" : "1"},
                       {"message", completed ? "completed" : "cancled"},
                       {"acttype", activityType.value_or("(null)")}};
}

void ShareUtil::ShareFinished(const std::optional<std::string>& activityType, bool completed) {
  Log("act type " + activityType.value_or("(null)"));
  Log(completed ? "ok" : "no ok");
  SendMessageToUnity(PrettyJson(ResultDocument(activityType, completed)));
}

void ShareUtil::Present(std::vector<sim::ShareItem> items) {
  sim::SharePresentation p;
  p.items = std::move(items);
  p.applicationActivities = false;
  p.animated = true;
  const auto& info = sim::SystemInfo::Shared();
  if (info.idiom() == sim::UserInterfaceIdiom::Pad) {
    p.popover = true;
    p.sourceRect = {info.rootViewWidth() * 0.5, info.rootViewHeight() - 50, 0, 0};
    p.arrowDown = true;
  } else {
    p.modalInPopover = true;
  }
  p.completion = [](std::optional<std::string> activityType, bool completed) { ShareFinished(activityType, completed); };
  sim::ShareSheet::Shared().Present(std::move(p));
}

void ShareUtil::ShareText(std::string_view text) { Present({std::string(text)}); }

void ShareUtil::ShareText(std::string_view text, const sim::Url& url) { Present({std::string(text), url}); }

void ShareUtil::ShareText(std::string_view text, const sim::Image& image) { Present({std::string(text), image}); }

void ShareUtil::SendMessageToUnity(std::string_view json) {
  Log("Share result SendMessageToUnity " + std::string(json));
  engine::EngineSendMessage(kReceiverObject, kReceiverMethod, json);
}

}  // namespace platform

using platform::ShareUtil;

extern "C" void ShareContent(const char* text, const char* url, const char* imageBase64) {
  if (ShareUtil::SystemTooOld()) {
    ShareUtil::SendMessageToUnity(platform::PrettyJson(ShareUtil::TooOldDocument()));
    return;
  }
  std::string_view t = platform::NativeArg(text).value_or("");
  std::string_view u = platform::NativeArg(url).value_or("");
  std::string_view i = platform::NativeArg(imageBase64).value_or("");
  std::optional<sim::Image> image;
  if (!i.empty()) {
    if (auto bytes = sim::Base64Decode(i)) image = sim::Image::FromData(*bytes);
  }
  if (t.empty()) return;
  if (!u.empty()) {
    // A URL text that forms no URL is left out rather than shared as an empty item.
    if (auto parsed = sim::Url::FromString(u)) {
      ShareUtil::ShareText(t, *parsed);
    } else {
      ShareUtil::ShareText(t);
    }
  } else if (image) {
    ShareUtil::ShareText(t, *image);
  } else {
    ShareUtil::ShareText(t);
  }
}
