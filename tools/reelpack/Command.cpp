#include "tools/reelpack/Command.h"

#include <algorithm>
#include <iostream>

namespace reelpack {

int Fail(const std::string& message) {
  std::cerr << "reelpack: " << message << "\n";
  return kFailed;
}

void Warn(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::cerr << "reelpack: " << line << "\n";
}

std::optional<std::string> Options::Value(std::string_view option) const {
  auto it = values.find(option);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

std::optional<Options> ParseOptions(std::string_view command, const std::vector<std::string>& args,
                                    std::initializer_list<std::string_view> valued,
                                    std::initializer_list<std::string_view> flags, std::string& error) {
  auto in = [](std::initializer_list<std::string_view> list, const std::string& a) {
    return std::find(list.begin(), list.end(), a) != list.end();
  };
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (in(flags, a)) {
      o.flags.insert(a);
      continue;
    }
    if (!in(valued, a)) {
      error = "unknown option '" + a + "' (see reelpack " + std::string(command) + " --help)";
      return std::nullopt;
    }
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      error = a + " needs a value";
      return std::nullopt;
    }
    if (args[i + 1].starts_with("--")) {
      error = a + " needs a value, not the option '" + args[i + 1] + "'";
      return std::nullopt;
    }
    o.values[a] = args[++i];
  }
  return o;
}

std::string Count(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace reelpack
