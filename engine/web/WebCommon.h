#pragma once
// What both web front ends (the engine's WebRequest and the host's WebClient) share: libcurl's
// one-time set-up, and the lower-casing of header names and URL schemes.
#include <string>
#include <string_view>

namespace engine {

// Initialises libcurl once per process (any thread); every transfer calls it first.
void EnsureCurl();

// ASCII lower case: header names are looked up and stored this way.
std::string LowerAscii(std::string_view text);

// Starts with http:// or https://, in any case.
bool IsHttpUrl(std::string_view url);

}  // namespace engine
