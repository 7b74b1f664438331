#pragma once
// What start-up needs of the scene's package installer: bring the installed content up to date
// and call back with true (current or installed) or false (failed).
#include <functional>

namespace core {

class ContentInstaller {
 public:
  virtual ~ContentInstaller() = default;
  virtual void StartInstall(std::function<void(bool)> done) = 0;
};

}  // namespace core
