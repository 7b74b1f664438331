#pragma once
// The file:// address of a local path, as the engine's web request reads local files. Every byte
// that is not an unreserved URL character or '/' is percent-escaped, so a path holding a space,
// '#', '?' or '%' (a user's folder name) names the same file once the address is decoded.
#include <string>
#include <string_view>

namespace core {

std::string LocalFileUrl(std::string_view path);

}  // namespace core
