#include "sim/ios/Keychain.h"

#include <gtest/gtest.h>

#include <fstream>

#include "sim/ios/KeyedArchiver.h"
#include "tests/support/TempDir.h"

using namespace sim;
using reelhost::test::TempDir;

namespace {

KeychainQuery Item(const std::string& key, std::optional<std::string> data = std::nullopt) {
  KeychainQuery q;
  q.itemClass = kSecClassGenericPassword;
  q.service = key;
  q.account = key;
  q.accessible = kSecAttrAccessibleAfterFirstUnlock;
  q.valueData = std::move(data);
  q.returnData = true;
  return q;
}

std::optional<std::string> Read(Keychain& k, const std::string& key) {
  std::string data;
  if (k.CopyMatching(Item(key), &data) != errSecSuccess) return std::nullopt;
  return data;
}

TEST(Keychain, AddFindDeleteWithTheSystemStatuses) {
  TempDir dir;
  Keychain k(dir.path / "kc");
  EXPECT_EQ(Read(k, "a"), std::nullopt);
  EXPECT_EQ(k.Add(Item("a", "one")), errSecSuccess);
  EXPECT_EQ(k.Add(Item("a", "two")), errSecDuplicateItem);
  EXPECT_EQ(k.Add(Item("b", std::string("\0\n2", 3))), errSecSuccess);
  EXPECT_EQ(Read(k, "a"), "one");
  EXPECT_EQ(Read(k, "b"), std::string("\0\n2", 3));
  EXPECT_EQ(k.Delete(Item("a")), errSecSuccess);
  EXPECT_EQ(k.Delete(Item("a")), errSecItemNotFound);
  EXPECT_EQ(Read(k, "a"), std::nullopt);
  EXPECT_EQ(k.size(), 1u);
}

TEST(Keychain, BadQueriesAreParameterErrors) {
  TempDir dir;
  Keychain k(dir.path);
  KeychainQuery noData = Item("a");
  EXPECT_EQ(k.Add(noData), errSecParam);
  KeychainQuery otherClass = Item("a", "v");
  otherClass.itemClass = "inet";
  EXPECT_EQ(k.Add(otherClass), errSecParam);
  EXPECT_EQ(k.Delete(otherClass), errSecParam);
  std::string data;
  EXPECT_EQ(k.CopyMatching(otherClass, &data), errSecParam);
}

TEST(Keychain, ItemsSurviveARestartAndTheFileIsReplacedWhole) {
  TempDir dir;
  {
    Keychain k(dir.path);
    ASSERT_EQ(k.Add(Item("device", "id-1")), errSecSuccess);
    ASSERT_EQ(k.Add(Item("gone", "x")), errSecSuccess);
    ASSERT_EQ(k.Delete(Item("gone")), errSecSuccess);
  }
  Keychain again(dir.path);
  EXPECT_EQ(Read(again, "device"), "id-1");
  EXPECT_EQ(Read(again, "gone"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "keychain.db.tmp"));
}

TEST(Keychain, ADamagedFileIsAnErrorAndIsLeftAsItWas) {
  for (std::string text : {"not a keychain", "reelhost-keychain 1\n4\ngenp\n99\nshort\n",
                           "reelhost-keychain 1\n4\ngenp\n"}) {
    TempDir dir;
    { std::ofstream(dir.path / "keychain.db", std::ios::binary) << text; }
    EXPECT_THROW(Keychain k(dir.path), KeychainStoreError) << text;
    std::ifstream in(dir.path / "keychain.db", std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(back, text);
  }
}

TEST(Keychain, AFailedWriteChangesNothing) {
  TempDir dir;
  std::filesystem::path folder = dir.path / "kc";
  Keychain k(folder);
  ASSERT_EQ(k.Add(Item("a", "1")), errSecSuccess);
  // A folder where the temporary file must go makes every write fail.
  std::filesystem::create_directory(folder / "keychain.db.tmp");
  { std::ofstream(folder / "keychain.db.tmp" / "x") << "x"; }
  EXPECT_EQ(k.Add(Item("b", "2")), errSecIO);
  EXPECT_EQ(k.Delete(Item("a")), errSecIO);
  EXPECT_EQ(k.Update(Item("a"), "9"), errSecIO);
  EXPECT_EQ(Read(k, "a"), "1");
  EXPECT_EQ(Read(k, "b"), std::nullopt);
}

TEST(Keychain, UpdateReplacesTheDataInPlace) {
  TempDir dir;
  Keychain k(dir.path / "kc");
  ASSERT_EQ(k.Add(Item("a", "1")), errSecSuccess);
  ASSERT_EQ(k.Add(Item("b", "2")), errSecSuccess);
  EXPECT_EQ(k.Update(Item("a"), "3"), errSecSuccess);
  EXPECT_EQ(k.Update(Item("c"), "4"), errSecItemNotFound);
  EXPECT_EQ(Read(k, "a"), "3");
  EXPECT_EQ(Read(k, "b"), "2");
  Keychain reread(dir.path / "kc");
  EXPECT_EQ(Read(reread, "a"), "3");
  EXPECT_EQ(reread.size(), 2u);
}

TEST(Keychain, InstalledKeychainIsCurrent) {
  TempDir dir;
  auto k = std::make_shared<Keychain>(dir.path);
  Keychain::Install(k);
  EXPECT_EQ(Keychain::Instance(), k);
  Keychain::Install(nullptr);
  EXPECT_EQ(Keychain::Instance(), nullptr);
}

TEST(KeyedArchiver, RoundTripsTextsAndRejectsOtherData) {
  for (std::string text : {std::string(), std::string("id"), std::string("a\0b", 3), std::string(1000, 'x')}) {
    EXPECT_EQ(KeyedArchiver::UnarchivedText(KeyedArchiver::ArchivedText(text)), text);
  }
  std::string archive = KeyedArchiver::ArchivedText("abc");
  EXPECT_EQ(KeyedArchiver::UnarchivedText("abc"), std::nullopt);
  EXPECT_EQ(KeyedArchiver::UnarchivedText(""), std::nullopt);
  EXPECT_EQ(KeyedArchiver::UnarchivedText(archive.substr(0, archive.size() - 1)), std::nullopt);
  EXPECT_EQ(KeyedArchiver::UnarchivedText(archive + "d"), std::nullopt);
}

}  // namespace
