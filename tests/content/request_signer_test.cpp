/*
 * Checks how the signer hashes text together with the process's signing salt, and how it appends
 * the client tag. The salt is shared state in the process-wide host settings, so the hashing tests
 * set it through a scope object that restores the old value on exit. Fixed vectors pin the digest
 * bytes for ASCII and multi-byte text, and another case removes the salt to check the error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "content/http/RequestSigner.h"
#include "content/settings/ContentSettings.h"
#include "core/settings/BuildFlags.h"
#include "core/settings/HostSettings.h"

namespace content {
namespace {

// Sets the process's signing salt for one test and puts the old value back.
class SaltScope {
 public:
  // The old value is read in the initialiser list, before the body overwrites it. Swapping the two
  // would make the destructor restore the test's own salt.
  explicit SaltScope(std::optional<std::string> salt)
      : old_(core::HostSettings::Instance().Get(settings::kSigningSaltSetting)) {
    Put(salt);
  }
  ~SaltScope() { Put(old_); }

 private:
  // An absent value removes the key instead of storing an empty text, so a setting that was
  // missing before the test is missing again afterwards.
  static void Put(const std::optional<std::string>& v) {
    if (v)
      core::HostSettings::Instance().Set(std::string(settings::kSigningSaltSetting), *v);
    else
      core::HostSettings::Instance().Remove(settings::kSigningSaltSetting);
  }
  std::optional<std::string> old_;
};

// Expected values: printf '%s' "$text$salt" | sha1sum, upper-cased.
struct Vector {
  const char* text;
  const char* sha1;
};
const Vector kVectors[] = {
    {"", "F7CFCF33B07A640DE88CCA1A41A681D98213A43C"},  // the salt alone
    {" ", "9439937E9E89D7DB60177BA7D34759E25F3F090E"},
    {"hello", "C2FD0819EB457040F454294DF1775894C6D6A396"},
    {"uid=42&token=abc&seq=7", "A3B38DC3B15F9355AB9C35446DBB7FF611B9493E"},
    {"e", "CFDF8B5B95AADC6A421B604E86B6C0CAB112CDB8"},
    {"\xC3\xA9", "17BD28CE3EC2FBF38286D9F338E6B97488FB29B5"},  // é as UTF-8
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "8DD456D926315066DD1D834356F8966C4DF8FC47"},
    {"\xF0\x9F\x98\x80", "2EBC14B3D5539BC7CFC7220329DF94C040A6912A"},  // above U+FFFF
};

TEST(RequestSignerTest, Sha1OfTextThenSalt) {
  SaltScope salt("test-salt");
  for (const Vector& v : kVectors) EXPECT_EQ(RequestSigner::Sha1Hex(v.text), v.sha1) << v.text;
  // Texts that differ only outside ASCII sign differently.
  EXPECT_NE(RequestSigner::Sha1Hex("caf\xC3\xA9"), RequestSigner::Sha1Hex("caf\xC3\xA8"));
}

TEST(RequestSignerTest, SignatureIsFortyUpperHexDigits) {
  SaltScope salt("test-salt");
  std::string sig = RequestSigner::Sha1Hex("anything at all");
  ASSERT_EQ(sig.size(), 40u);
  for (char c : sig) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << sig;
  EXPECT_EQ(sig, RequestSigner::Sha1Hex("anything at all"));
}

TEST(RequestSignerTest, DemoSaltSignsAsTheDemoServersExpect) {
  // The demo file is loaded into a separate settings object. Its salt has to be copied into the
  // process-wide instance, because that is where the signer looks it up.
  core::HostSettings demo;
  demo.LoadFile(std::filesystem::path(REELHOST_SOURCE_DIR) / "demo" / "settings.json");
  SaltScope salt(demo.Require(settings::kSigningSaltSetting));
  EXPECT_EQ(RequestSigner::Sha1Hex("hello"), "FF7CBCF2FFB38F34857ECD6855BCA4CF91DB0FA6");
}

TEST(RequestSignerTest, MissingSaltIsAClearError) {
  SaltScope salt(std::nullopt);
  try {
    RequestSigner::Sha1Hex("x");
    FAIL();
  } catch (const core::MissingSettingError& e) {
    EXPECT_EQ(e.key(), "signingSalt");
  }
}

TEST(RequestSignerTest, AppendTagUpperCasesTheClientTag) {
  ASSERT_EQ(core::BuildFlags::ClientTag(), "reelhost-ios");
  // The separator and the upper-cased tag are added even to an empty text. The text itself keeps
  // its case and bytes: player7 stays lower case.
  EXPECT_EQ(RequestSigner::AppendTag(""), "@REELHOST-IOS");
  EXPECT_EQ(RequestSigner::AppendTag("player7"), "player7@REELHOST-IOS");
  EXPECT_EQ(RequestSigner::AppendTag("caf\xC3\xA9"), "caf\xC3\xA9@REELHOST-IOS");
}

}  // namespace
}  // namespace content
