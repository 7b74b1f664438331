#pragma once
// The phone's keychain: generic-password items kept in one file under a folder of the caller's
// choice, outside the application's data, so that they survive the application being reset.
// Every change is written atomically before it is reported as done. Statuses are the system's
// numbers (0 success, negative errors).
//
//   sim::Keychain::Install(std::make_shared<sim::Keychain>(folder));
//   KeychainQuery q; q.service = q.account = "k"; q.valueData = "v";
//   sim::Keychain::Instance()->Add(q);
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

inline constexpr std::string_view kSecClassGenericPassword = "genp";
inline constexpr std::string_view kSecAttrAccessibleAfterFirstUnlock = "ck";

enum KeychainStatus : int {
  errSecSuccess = 0,
  errSecParam = -50,
  errSecIO = -36,
  errSecNotAvailable = -25291,
  errSecDuplicateItem = -25299,
  errSecItemNotFound = -25300,
};

// A query or, for Add, the new item's attributes.
struct KeychainQuery {
  std::string itemClass;
  std::optional<std::string> service;
  std::optional<std::string> account;
  std::optional<std::string> accessible;
  std::optional<std::string> valueData;  // the item's data (Add)
  bool returnData = false;               // CopyMatching hands back the data
  bool matchLimitOne = false;
};

// The keychain file exists but cannot be read as one; it is left untouched.
class KeychainStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One stored item.
struct KeychainItem {
  std::string itemClass, service, account, accessible, data;
  bool operator==(const KeychainItem&) const = default;
};

class Keychain {
 public:
  static constexpr std::string_view kFileName = "keychain.db";

  // Loads the items of folder/keychain.db (none when the file does not exist). The folder is
  // made when first written. Throws KeychainStoreError for an unreadable file.
  explicit Keychain(std::filesystem::path folder);

  // The process's keychain, or null before one is installed.
  static std::shared_ptr<Keychain> Instance();
  static void Install(std::shared_ptr<Keychain> keychain);

  int Add(const KeychainQuery& attributes);
  // Deletes every matching item.
  int Delete(const KeychainQuery& query);
  // Replaces the data of every matching item in one write (errSecItemNotFound when none
  // matches); a failed write leaves every item as it was.
  int Update(const KeychainQuery& query, std::string_view data);
  // The first matching item's data into `data` when the query asks for it.
  int CopyMatching(const KeychainQuery& query, std::string* data);

  const std::filesystem::path& file() const { return file_; }
  size_t size() const;

  // The file's text for these items, and the items of a text (none when it is not well formed).
  static std::string FormatItems(const std::vector<KeychainItem>& items);
  static std::optional<std::vector<KeychainItem>> ParseItems(std::string_view text);

 private:
  using Item = KeychainItem;
  static bool Matches(const Item& item, const KeychainQuery& q);
  void Load();
  // False when the file could not be written; the items are then left as they were.
  bool Store(const std::vector<Item>& items);

  std::filesystem::path folder_, file_;
  mutable std::mutex mutex_;
  std::vector<Item> items_;
};

}  // namespace sim
