#pragma once
// The folder that `pb.load(name)` takes names relative to on this run's path: the game's schema
// folder DATA/Lua/Proto in the editor, DATA/Resources/Lua/Proto in resources mode (the schema
// itself is the Protos resource; the folder only roots `import` lines), and on a device the
// installed content's schema folder (<data root>/Update/Content/proto). The executable points the
// proto importer's root (PROTO_PATH) there unless PROTO_PATH is set.
#include <string>

namespace app {

// Needs the player's application values (platform, paths), so it is called once the player exists.
std::string RunSchemaFolder(bool resourcesMode);

// Sets PROTO_PATH to RunSchemaFolder for the life of the object when it is unset; an explicit
// PROTO_PATH wins and is left as it is.
class SchemaFolderScope {
 public:
  explicit SchemaFolderScope(bool resourcesMode);
  ~SchemaFolderScope();
  SchemaFolderScope(const SchemaFolderScope&) = delete;
  SchemaFolderScope& operator=(const SchemaFolderScope&) = delete;

 private:
  bool set_ = false;
};

}  // namespace app
