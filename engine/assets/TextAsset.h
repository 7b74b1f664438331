#pragma once
// A text or binary asset: the whole file's bytes.
#include <string>
#include <string_view>

#include "engine/Object.h"

namespace engine {

class TextAsset : public Object {
 public:
  static constexpr std::string_view kTypeName = "TextAsset";
  std::string_view TypeName() const override { return kTypeName; }
  TextAsset(std::string name, std::string bytes) : Object(std::move(name)), bytes_(std::move(bytes)) {}
  const std::string& bytes() const { return bytes_; }
  const std::string& text() const { return bytes_; }

 protected:
  void DestroyNow() override {
    MarkDestroyed();
    std::string().swap(bytes_);  // an unloaded asset gives its memory back
  }

 private:
  std::string bytes_;
};

}  // namespace engine
