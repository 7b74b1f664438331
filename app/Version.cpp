// `reelhost --version`: what a bug report needs to name the build and the libraries under it.
#include <curl/curl.h>
#include <google/protobuf/stubs/common.h>
#include <luajit.h>
#include <openssl/crypto.h>

#include "app/CommandLine.h"

namespace app {

std::string VersionText() {
  std::string text = "reelhost " REELHOST_VERSION "\n";
  text += std::string("  ") + LUAJIT_VERSION + "\n";
  text += "  protobuf " + google::protobuf::internal::VersionString(GOOGLE_PROTOBUF_VERSION) + "\n";
  text += std::string("  ") + OpenSSL_version(OPENSSL_VERSION) + "\n";
  text += std::string("  curl ") + curl_version_info(CURLVERSION_NOW)->version + "\n";
  return text;
}

}  // namespace app
