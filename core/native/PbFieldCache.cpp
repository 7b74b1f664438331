#include "core/native/PbFieldCache.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/native/ProtoImporter.h"

namespace core {

namespace {

// One cache line: a hit reads nothing else (the name's first bytes are kept in the entry).
struct alignas(64) Entry {
  const google::protobuf::Descriptor* type = nullptr;
  const char* name = nullptr;
  uint64_t generation = 0;
  const google::protobuf::FieldDescriptor* field = nullptr;
  uint32_t size = 0;  // of the field's name
  char head[28] = {};  // the name's first bytes
};
static_assert(sizeof(Entry) == 64);

constexpr std::size_t kEntries = 4096;  // a power of two
std::array<Entry, kEntries> g_entries;

// Field names are short: compared in place rather than through a call to memcmp.
bool SameBytes(const char* a, const char* b, std::size_t n) {
  for (; n >= 8; n -= 8, a += 8, b += 8) {
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return false;
  }
  for (; n > 0; --n)
    if (*a++ != *b++) return false;
  return true;
}

// Whether `name` (`size` bytes) is the entry's field name.
bool IsEntryName(const Entry& e, const char* name, std::size_t size) {
  constexpr std::size_t kHead = sizeof(Entry::head);
  if (e.size != size) return false;
  if (size <= kHead) return SameBytes(e.head, name, size);
  return SameBytes(e.head, name, kHead) && SameBytes(e.field->name().data() + kHead, name + kHead, size - kHead);
}

Entry MakeEntry(const google::protobuf::Descriptor* type, const char* name, uint64_t generation,
                const google::protobuf::FieldDescriptor* field) {
  Entry e;
  e.type = type;
  e.name = name;
  e.generation = generation;
  e.field = field;
  const std::string& fieldName = field->name();
  e.size = static_cast<uint32_t>(fieldName.size());
  std::memcpy(e.head, fieldName.data(), std::min(fieldName.size(), sizeof e.head));
  return e;
}

std::size_t Slot(const void* type, const char* name) {
  const auto a = reinterpret_cast<std::uintptr_t>(type), b = reinterpret_cast<std::uintptr_t>(name);
  return ((a >> 4) * 31 ^ (b >> 3) * 0x9E3779B1u) & (kEntries - 1);
}

}  // namespace

const google::protobuf::FieldDescriptor* PbFindField(const google::protobuf::Descriptor* type, const char* name,
                                                     std::size_t size) {
  return PbFindField(type, name, size, ProtoImporter::Instance().Generation());
}

const google::protobuf::FieldDescriptor* PbFindField(const google::protobuf::Descriptor* type, const char* name,
                                                     std::size_t size, uint64_t generation) {
  Entry& e = g_entries[Slot(type, name)];
  // The address may now hold another string: the name decides.
  if (e.type == type && e.name == name && e.generation == generation && IsEntryName(e, name, size)) return e.field;
  const google::protobuf::FieldDescriptor* field = type->FindFieldByName(std::string(name, size));
  if (field != nullptr) e = MakeEntry(type, name, generation, field);
  return field;
}

const google::protobuf::FieldDescriptor* PbFindFieldOfKey(const google::protobuf::Descriptor* type, const char* key,
                                                          std::size_t length, uint64_t generation) {
  const Entry& e = g_entries[Slot(type, key)];
  // A hit of the whole key holds no zero byte before its end, so the cut name is the key.
  if (e.type == type && e.name == key && e.generation == generation && IsEntryName(e, key, length)) return e.field;
  return PbFindField(type, key, std::strlen(key), generation);
}

}  // namespace core
