#include "core/native/PbFieldCache.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/native/ProtoImporter.h"

namespace core {

namespace {

struct Entry {
  const google::protobuf::Descriptor* type = nullptr;
  const char* name = nullptr;
  uint64_t generation = 0;
  const google::protobuf::FieldDescriptor* field = nullptr;
  std::size_t size = 0;  // of the field's name
};

constexpr std::size_t kEntries = 4096;  // a power of two
std::array<Entry, kEntries> g_entries;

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
  if (e.type == type && e.name == name && e.generation == generation) {
    // The address may now hold another string: the name decides.
    const std::string& fieldName = e.field->name();
    if (fieldName.size() == size && std::memcmp(fieldName.data(), name, size) == 0) return e.field;
  }
  const google::protobuf::FieldDescriptor* field = type->FindFieldByName(std::string(name, size));
  if (field != nullptr) e = Entry{type, name, generation, field, size};
  return field;
}

const google::protobuf::FieldDescriptor* PbFindFieldOfKey(const google::protobuf::Descriptor* type, const char* key,
                                                          std::size_t length, uint64_t generation) {
  const Entry& e = g_entries[Slot(type, key)];
  // A hit of the whole key holds no zero byte before its end, so the cut name is the key.
  if (e.type == type && e.name == key && e.generation == generation && e.size == length &&
      std::memcmp(e.field->name().data(), key, length) == 0)
    return e.field;
  return PbFindField(type, key, std::strlen(key), generation);
}

}  // namespace core
