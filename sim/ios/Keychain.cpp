#include "sim/ios/Keychain.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "sim/ios/PhoneFiles.h"

namespace sim {

namespace {
constexpr std::string_view kHeader = "reelhost-keychain 1\n";
constexpr int kFieldsPerItem = 5;

std::mutex& InstalledMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<Keychain>& Installed() {
  static std::shared_ptr<Keychain> keychain;
  return keychain;
}

void PutField(std::string& out, std::string_view field) {
  out += std::to_string(field.size());
  out += '\n';
  out += field;
  out += '\n';
}

// One length-prefixed field from `in` at `pos`; false when the text is not well formed.
bool GetField(std::string_view in, size_t& pos, std::string& field) {
  size_t nl = in.find('\n', pos);
  if (nl == std::string_view::npos || nl == pos) return false;
  size_t n = 0;
  auto [end, ec] = std::from_chars(in.data() + pos, in.data() + nl, n);
  if (ec != std::errc() || end != in.data() + nl) return false;
  pos = nl + 1;
  if (n > in.size() - pos || in.size() - pos - n < 1 || in[pos + n] != '\n') return false;
  field.assign(in.substr(pos, n));
  pos += n + 1;
  return true;
}

}  // namespace

Keychain::Keychain(std::filesystem::path folder) : folder_(std::move(folder)), file_(folder_ / kFileName) { Load(); }

std::shared_ptr<Keychain> Keychain::Instance() {
  std::lock_guard lock(InstalledMutex());
  return Installed();
}

void Keychain::Install(std::shared_ptr<Keychain> keychain) {
  std::lock_guard lock(InstalledMutex());
  Installed() = std::move(keychain);
}

void Keychain::Load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (!in) throw KeychainStoreError("cannot read the keychain " + file_.string());
  auto items = ParseItems(buffer.str());
  if (!items) throw KeychainStoreError("damaged keychain file: " + file_.string());
  items_ = std::move(*items);
}

std::optional<std::vector<KeychainItem>> Keychain::ParseItems(std::string_view text) {
  if (text.substr(0, kHeader.size()) != kHeader) return std::nullopt;
  std::vector<KeychainItem> items;
  size_t pos = kHeader.size();
  while (pos < text.size()) {
    KeychainItem item;
    std::string* fields[kFieldsPerItem] = {&item.itemClass, &item.service, &item.account, &item.accessible, &item.data};
    for (std::string* f : fields) {
      if (!GetField(text, pos, *f)) return std::nullopt;
    }
    items.push_back(std::move(item));
  }
  return items;
}

std::string Keychain::FormatItems(const std::vector<KeychainItem>& items) {
  std::string out(kHeader);
  for (const KeychainItem& i : items) {
    for (std::string_view f : {std::string_view(i.itemClass), std::string_view(i.service), std::string_view(i.account),
                               std::string_view(i.accessible), std::string_view(i.data)}) {
      PutField(out, f);
    }
  }
  return out;
}

bool Keychain::Store(const std::vector<Item>& items) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  return WriteFileAtomically(file_, FormatItems(items));
}

bool Keychain::Matches(const Item& item, const KeychainQuery& q) {
  return item.itemClass == q.itemClass && (!q.service || item.service == *q.service) &&
         (!q.account || item.account == *q.account);
}

int Keychain::Add(const KeychainQuery& a) {
  if (a.itemClass != kSecClassGenericPassword || !a.valueData) return errSecParam;
  std::lock_guard lock(mutex_);
  Item item{a.itemClass, a.service.value_or(""), a.account.value_or(""), a.accessible.value_or(""), *a.valueData};
  KeychainQuery same;
  same.itemClass = item.itemClass;
  same.service = item.service;
  same.account = item.account;
  for (const Item& i : items_) {
    if (Matches(i, same)) return errSecDuplicateItem;
  }
  std::vector<Item> next = items_;
  next.push_back(std::move(item));
  if (!Store(next)) return errSecIO;
  items_ = std::move(next);
  return errSecSuccess;
}

int Keychain::Update(const KeychainQuery& q, std::string_view data) {
  if (q.itemClass != kSecClassGenericPassword) return errSecParam;
  std::lock_guard lock(mutex_);
  std::vector<Item> next = items_;
  bool found = false;
  for (Item& i : next) {
    if (!Matches(i, q)) continue;
    i.data = std::string(data);
    found = true;
  }
  if (!found) return errSecItemNotFound;
  if (!Store(next)) return errSecIO;
  items_ = std::move(next);
  return errSecSuccess;
}

int Keychain::Delete(const KeychainQuery& q) {
  if (q.itemClass != kSecClassGenericPassword) return errSecParam;
  std::lock_guard lock(mutex_);
  std::vector<Item> next;
  for (const Item& i : items_) {
    if (!Matches(i, q)) next.push_back(i);
  }
  if (next.size() == items_.size()) return errSecItemNotFound;
  if (!Store(next)) return errSecIO;
  items_ = std::move(next);
  return errSecSuccess;
}

int Keychain::CopyMatching(const KeychainQuery& q, std::string* data) {
  if (q.itemClass != kSecClassGenericPassword) return errSecParam;
  std::lock_guard lock(mutex_);
  for (const Item& i : items_) {
    if (!Matches(i, q)) continue;
    if (q.returnData && data) *data = i.data;
    return errSecSuccess;
  }
  return errSecItemNotFound;
}

size_t Keychain::size() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace sim
