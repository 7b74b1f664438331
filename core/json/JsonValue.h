#pragma once
// A JSON value: null, bool, 64-bit integer, double, text, list, or a map that keeps its keys in
// the order they were first inserted. Texts are UTF-8.
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace core {

class JsonValue;
using JsonList = std::vector<JsonValue>;

enum class JsonKind { Null, Bool, Int, Double, String, List, Map };
std::string_view JsonKindName(JsonKind kind);

// A value was read as a kind it does not hold.
class JsonTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// JsonMap::At of a key the map does not hold.
class JsonKeyError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// A number the value type cannot hold (an unsigned integer above the 64-bit signed range).
class JsonRangeError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// Text keys in insertion order. Setting a key again keeps its first position and takes the new
// value. Lookups are linear for small maps and hashed once a map grows.
class JsonMap {
 public:
  using Entry = std::pair<std::string, JsonValue>;
  using const_iterator = std::vector<Entry>::const_iterator;

  JsonMap() noexcept;
  JsonMap(std::initializer_list<Entry> entries);
  JsonMap(const JsonMap& other);
  JsonMap(JsonMap&& other) noexcept;
  JsonMap& operator=(const JsonMap& other);
  JsonMap& operator=(JsonMap&& other) noexcept;
  ~JsonMap();

  std::size_t size() const noexcept;
  bool empty() const noexcept;
  const_iterator begin() const noexcept;
  const_iterator end() const noexcept;

  // Null when the key is missing.
  const JsonValue* Find(std::string_view key) const;
  JsonValue* Find(std::string_view key);
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // Throws JsonKeyError when the key is missing.
  const JsonValue& At(std::string_view key) const;

  // Inserts at the end, or replaces the value of an existing key in place.
  JsonValue& Set(std::string key, JsonValue value);
  // The value under key, inserting null at the end when missing.
  JsonValue& operator[](std::string_view key);
  // False when the key was not there.
  bool Erase(std::string_view key);
  void Reserve(std::size_t n);
  // A map of the entries in order, moved out of the range: the same map as Set of each in turn
  // (a repeated key keeps its first position and its last value), built in one step.
  static JsonMap FromEntries(Entry* first, Entry* last);

  // Equal when they hold the same keys with equal values in the same order.
  friend bool operator==(const JsonMap& a, const JsonMap& b);

 private:
  struct Index;
  std::size_t Lookup(std::string_view key) const;  // entry position, or npos
  void Reindex();
  void IndexEntry(std::size_t position);

  std::vector<Entry> entries_;
  std::unique_ptr<Index> index_;  // only for maps above a few entries
};

namespace detail {
template <class T>
concept JsonInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                      !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> &&
                      !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;
// Any other type with a text form found by argument-dependent lookup, such as an enumeration
// with `std::string_view to_string(MyEnum)` beside it, is held as that text.
template <class T>
concept JsonTextForm = !std::is_arithmetic_v<T> && !std::is_pointer_v<T> && requires(const T& v) {
  { to_string(v) } -> std::convertible_to<std::string_view>;
};
}  // namespace detail

class JsonValue {
 public:
  JsonValue() noexcept = default;
  JsonValue(std::nullptr_t) noexcept {}
  JsonValue(bool b) noexcept : v_(b) {}
  template <detail::JsonInteger T>
  JsonValue(T n) : v_(ToInt64(n)) {}
  // A single character is a one-character text.
  JsonValue(char c) : v_(std::string(1, c)) {}
  // A float keeps the value of its shortest text (0.1f is held as 0.1, not 0.100000001490116).
  JsonValue(float f);
  JsonValue(double d) noexcept : v_(d) {}
  JsonValue(const char* s) : v_(std::string(s)) {}
  JsonValue(char* s) : v_(std::string(s)) {}
  JsonValue(std::string s) noexcept : v_(std::move(s)) {}
  JsonValue(std::string_view s) : v_(std::string(s)) {}
  JsonValue(JsonList list) noexcept : v_(std::move(list)) {}
  JsonValue(JsonMap map) noexcept : v_(std::move(map)) {}
  template <detail::JsonTextForm T>
  JsonValue(const T& v) : v_(std::string(std::string_view(to_string(v)))) {}
  // Other pointers would silently become booleans.
  template <class T>
  JsonValue(T*) = delete;

  JsonKind kind() const noexcept { return static_cast<JsonKind>(v_.index()); }
  bool IsNull() const noexcept { return kind() == JsonKind::Null; }
  bool IsBool() const noexcept { return kind() == JsonKind::Bool; }
  bool IsInt() const noexcept { return kind() == JsonKind::Int; }
  bool IsDouble() const noexcept { return kind() == JsonKind::Double; }
  bool IsNumber() const noexcept { return IsInt() || IsDouble(); }
  bool IsString() const noexcept { return kind() == JsonKind::String; }
  bool IsList() const noexcept { return kind() == JsonKind::List; }
  bool IsMap() const noexcept { return kind() == JsonKind::Map; }

  // Each throws JsonTypeError when the value is of another kind; AsDouble also takes integers.
  bool AsBool() const { return Get<bool>(JsonKind::Bool); }
  std::int64_t AsInt() const { return Get<std::int64_t>(JsonKind::Int); }
  double AsDouble() const;
  const std::string& AsString() const { return Get<std::string>(JsonKind::String); }
  std::string& AsString() { return Get<std::string>(JsonKind::String); }
  const JsonList& AsList() const { return Get<JsonList>(JsonKind::List); }
  JsonList& AsList() { return Get<JsonList>(JsonKind::List); }
  const JsonMap& AsMap() const { return Get<JsonMap>(JsonKind::Map); }
  JsonMap& AsMap() { return Get<JsonMap>(JsonKind::Map); }

  // A member of a map; null when this is not a map or has no such key.
  const JsonValue* Find(std::string_view key) const;

  friend bool operator==(const JsonValue& a, const JsonValue& b) { return a.v_ == b.v_; }

 private:
  template <class T>
  static std::int64_t ToInt64(T n) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
      if (n > static_cast<T>(INT64_MAX)) ThrowUnsignedRange(static_cast<std::uint64_t>(n));
    }
    return static_cast<std::int64_t>(n);
  }
  [[noreturn]] static void ThrowUnsignedRange(std::uint64_t n);
  [[noreturn]] void ThrowKind(JsonKind wanted) const;

  template <class T>
  const T& Get(JsonKind wanted) const {
    if (const T* p = std::get_if<T>(&v_)) return *p;
    ThrowKind(wanted);
  }
  template <class T>
  T& Get(JsonKind wanted) {
    if (T* p = std::get_if<T>(&v_)) return *p;
    ThrowKind(wanted);
  }

  // Alternative order matches JsonKind.
  std::variant<std::monostate, bool, std::int64_t, double, std::string, JsonList, JsonMap> v_;
};

// JsonMap's members that need a complete JsonValue.
inline std::size_t JsonMap::size() const noexcept { return entries_.size(); }
inline bool JsonMap::empty() const noexcept { return entries_.empty(); }
inline JsonMap::const_iterator JsonMap::begin() const noexcept { return entries_.begin(); }
inline JsonMap::const_iterator JsonMap::end() const noexcept { return entries_.end(); }
inline void JsonMap::Reserve(std::size_t n) { entries_.reserve(n); }

// Writes the value as JSON text (for logs and test output).
std::ostream& operator<<(std::ostream& os, const JsonValue& value);

}  // namespace core
