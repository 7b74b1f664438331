/*
 * Lets functions of a Lua table act as the data source of a TableView. Start registers the
 * component with the table, which then calls back for the row count, the heights and the cells.
 * These callbacks resolve their function by name through Usable at the time of the call, and the
 * two that expect a number pass the first result through the conversions at the top. An unusable
 * function or result falls back to 0 rows or the template's height, while an exception from the
 * script call itself passes through to the table.
 */
#include "ui/tableview/LuaTableViewSource.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/assets/Prefab.h"
#include "engine/ui/RectTransform.h"
#include "ui/settings/UiSettings.h"

namespace ui {

namespace {

// The cast matters because isspace is undefined for negative char values, which bytes above 127
// can be. The result still points into the caller's text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

void LogConversion(const std::exception& e, const engine::Object* context) {
  engine::Debug::LogError(std::string(settings::kLuaSourceConversionError) + e.what(), context);
}

}  // namespace

// ---- the runtime's general conversion ----

int ScriptResultToInt32(const luakit::ScriptValue& value) {
  using Type = luakit::ScriptValue::Type;
  switch (value.type()) {
    case Type::Nil:
      return 0;
    case Type::Boolean:
      return value.ToBool() ? 1 : 0;
    case Type::Number: {
      const double d = std::nearbyint(value.ToNumber());  // halves to the even integer
      // Written as a negated test so that NaN, which fails both comparisons, throws too. The check
      // follows the rounding: 2147483647.4 still passes, 2147483647.5 rounds up and throws.
      if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()))
        throw std::overflow_error("Value was either too large or too small for an Int32.");
      return static_cast<int>(d);
    }
    case Type::String: {
      std::string_view s = Trim(value.ToStringView());
      // from_chars accepts a minus sign but no plus sign.
      if (!s.empty() && s.front() == '+') s.remove_prefix(1);
      int out = 0;
      auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
      if (ec == std::errc::result_out_of_range) throw std::overflow_error("Value was either too large or too small for an Int32.");
      // Parsing must reach the end of the text, so "12px" and "3.5" are refused, although the
      // number 3.5 converts to 4.
      if (s.empty() || ec != std::errc{} || end != s.data() + s.size())
        throw std::invalid_argument("Input string '" + std::string(value.ToStringView()) + "' was not in a correct format.");
      return out;
    }
    default:
      throw std::invalid_argument("A value of type " + std::string(value.TypeName()) + " cannot be converted to Int32.");
  }
}

float ScriptResultToSingle(const luakit::ScriptValue& value) {
  using Type = luakit::ScriptValue::Type;
  switch (value.type()) {
    case Type::Nil:
      return 0;
    case Type::Boolean:
      return value.ToBool() ? 1.0f : 0.0f;
    case Type::Number:
      return static_cast<float>(value.ToNumber());
    case Type::String: {
      const std::string s(Trim(value.ToStringView()));
      // strtof would also read hexadecimal texts, so an x rules the text out. It does accept "inf"
      // and "nan", which HeightForRow turns away afterwards.
      const bool plain = !s.empty() && s.find_first_of("xX") == std::string::npos;
      char* end = nullptr;
      const float out = plain ? std::strtof(s.c_str(), &end) : 0.0f;
      if (!plain || end != s.c_str() + s.size())
        throw std::invalid_argument("Input string '" + std::string(value.ToStringView()) + "' was not in a correct format.");
      return out;
    }
    default:
      throw std::invalid_argument("A value of type " + std::string(value.TypeName()) + " cannot be converted to Single.");
  }
}

// ---- the data source ----

void LuaTableViewSource::Start() {
  if (!Table) return;
  // The table keeps only a weak pointer, so it does not keep this component alive. Registering
  // loads no rows; that takes a reload.
  auto self = std::dynamic_pointer_cast<TableViewDataSource>(shared_from_this());
  Table->SetDataSource(self);
}

luakit::ScriptFunctionRef LuaTableViewSource::Usable(const std::string& name) const {
  if (!LuaScript || name.empty()) return {};
  auto fn = LuaScript->FindFunction(name);
  return fn.IsAlive() ? fn : luakit::ScriptFunctionRef{};
}

int LuaTableViewSource::NumberOfRows(TableView&) {
  auto fn = Usable(RowCountFunction);
  if (!fn.IsAlive()) return 0;
  // Called outside the try block, so only conversion failures become 0 rows. A negative count is
  // passed on, and ReloadData throws for it.
  auto results = fn.Call(LuaScript->Table, {});
  fn.Dispose();
  if (results.empty()) return 0;
  try {
    return ScriptResultToInt32(results.front());
  } catch (const std::exception& e) {
    LogConversion(e, this);
    return 0;
  }
}

float LuaTableViewSource::TemplateHeight() const {
  if (!CellTemplate) throw CellTemplateError("LuaTableViewSource: no CellTemplate to take a row height from");
  auto rect = RefCast<engine::RectTransform>(CellTemplate->transform());
  if (!rect) throw CellTemplateError("LuaTableViewSource: the CellTemplate has no RectTransform");
  return rect->rect().height;
}

// A nil result converts to 0, fails the test for a positive height and so ends in the template's
// height; the text "80" gives 80. The script gets the row index counted from 0.
float LuaTableViewSource::HeightForRow(TableView&, int row) {
  if (auto fn = Usable(RowHeightFunction); fn.IsAlive()) {
    auto results = fn.Call(LuaScript->Table, {luakit::ScriptValue(row)});
    fn.Dispose();
    if (!results.empty()) {
      try {
        const float height = ScriptResultToSingle(results.front());
        // A height that is not finite falls back like one of 0 or below.
        if (std::isfinite(height) && height > 0) return height;
      } catch (const std::exception& e) {
        LogConversion(e, this);
      }
    }
  }
  return TemplateHeight();
}

engine::Ref<TableViewCell> LuaTableViewSource::CellForRow(TableView& table, int row) {
  // A null cell makes the table's CreateCell throw MissingCellError.
  if (!CellTemplate) return {};
  engine::Ref<TableViewCell> cell = table.DequeueReusableCell(CellTemplate->ReuseIdentifier());
  if (!cell) {
    auto clone = engine::Instantiate(CellTemplate->gameObject());
    ++CreatedCells;
    clone->SetName(std::string(settings::kLuaCellNamePrefix) + std::to_string(CreatedCells));
    cell = clone->GetComponent<TableViewCell>();
    if (!cell) throw CellTemplateError("LuaTableViewSource: the clone of the CellTemplate has no TableViewCell");
  } else if (auto animator = RefCast<engine::Behaviour>(cell->gameObject()->GetComponent("Animator"))) {
    animator->SetEnabled(false);
  }
  if (auto fn = Usable(CellFunction); fn.IsAlive()) {
    auto lua = cell->gameObject()->GetComponent<core::LuaComponent>();
    try {
      if (lua && lua->Table.IsAlive())
        fn.Call(LuaScript->Table, {luakit::ScriptValue(row), luakit::ScriptValue(lua->Table)});
      else
        fn.Call(LuaScript->Table, {luakit::ScriptValue(row), luakit::ScriptValue(cell)});
    } catch (...) {
      // The table has not recorded this cell yet, so its own recycling would not find it.
      table.TakeBackUnusedCell(cell);  // neither shown nor lost: back in the pool
      throw;
    }
    fn.Dispose();
  }
  return cell;
}

}  // namespace ui
