#include "core/native/PbModule.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "core/native/PbConvert.h"
#include "core/native/PbFieldCache.h"
#include "core/native/PbHandles.h"
#include "core/native/ProtoImporter.h"
#include "core/settings/CoreSettings.h"

namespace core {
namespace {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;
using pbconvert::ToFloat;
using pbconvert::ToInt32;
using pbconvert::ToInt64;
using pbconvert::ToUInt32;
using pbconvert::ToUInt64;

// A C++ exception (in practice std::bad_alloc from protobuf) becomes a Lua error. Lua's own
// errors are foreign exceptions to C++ and pass through untouched.
template <lua_CFunction F>
int Guarded(lua_State* L) {
  char what[256];
  try {
    return F(L);
  } catch (const std::exception& e) {
    std::snprintf(what, sizeof what, "%s", e.what());
  }
  return luaL_error(L, "%s", what);
}

// Switching a oneof away from a message member frees that sub-message.
void NoteOneofSwitch(PbTree& tree, const gp::Message& message, const FD* field) {
  const gp::OneofDescriptor* oneof = field->real_containing_oneof();
  if (oneof == nullptr) return;
  const gp::Reflection* reflection = message.GetReflection();
  const FD* current = reflection->GetOneofFieldDescriptor(message, oneof);
  if (current != nullptr && current != field && current->cpp_type() == FD::CPPTYPE_MESSAGE) {
    tree.Freed(&reflection->GetMessage(message, current));
  }
}

// Index arguments are 1-based; anything Lua can turn into a number is accepted and truncated.
int64_t CheckIndex(lua_State* L, int arg) { return ToInt64(luaL_checknumber(L, arg)); }

// ---- "pb_meta" ----------------------------------------------------------------------------

int MessageIndex(lua_State* L) {
  PbMessageHandle* handle = CheckMessageHandle(L, 1);
  gp::Message* message = handle->Get();
  luaL_argcheck(L, message != nullptr, 1, "pb_get,  pb msg is nil");
  size_t keyLength = 0;
  const char* key = luaL_checklstring(L, 2, &keyLength);  // the name is the text up to a zero byte
  const FD* field = PbFindFieldOfKey(handle->type, key, keyLength, handle->Tree()->Generation());
  luaL_argcheck(L, field != nullptr, 2, "pb_get, field_name error");
  if (field->is_repeated()) {
    PushRepeated(L, 1, *handle, field);
    return 1;
  }
  const gp::Reflection* r = handle->reflection;
  switch (field->type()) {
    case FD::TYPE_DOUBLE:
      lua_pushnumber(L, r->GetDouble(*message, field));
      break;
    case FD::TYPE_FLOAT:
      lua_pushnumber(L, r->GetFloat(*message, field));
      break;
    case FD::TYPE_INT64:
      lua_pushnumber(L, static_cast<double>(r->GetInt64(*message, field)));
      break;
    case FD::TYPE_UINT64:
      lua_pushnumber(L, static_cast<double>(r->GetUInt64(*message, field)));
      break;
    case FD::TYPE_INT32:
      lua_pushinteger(L, r->GetInt32(*message, field));
      break;
    case FD::TYPE_UINT32:
      lua_pushinteger(L, r->GetUInt32(*message, field));
      break;
    case FD::TYPE_BOOL:
      lua_pushboolean(L, r->GetBool(*message, field));
      break;
    case FD::TYPE_STRING:
    case FD::TYPE_BYTES: {
      std::string scratch;
      const std::string& value = r->GetStringReference(*message, field, &scratch);
      lua_pushlstring(L, value.data(), value.size());
      break;
    }
    case FD::TYPE_ENUM:
      lua_pushinteger(L, r->GetEnumValue(*message, field));
      break;
    case FD::TYPE_MESSAGE: {
      // Reading makes the sub-message present, as protobuf's mutable access does.
      NoteOneofSwitch(*handle->Tree(), *message, field);
      PushView(L, 1, *handle, r->MutableMessage(message, field));
      break;
    }
    default:
      // Fixed-width, zig-zag and group fields are not converted: the key itself comes back.
      lua_pushvalue(L, 2);
      break;
  }
  return 1;
}

int MessageNewIndex(lua_State* L) {
  PbMessageHandle* handle = CheckMessageHandle(L, 1);
  gp::Message* message = handle->Get();
  luaL_argcheck(L, message != nullptr, 1, "pb_set, pb msg is nil");
  size_t keyLength = 0;
  const char* key = luaL_checklstring(L, 2, &keyLength);  // the name is the text up to a zero byte
  const FD* field = PbFindFieldOfKey(handle->type, key, keyLength, handle->Tree()->Generation());
  luaL_argcheck(L, field != nullptr, 2, "LuaPB::set field_name error");
  luaL_argcheck(L, !field->is_repeated(), 2, "LuaPB::set field_name is repeated");
  const gp::Reflection* r = handle->reflection;
  // Each value is converted (which may raise) before the oneof bookkeeping and the store.
  auto store = [&](auto set) {
    NoteOneofSwitch(*handle->Tree(), *message, field);
    set();
  };
  switch (field->type()) {
    case FD::TYPE_DOUBLE: {
      const double v = luaL_checknumber(L, 3);
      store([&] { r->SetDouble(message, field, v); });
      break;
    }
    case FD::TYPE_FLOAT: {
      const float v = ToFloat(luaL_checknumber(L, 3));
      store([&] { r->SetFloat(message, field, v); });
      break;
    }
    case FD::TYPE_INT64: {
      const int64_t v = ToInt64(luaL_checknumber(L, 3));
      store([&] { r->SetInt64(message, field, v); });
      break;
    }
    case FD::TYPE_UINT64: {
      const uint64_t v = ToUInt64(luaL_checknumber(L, 3));
      store([&] { r->SetUInt64(message, field, v); });
      break;
    }
    case FD::TYPE_INT32: {
      const int32_t v = ToInt32(luaL_checknumber(L, 3));
      store([&] { r->SetInt32(message, field, v); });
      break;
    }
    case FD::TYPE_UINT32: {
      const uint32_t v = ToUInt32(luaL_checknumber(L, 3));
      store([&] { r->SetUInt32(message, field, v); });
      break;
    }
    case FD::TYPE_BOOL: {
      const bool v = lua_toboolean(L, 3) != 0;
      store([&] { r->SetBool(message, field, v); });
      break;
    }
    case FD::TYPE_STRING: {
      const char* v = luaL_checkstring(L, 3);  // text up to the first zero byte
      store([&] { r->SetString(message, field, std::string(v)); });
      break;
    }
    case FD::TYPE_BYTES: {
      size_t size = 0;
      const char* v = luaL_checklstring(L, 3, &size);
      store([&] { r->SetString(message, field, std::string(v, size)); });
      break;
    }
    case FD::TYPE_ENUM: {
      const int32_t v = ToInt32(luaL_checknumber(L, 3));
      store([&] { r->SetEnumValue(message, field, v); });
      break;
    }
    default:
      return luaL_argerror(L, 2, "pb_set field_name type error");
  }
  return 0;
}

int MessageGc(lua_State* L) {
  if (auto* handle = TestMessageHandle(L, 1)) {
    handle->Release();
  }
  return 0;
}

// ---- "pb_repeated_meta" -------------------------------------------------------------------

int RepeatedLen(lua_State* L) {
  PbRepeatedHandle* rf = CheckRepeatedHandle(L, 1);
  luaL_argcheck(L, rf->Get() != nullptr, 1, "pb_repeated_len, pb msg is nil");
  luaL_argcheck(L, rf->field != nullptr, 1, "pb_repeated_len field not exist");
  lua_pushinteger(L, rf->reflection->FieldSize(*rf->message, rf->field));
  return 1;
}

int RepeatedGet(lua_State* L) {
  PbRepeatedHandle* rf = CheckRepeatedHandle(L, 1);
  luaL_argcheck(L, rf->Get() != nullptr, 1, "pb_repeated_get, pb msg is nil");
  luaL_argcheck(L, rf->field != nullptr, 1, "pb_repeated_get field not exist");
  gp::Message* message = rf->message;
  const FD* field = rf->field;
  const gp::Reflection* r = rf->reflection;
  const int64_t i = CheckIndex(L, 2);
  luaL_argcheck(L, i >= 1, 2, "pb_repeated_get index expected >= 1");
  switch (field->type()) {
    case FD::TYPE_DOUBLE:
    case FD::TYPE_FLOAT:
    case FD::TYPE_INT64:
    case FD::TYPE_INT32:
    case FD::TYPE_UINT32:
    case FD::TYPE_BOOL:
    case FD::TYPE_STRING:
    case FD::TYPE_BYTES:
    case FD::TYPE_MESSAGE:
      break;
    default:
      return luaL_argerror(L, 0, "pb_repeated_get, field type for get not support!!!");
  }
  luaL_argcheck(L, i <= r->FieldSize(*message, field), 2, "pb_repeated_get index expected <= len");
  const int index = static_cast<int>(i - 1);
  switch (field->type()) {
    case FD::TYPE_DOUBLE:
      lua_pushnumber(L, r->GetRepeatedDouble(*message, field, index));
      break;
    case FD::TYPE_FLOAT:
      lua_pushnumber(L, r->GetRepeatedFloat(*message, field, index));
      break;
    case FD::TYPE_INT64:
      lua_pushnumber(L, static_cast<double>(r->GetRepeatedInt64(*message, field, index)));
      break;
    case FD::TYPE_INT32:
      lua_pushinteger(L, r->GetRepeatedInt32(*message, field, index));
      break;
    case FD::TYPE_UINT32:
      lua_pushinteger(L, r->GetRepeatedUInt32(*message, field, index));
      break;
    case FD::TYPE_BOOL:
      lua_pushboolean(L, r->GetRepeatedBool(*message, field, index));
      break;
    case FD::TYPE_STRING:
    case FD::TYPE_BYTES: {
      std::string scratch;
      // Elements come back cut at their first zero byte.
      lua_pushstring(L, r->GetRepeatedStringReference(*message, field, index, &scratch).c_str());
      break;
    }
    default:
      PushView(L, 1, *rf, r->MutableRepeatedMessage(message, field, index));
      break;
  }
  return 1;
}

int RepeatedSet(lua_State* L) {
  PbRepeatedHandle* rf = CheckRepeatedHandle(L, 1);
  luaL_argcheck(L, rf->Get() != nullptr, 1, "pb_repeated_set, pb msg is nil");
  luaL_argcheck(L, rf->field != nullptr, 1, "pb_repeated_set field not exist");
  gp::Message* message = rf->message;
  const FD* field = rf->field;
  const gp::Reflection* r = rf->reflection;
  const int64_t i = CheckIndex(L, 2);
  luaL_argcheck(L, i >= 1, 2, "pb_repeated_set index expected >= 1");
  switch (field->type()) {
    case FD::TYPE_DOUBLE:
    case FD::TYPE_FLOAT:
    case FD::TYPE_INT32:
    case FD::TYPE_UINT32:
    case FD::TYPE_BOOL:
    case FD::TYPE_STRING:
    case FD::TYPE_BYTES:
      break;
    default:
      return luaL_argerror(L, 2, "pb_repeated_set type for set not support!!!");
  }
  luaL_argcheck(L, i <= r->FieldSize(*message, field), 2, "pb_repeated_set index expected <= len");
  const int index = static_cast<int>(i - 1);
  switch (field->type()) {
    case FD::TYPE_DOUBLE:
      r->SetRepeatedDouble(message, field, index, luaL_checknumber(L, 3));
      break;
    case FD::TYPE_FLOAT:
      r->SetRepeatedFloat(message, field, index, ToFloat(luaL_checknumber(L, 3)));
      break;
    case FD::TYPE_INT32:
      r->SetRepeatedInt32(message, field, index, ToInt32(luaL_checknumber(L, 3)));
      break;
    case FD::TYPE_UINT32:
      r->SetRepeatedUInt32(message, field, index, ToUInt32(luaL_checknumber(L, 3)));
      break;
    case FD::TYPE_BOOL:
      r->SetRepeatedBool(message, field, index, lua_toboolean(L, 3) != 0);
      break;
    case FD::TYPE_STRING: {
      const char* v = luaL_checkstring(L, 3);
      r->SetRepeatedString(message, field, index, std::string(v));
      break;
    }
    default: {
      size_t size = 0;
      const char* v = luaL_checklstring(L, 3, &size);
      r->SetRepeatedString(message, field, index, std::string(v, size));
      break;
    }
  }
  return 0;
}

int RepeatedAdd(lua_State* L) {
  PbRepeatedHandle* rf = CheckRepeatedHandle(L, 1);
  luaL_argcheck(L, rf->Get() != nullptr, 1, "pb_repeated_add, pb msg is nil");
  luaL_argcheck(L, rf->field != nullptr, 1, "pb_repeated_add, field is null");
  gp::Message* message = rf->message;
  const FD* field = rf->field;
  const gp::Reflection* r = rf->reflection;
  switch (field->type()) {
    case FD::TYPE_DOUBLE:
      r->AddDouble(message, field, luaL_checknumber(L, 2));
      break;
    case FD::TYPE_FLOAT:
      r->AddFloat(message, field, ToFloat(luaL_checknumber(L, 2)));
      break;
    case FD::TYPE_INT64:
      r->AddInt64(message, field, ToInt64(luaL_checknumber(L, 2)));
      break;
    case FD::TYPE_UINT64:
      r->AddUInt64(message, field, ToUInt64(luaL_checknumber(L, 2)));
      break;
    case FD::TYPE_INT32:
      r->AddInt32(message, field, ToInt32(luaL_checknumber(L, 2)));
      break;
    case FD::TYPE_UINT32:
      r->AddUInt32(message, field, ToUInt32(luaL_checknumber(L, 2)));
      break;
    case FD::TYPE_BOOL:
      r->AddBool(message, field, luaL_checknumber(L, 2) != 0);
      break;
    case FD::TYPE_STRING: {
      const char* v = luaL_checkstring(L, 2);
      r->AddString(message, field, std::string(v));
      break;
    }
    case FD::TYPE_BYTES: {
      size_t size = 0;
      const char* v = luaL_checklstring(L, 2, &size);
      r->AddString(message, field, std::string(v, size));
      break;
    }
    case FD::TYPE_MESSAGE:
      PushView(L, 1, *rf, r->AddMessage(message, field));
      return 1;
    default:
      return luaL_argerror(L, 2, "pb_repeated_add field name type for add  is not support!!");
  }
  return 0;
}

// ---- library ------------------------------------------------------------------------------

int New(lua_State* L) {
  const char* typeName = luaL_checkstring(L, 1);  // the name is the text up to a zero byte
  std::shared_ptr<gp::Message> message = ProtoImporter::Instance().NewMessage(std::string_view(typeName));
  if (message == nullptr) {
    std::fprintf(stderr, "pb_new error, result is typename(%s) not found!\n", typeName);
    return 0;
  }
  PushOwnedMessage(L, std::move(message));
  return 1;
}

int MapPath(lua_State* L) {
  if (lua_gettop(L) != 2) return luaL_argerror(L, 1, "pb_mappath,  params num must 2");
  const char* virtualPath = luaL_checkstring(L, 1);
  const char* diskPath = luaL_checkstring(L, 2);
  ProtoImporter::Instance().MapPath(virtualPath, diskPath);
  return 0;
}

int ToString(lua_State* L) {
  gp::Message* message = CheckMessageHandle(L, 1)->Get();
  luaL_argcheck(L, message != nullptr, 1, "pb_tostring,  pb msg is nil");
  const std::string text = message->DebugString();
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int ParseFromString(lua_State* L) {
  PbMessageHandle* handle = CheckMessageHandle(L, 1);
  luaL_checktype(L, 2, LUA_TSTRING);
  gp::Message* message = handle->Get();
  luaL_argcheck(L, message != nullptr, 1, "pb_parse_from_string, pb msg is nil");
  size_t size = 0;
  const char* data = lua_tolstring(L, 2, &size);
  luaL_argcheck(L, size <= static_cast<size_t>(INT_MAX), 2, "pb_parse_from_string, data too large");
  // The parse clears the message first: views into its old sub-messages must not be used again.
  handle->Tree()->ContentsReplaced(message);
  // Missing required fields keep protobuf's own log line and the message; bytes that do not
  // parse leave it empty (never half filled) and are an argument error like the others.
  if (!message->ParseFromArray(data, static_cast<int>(size)) &&
      !message->ParsePartialFromArray(data, static_cast<int>(size))) {
    message->Clear();
    luaL_argerror(L, 2, "pb_parse_from_string, parse error");
  }
  return 0;
}

int SerializeToString(lua_State* L) {
  gp::Message* message = CheckMessageHandle(L, 1)->Get();
  luaL_argcheck(L, message != nullptr, 1, "pb_serialize_to_string, pb msg is nil");
  std::string bytes;
  // Partial: a message that lacks required fields is written as it is rather than aborting.
  if (!message->SerializePartialToString(&bytes)) {
    bytes.clear();
    return luaL_error(L, "pb_serialize_to_string, message too large");
  }
  lua_pushlstring(L, bytes.data(), bytes.size());
  return 1;
}

int CleanProto(lua_State*) {
  ProtoImporter& importer = ProtoImporter::Instance();
  importer.Clean();
  importer.ClearMappings();
  return 0;
}

int GetDescription(lua_State* L) {
  gp::Message* message = CheckMessageHandle(L, 1)->Get();
  luaL_argcheck(L, message != nullptr, 1, "pb_get_description,  pb msg is nil");
  const gp::Descriptor* type = message->GetDescriptor();
  lua_createtable(L, type->field_count(), 0);
  for (int i = 0; i < type->field_count(); ++i) {
    const std::string& name = type->field(i)->name();
    lua_pushlstring(L, name.data(), name.size());
    lua_rawseti(L, -2, i + 1);
  }
  return 1;
}

constexpr const char* kSchemaLoaderKey = "reelhost.pb.schemaLoader";

int NoSchemaLoader(lua_State* L) { return luaL_error(L, "pb.load: the host has set no schema loader"); }

}  // namespace

void SetPbSchemaLoader(lua_State* L, int (*loader)(lua_State*)) {
  lua_pushcfunction(L, loader);
  lua_setfield(L, LUA_REGISTRYINDEX, kSchemaLoaderKey);
}

}  // namespace core

extern "C" int luaopen_pb(lua_State* L) {
  using namespace core;
  static const luaL_Reg repeatedMethods[] = {
      {"add", Guarded<RepeatedAdd>},
      {"len", Guarded<RepeatedLen>},
      {"get", Guarded<RepeatedGet>},
      {"set", Guarded<RepeatedSet>},
      {nullptr, nullptr},
  };
  static const luaL_Reg messageMethods[] = {
      {"__index", Guarded<MessageIndex>},
      {"__newindex", Guarded<MessageNewIndex>},
      {"__gc", MessageGc},
      {nullptr, nullptr},
  };
  static const luaL_Reg library[] = {
      {"new", Guarded<New>},
      {"mapPath", Guarded<MapPath>},
      {"tostring", Guarded<ToString>},
      {"parseFromString", Guarded<ParseFromString>},
      {"serializeToString", Guarded<SerializeToString>},
      {"cleanProto", Guarded<CleanProto>},
      {"getDescription", Guarded<GetDescription>},
      {nullptr, nullptr},
  };

  // Every function gets the three metatables as upvalues (see PbHandles.h).
  luaL_newmetatable(L, kPbRepeatedMeta);
  const int repeatedMeta = lua_gettop(L);
  luaL_newmetatable(L, kPbMessageMeta);
  const int messageMeta = lua_gettop(L);
  luaL_newmetatable(L, kPbViewMeta);
  const int viewMeta = lua_gettop(L);
  auto pushFunction = [&](lua_CFunction f) {
    lua_pushvalue(L, messageMeta);
    lua_pushvalue(L, repeatedMeta);
    lua_pushvalue(L, viewMeta);
    lua_pushcclosure(L, f, 3);
  };
  auto setFunctions = [&](int table, const luaL_Reg* functions) {
    for (const luaL_Reg* f = functions; f->name != nullptr; ++f) {
      pushFunction(f->func);
      lua_setfield(L, table, f->name);
    }
  };

  setFunctions(repeatedMeta, repeatedMethods);
  lua_pushvalue(L, repeatedMeta);
  lua_setfield(L, repeatedMeta, "__index");
  lua_getfield(L, repeatedMeta, "set");
  lua_setfield(L, repeatedMeta, "__newindex");

  setFunctions(messageMeta, messageMethods);
  // Views: the same access without a finalizer (they own nothing); scripts see "pb_meta".
  lua_getfield(L, messageMeta, "__index");
  lua_setfield(L, viewMeta, "__index");
  lua_getfield(L, messageMeta, "__newindex");
  lua_setfield(L, viewMeta, "__newindex");
  lua_pushvalue(L, messageMeta);
  lua_setfield(L, viewMeta, "__metatable");
  lua_settop(L, repeatedMeta - 1);

  luaL_register(L, "pb", library);  // makes the table (global and loaded) with the plain entries
  const int lib = lua_gettop(L);
  lua_getfield(L, LUA_REGISTRYINDEX, kPbRepeatedMeta);
  lua_getfield(L, LUA_REGISTRYINDEX, kPbMessageMeta);
  lua_getfield(L, LUA_REGISTRYINDEX, kPbViewMeta);
  const int vm = lua_gettop(L), mm = vm - 1, rm = vm - 2;
  for (const luaL_Reg* f = library; f->name != nullptr; ++f) {
    lua_pushvalue(L, mm);
    lua_pushvalue(L, rm);
    lua_pushvalue(L, vm);
    lua_pushcclosure(L, f->func, 3);
    lua_setfield(L, lib, f->name);
  }
  lua_settop(L, lib);
  // The loader the host handed over, under the name scripts call.
  lua_getfield(L, LUA_REGISTRYINDEX, kSchemaLoaderKey);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    lua_pushcfunction(L, NoSchemaLoader);
  }
  lua_setfield(L, lib, std::string(settings::kProtoLoaderField).c_str());
  return 1;
}

extern "C" void pb_import_file(const char* fileName) {
  core::ProtoImporter::Instance().Import(fileName != nullptr ? fileName : "");
}

extern "C" void pb_import_data(const char* name, const void* data, int32_t length) {
  core::ProtoImporter::Instance().ImportByData(name != nullptr ? name : "", data, length);
}
