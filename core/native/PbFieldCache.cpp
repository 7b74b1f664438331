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
  if (field != nullptr) e = Entry{type, name, generation, field};
  return field;
}

}  // namespace core
