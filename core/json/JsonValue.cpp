#include "core/json/JsonValue.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <functional>

namespace core {

std::string_view JsonKindName(JsonKind kind) {
  switch (kind) {
    case JsonKind::Null: return "null";
    case JsonKind::Bool: return "boolean";
    case JsonKind::Int: return "integer";
    case JsonKind::Double: return "double";
    case JsonKind::String: return "string";
    case JsonKind::List: return "list";
    case JsonKind::Map: return "map";
  }
  return "unknown";
}

// ---- JsonMap ----------------------------------------------------------------------------------

namespace {
// Maps up to this size are searched linearly: cheaper than hashing for the usual small objects.
constexpr std::size_t kLinearLimit = 8;
constexpr std::size_t npos = static_cast<std::size_t>(-1);

std::size_t HashKey(std::string_view key) { return std::hash<std::string_view>{}(key); }
}  // namespace

// Open addressing over entry positions (position + 1; 0 marks a free slot).
struct JsonMap::Index {
  std::vector<std::uint32_t> slots;
  std::size_t mask = 0;
};

JsonMap::JsonMap() noexcept = default;
JsonMap::~JsonMap() = default;
JsonMap::JsonMap(JsonMap&& other) noexcept = default;
JsonMap& JsonMap::operator=(JsonMap&& other) noexcept = default;

JsonMap::JsonMap(std::initializer_list<Entry> entries) {
  entries_.reserve(entries.size());
  for (const Entry& e : entries) Set(e.first, e.second);
}

JsonMap::JsonMap(const JsonMap& other) : entries_(other.entries_) {
  if (other.index_) Reindex();
}

JsonMap& JsonMap::operator=(const JsonMap& other) {
  if (this != &other) {
    entries_ = other.entries_;
    index_.reset();
    if (entries_.size() > kLinearLimit) Reindex();
  }
  return *this;
}

std::size_t JsonMap::Lookup(std::string_view key) const {
  if (!index_) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].first == key) return i;
    return npos;
  }
  const auto& slots = index_->slots;
  for (std::size_t s = HashKey(key) & index_->mask;; s = (s + 1) & index_->mask) {
    std::uint32_t slot = slots[s];
    if (slot == 0) return npos;
    if (entries_[slot - 1].first == key) return slot - 1;
  }
}

void JsonMap::IndexEntry(std::size_t position) {
  auto& slots = index_->slots;
  std::size_t s = HashKey(entries_[position].first) & index_->mask;
  while (slots[s] != 0) s = (s + 1) & index_->mask;
  slots[s] = static_cast<std::uint32_t>(position + 1);
}

void JsonMap::Reindex() {
  if (!index_) index_ = std::make_unique<Index>();
  // At most half full, so probes stay short.
  std::size_t capacity = std::bit_ceil(std::max<std::size_t>(entries_.size() * 2, 32));
  index_->slots.assign(capacity, 0);
  index_->mask = capacity - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) IndexEntry(i);
}

const JsonValue* JsonMap::Find(std::string_view key) const {
  std::size_t i = Lookup(key);
  return i == npos ? nullptr : &entries_[i].second;
}

JsonValue* JsonMap::Find(std::string_view key) {
  std::size_t i = Lookup(key);
  return i == npos ? nullptr : &entries_[i].second;
}

const JsonValue& JsonMap::At(std::string_view key) const {
  if (const JsonValue* v = Find(key)) return *v;
  throw JsonKeyError("JSON map has no key \"" + std::string(key) + "\"");
}

JsonValue& JsonMap::Set(std::string key, JsonValue value) {
  if (JsonValue* existing = Find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  entries_.emplace_back(std::move(key), std::move(value));
  if (index_) {
    if (entries_.size() * 2 > index_->slots.size())
      Reindex();
    else
      IndexEntry(entries_.size() - 1);
  } else if (entries_.size() > kLinearLimit) {
    Reindex();
  }
  return entries_.back().second;
}

JsonMap JsonMap::FromEntries(Entry* first, Entry* last) {
  JsonMap map;
  const std::size_t n = static_cast<std::size_t>(last - first);
  bool unique = true;
  if (n <= kLinearLimit) {
    for (std::size_t i = 1; i < n && unique; ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (first[i].first == first[j].first) {
          unique = false;
          break;
        }
  }
  if (unique) {
    map.entries_.reserve(n);
    for (Entry* e = first; e != last; ++e) map.entries_.emplace_back(std::move(*e));
    if (n <= kLinearLimit) return map;
    // Larger maps: the index finds repeats as it is built.
    map.Reindex();
    bool repeated = false;
    for (std::size_t i = 0; i < n && !repeated; ++i) repeated = map.Lookup(map.entries_[i].first) != i;
    if (!repeated) return map;
    std::vector<Entry> entries = std::move(map.entries_);
    map = JsonMap();
    map.Reserve(n);
    for (Entry& e : entries) map.Set(std::move(e.first), std::move(e.second));
    return map;
  }
  map.Reserve(n);
  for (Entry* e = first; e != last; ++e) map.Set(std::move(e->first), std::move(e->second));
  return map;
}

JsonValue& JsonMap::operator[](std::string_view key) {
  if (JsonValue* existing = Find(key)) return *existing;
  return Set(std::string(key), JsonValue());
}

bool JsonMap::Erase(std::string_view key) {
  std::size_t i = Lookup(key);
  if (i == npos) return false;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
  if (index_) {
    if (entries_.size() > kLinearLimit)
      Reindex();
    else
      index_.reset();
  }
  return true;
}

bool operator==(const JsonMap& a, const JsonMap& b) { return a.entries_ == b.entries_; }

// ---- JsonValue --------------------------------------------------------------------------------

JsonValue::JsonValue(float f) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  double d = f;
  std::from_chars(buf, r.ptr, d);  // nan and inf texts parse back too
  v_ = d;
}

double JsonValue::AsDouble() const {
  if (const auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
  return Get<double>(JsonKind::Double);
}

const JsonValue* JsonValue::Find(std::string_view key) const {
  const auto* map = std::get_if<JsonMap>(&v_);
  return map ? map->Find(key) : nullptr;
}

void JsonValue::ThrowUnsignedRange(std::uint64_t n) {
  throw JsonRangeError("JSON integer " + std::to_string(n) + " is above the 64-bit signed range");
}

namespace {
std::string WithArticle(JsonKind kind) {
  if (kind == JsonKind::Null) return "null";
  return (kind == JsonKind::Int ? "an " : "a ") + std::string(JsonKindName(kind));
}
}  // namespace

void JsonValue::ThrowKind(JsonKind wanted) const {
  throw JsonTypeError("JSON value is " + WithArticle(kind()) + ", not " + WithArticle(wanted));
}

}  // namespace core
