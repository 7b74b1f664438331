#pragma once
// The device's fixed facts. The stand-in's unique identifier is a random UUID made once per
// run (the phone's vendor identifier is stable per install); tests and the executable may set it.
#include <string>

namespace engine {

class SystemInfo {
 public:
  static std::string deviceUniqueIdentifier();
  // An empty text brings back the run's random identifier.
  static void SetDeviceUniqueIdentifier(std::string id);
};

}  // namespace engine
