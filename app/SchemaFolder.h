#pragma once
// The folder that `pb.load(name)` takes names relative to on this run's path: the game's schema
// folder DATA/Lua/Proto in the editor, DATA/Resources/Lua/Proto in resources mode (the schema
// itself is the Protos resource; the folder only roots `import` lines), and on a device the
// installed content's schema folder (<data root>/Update/Content/proto). Each run hands its root
// to the proto importer; an explicit PROTO_PATH wins over the game's folder.
#include <string>

namespace app {

// Needs the player's application values (platform, paths), so it is called once the player exists.
std::string RunSchemaFolder(bool resourcesMode);

// $PROTO_PATH (the importer's default root) when it is set and not empty, else RunSchemaFolder.
std::string RunSchemaRoot(bool resourcesMode);

}  // namespace app
