#pragma once
// Skeleton data for the skeletal-animation runtime's stand-in (Spine): the animations of one
// skeleton by name, each with its duration and its timed events, read from our own JSON format
// (files ending in ".skeleton", from the resources or a bundle like any asset):
//   {"animations": [{"name": "idle", "duration": 1.0},
//                   {"name": "win", "duration": 2.5,
//                    "events": [{"name": "coins", "time": 0.5, "int": 3, "float": 0.5, "string": "gold"}]}]}
// Event members other than name and time are optional; events are kept in time order.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine::spine {

// The skeleton text is not JSON or not the format above (a missing or repeated animation name,
// a negative duration, an event outside its animation).
class SkeletonDataFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct EventData {
  std::string name;
  float time = 0;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

struct Animation {
  std::string name;
  float duration = 0;
  std::vector<EventData> events;
};

class SkeletonDataAsset : public Object {
 public:
  static constexpr std::string_view kTypeName = "SkeletonDataAsset";
  static constexpr std::string_view kFileExtension = ".skeleton";
  std::string_view TypeName() const override { return kTypeName; }

  // Throws SkeletonDataFormatError.
  static std::shared_ptr<SkeletonDataAsset> Parse(std::string_view json, std::string name);
  // Null when the skeleton has no animation of that name.
  const Animation* FindAnimation(std::string_view name) const;
  const std::vector<std::shared_ptr<const Animation>>& animations() const { return animations_; }
  // The shared animation (kept alive by track entries that play it).
  std::shared_ptr<const Animation> Share(std::string_view name) const;

  explicit SkeletonDataAsset(std::string name) : Object(std::move(name)) {}

 private:
  std::vector<std::shared_ptr<const Animation>> animations_;
};

}  // namespace engine::spine
