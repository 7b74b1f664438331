#pragma once
// The phone's system log (NSLog): lines kept in order so that tests can read them back.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class SystemLog {
 public:
  static SystemLog& Shared();

  void Log(std::string_view line);
  std::vector<std::string> Lines() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace sim
