#pragma once
// The system share sheet (an activity view controller): records every presentation with its
// items and placement, and answers through the completion handler when a test or the user
// closes it with a chosen activity, completed or not.
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/ios/Foundation.h"

namespace sim {

using ShareItem = std::variant<std::string, Url, Image>;

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// activity type (none when the user chose none), completed
using ShareCompletion = std::function<void(std::optional<std::string>, bool)>;

struct SharePresentation {
  std::vector<ShareItem> items;
  bool applicationActivities = false;  // activities of the application's own
  bool popover = false;                // iPad: presented from sourceRect in the root view
  Rect sourceRect;
  bool arrowDown = false;
  bool modalInPopover = false;
  bool animated = false;
  ShareCompletion completion;
};

class ShareSheet {
 public:
  static ShareSheet& Shared();

  void Present(SharePresentation presentation);
  size_t count() const;
  // A copy of presentation i (its completion included).
  SharePresentation At(size_t i) const;
  // Closes presentation i: its completion runs once, outside the sheet's lock. False when there
  // is no such presentation or it was closed before.
  bool Close(size_t i, std::optional<std::string> activityType, bool completed);
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<SharePresentation> shown_;
  std::vector<bool> closed_;
};

}  // namespace sim
