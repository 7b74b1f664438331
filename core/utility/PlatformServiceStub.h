#pragma once
// A component for scripts whose platform services are empty on this platform: the three
// requests never call back and the flag is false. A scene object carries it; the newest one to
// wake is the instance (a handle: it reads as null once that object is destroyed).
#include <string_view>

#include "engine/Behaviour.h"
#include "luakit/ScriptRef.h"

namespace core {

class PlatformServiceStub : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "PlatformServiceStub";
  std::string_view TypeName() const override { return kTypeName; }

  static engine::Ref<PlatformServiceStub> Instance();

  void Awake() override;

  void Request1(const luakit::ScriptFunctionRef&) {}
  void Request2(std::string_view, const luakit::ScriptFunctionRef&) {}
  void Request3(std::string_view, std::string_view, const luakit::ScriptFunctionRef&) {}
  bool Flag() const { return false; }
};

}  // namespace core
