#include "sim/ios/ShareSheet.h"

#include <stdexcept>

namespace sim {

ShareSheet& ShareSheet::Shared() {
  static ShareSheet sheet;
  return sheet;
}

void ShareSheet::Present(SharePresentation presentation) {
  std::lock_guard lock(mutex_);
  shown_.push_back(std::move(presentation));
  closed_.push_back(false);
}

size_t ShareSheet::count() const {
  std::lock_guard lock(mutex_);
  return shown_.size();
}

SharePresentation ShareSheet::At(size_t i) const {
  std::lock_guard lock(mutex_);
  if (i >= shown_.size()) throw std::out_of_range("no share presentation " + std::to_string(i));
  return shown_[i];
}

bool ShareSheet::Close(size_t i, std::optional<std::string> activityType, bool completed) {
  ShareCompletion completion;
  {
    std::lock_guard lock(mutex_);
    if (i >= shown_.size() || closed_[i]) return false;
    closed_[i] = true;
    completion = shown_[i].completion;
  }
  if (completion) completion(std::move(activityType), completed);
  return true;
}

void ShareSheet::Clear() {
  std::lock_guard lock(mutex_);
  shown_.clear();
  closed_.clear();
}

}  // namespace sim
