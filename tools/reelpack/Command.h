#pragma once
// reelpack's commands as one table: each command's name, usage line, one-line summary, option
// lines and entry point. `reelpack --help` lists them, `reelpack <command> --help` shows one,
// and the option parser below gives every command the same errors. Every failure is one line
// on stderr and exit status 2.
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace reelpack {

inline constexpr int kFailed = 2;

struct Command {
  std::string_view name;
  std::string_view usage;    // "reelpack scripts --source DIR ..."
  std::string_view summary;  // one line for `reelpack --help`
  std::string_view details;  // what `reelpack <command> --help` shows after the usage line
  int (*run)(const std::vector<std::string>& args);  // the arguments after the command name
  bool packsScripts = false;  // its help ends with the rules for a script folder
};

// Every command, in the order `reelpack --help` lists them.
std::span<const Command> Commands();

// Writes "reelpack: <message>" to stderr; returns kFailed.
int Fail(const std::string& message);
// Writes each line as "reelpack: <line>" to stderr.
void Warn(const std::vector<std::string>& lines);

struct Options {
  std::map<std::string, std::string, std::less<>> values;
  std::set<std::string, std::less<>> flags;

  std::optional<std::string> Value(std::string_view option) const;
  bool Flag(std::string_view flag) const { return flags.count(flag) > 0; }
};

// The options of `command`: each of `valued` takes the next argument as its value (not empty,
// not another option), each of `flags` stands alone. Anything else, or a value that is missing,
// is an error (the one-line message, without the "reelpack: " head).
std::optional<Options> ParseOptions(std::string_view command, const std::vector<std::string>& args,
                                    std::initializer_list<std::string_view> valued,
                                    std::initializer_list<std::string_view> flags, std::string& error);

// "1 script", "2 scripts".
std::string Count(size_t n, const char* one, const char* many);

}  // namespace reelpack
