#include "ui/UiTypes.h"

#include "engine/SerializedField.h"
#include "engine/TypeRegistry.h"
#include "ui/GameAudio.h"
#include "ui/LuaTableViewSource.h"
#include "ui/SoundTrigger.h"
#include "ui/StartupScreen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace ui {

void RegisterTableViewTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<TableViewCell>(std::string(TableViewCell::kTypeName));
  registry.Register<TableView>(std::string(TableView::kTypeName));
  const std::string source(LuaTableViewSource::kTypeName);
  registry.Register<LuaTableViewSource>(source);
  registry.AddField(source, engine::MakeField("LuaScript", &LuaTableViewSource::LuaScript));
  registry.AddField(source, engine::MakeField("Table", &LuaTableViewSource::Table));
  registry.AddField(source, engine::MakeField("CellTemplate", &LuaTableViewSource::CellTemplate));
  registry.AddField(source, engine::MakeField("RowCountFunction", &LuaTableViewSource::RowCountFunction));
  registry.AddField(source, engine::MakeField("RowHeightFunction", &LuaTableViewSource::RowHeightFunction));
  registry.AddField(source, engine::MakeField("CellFunction", &LuaTableViewSource::CellFunction));
  registry.AddField(source, engine::MakeField("CreatedCells", &LuaTableViewSource::CreatedCells));
}

void RegisterUiComponentTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<StartupScreen>("StartupScreen");
  registry.Register<GameAudio>(std::string(GameAudio::kTypeName));
  registry.Register<SoundTrigger>(std::string(SoundTrigger::kTypeName));
  const std::string trigger(SoundTrigger::kTypeName);
  registry.AddField(trigger, engine::MakeField("SoundName", &SoundTrigger::SoundName));
  registry.AddField(trigger, engine::MakeField("TriggerA", &SoundTrigger::TriggerA));
  registry.AddField(trigger, engine::MakeField("TriggerB", &SoundTrigger::TriggerB));
  registry.AddField(trigger, engine::MakeField("TriggerC", &SoundTrigger::TriggerC));
  RegisterTableViewTypes();
}

}  // namespace ui
