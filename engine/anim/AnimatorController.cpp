/*
 * Turns the JSON text of a controller into parameters, states and transitions linked by vector
 * index. Parse reads parameters, then states, then the default state, then transitions, because
 * the later parts refer to the earlier ones by name and FindState and FindParameter can resolve
 * only what is already stored. Small helpers fetch one member each, check its kind and apply a
 * fallback where the member may be left out. Each problem found ends in Fail, which throws, so the
 * first one stops the parse and the caller gets no half-filled controller.
 */
#include "engine/anim/AnimatorController.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace engine {

using json = nlohmann::json;
using ParamType = AnimatorControllerParameterType;

namespace {
// Being noreturn lets TypeOf and ModeOf end in Fail without returning a value.
[[noreturn]] void Fail(const std::string& what) { throw AnimatorControllerFormatError(what); }

// The result refers into the parsed document, so it is valid only while that document lives.
const json& Member(const json& obj, const char* key, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) Fail(where + ": missing \"" + key + "\"");
  return *it;
}

// The is_string test must come first: get<std::string> on another kind throws the JSON library's
// own exception instead of AnimatorControllerFormatError.
std::string Text(const json& obj, const char* key, const std::string& where) {
  const json& v = Member(obj, key, where);
  if (!v.is_string() || v.get<std::string>().empty()) Fail(where + ": \"" + key + "\" must be a non-empty text");
  return v.get<std::string>();
}

// A boolean counts as 1 or 0, so a bool parameter may give its default as true or as 1. The
// fallback serves only a missing member; one of the wrong kind, null included, is an error.
double Number(const json& obj, const char* key, double fallback, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  if (!it->is_number() || !std::isfinite(it->get<double>())) Fail(where + ": \"" + key + "\" must be a number");
  return it->get<double>();
}

bool Flag(const json& obj, const char* key, bool fallback, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_boolean()) Fail(where + ": \"" + key + "\" must be true or false");
  return it->get<bool>();
}

const json& Array(const json& obj, const char* key, const std::string& where) {
  // Static because a reference to it is returned; callers can then loop over a missing array as
  // over an empty one.
  static const json empty = json::array();
  auto it = obj.find(key);
  if (it == obj.end()) return empty;
  if (!it->is_array()) Fail(where + ": \"" + key + "\" must be an array");
  return *it;
}

ParamType TypeOf(const std::string& text, const std::string& where) {
  if (text == "float") return ParamType::Float;
  if (text == "int") return ParamType::Int;
  if (text == "bool") return ParamType::Bool;
  if (text == "trigger") return ParamType::Trigger;
  Fail(where + ": unknown parameter type \"" + text + "\" (float, int, bool, trigger)");
}

// Checks the mode against the parameter's type as well as its spelling: "greater" on a bool
// parameter fails. "true" and "trigger" both give If, but "trigger" is accepted only for a trigger
// parameter, while "true" and "false" suit bools and triggers alike.
AnimatorConditionMode ModeOf(const std::string& text, ParamType type, const std::string& where) {
  bool numeric = type == ParamType::Float || type == ParamType::Int;
  bool flag = type == ParamType::Bool || type == ParamType::Trigger;
  AnimatorConditionMode mode;
  bool fits;
  if (text == "greater") mode = AnimatorConditionMode::Greater, fits = numeric;
  else if (text == "less") mode = AnimatorConditionMode::Less, fits = numeric;
  else if (text == "equals") mode = AnimatorConditionMode::Equals, fits = numeric;
  else if (text == "notEquals") mode = AnimatorConditionMode::NotEquals, fits = numeric;
  else if (text == "true") mode = AnimatorConditionMode::If, fits = flag;
  else if (text == "false") mode = AnimatorConditionMode::IfNot, fits = flag;
  else if (text == "trigger") mode = AnimatorConditionMode::If, fits = type == ParamType::Trigger;
  else Fail(where + ": unknown condition mode \"" + text + "\"");
  if (!fits) Fail(where + ": the mode \"" + text + "\" does not suit the parameter's type");
  return mode;
}
}  // namespace

// Returns the position in states_, the same index that transitions and defaultState_ store. Parse
// rejects repeated names, so at most one state matches.
std::optional<size_t> AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return i;
  return std::nullopt;
}

std::optional<size_t> AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return i;
  return std::nullopt;
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view text, std::string name) {
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
  // turns into our own error type.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) Fail("not JSON");
  if (!doc.is_object()) Fail("the controller must be a JSON object");
  auto c = std::make_shared<AnimatorController>(std::move(name));

  for (const json& p : Array(doc, "parameters", "parameters")) {
    // Errors name the element by its zero-based position until its name is known, then by name.
    // The vector's size is that position, since each earlier element was either stored or ended
    // the parse.
    std::string where = "parameter " + std::to_string(c->parameters_.size());
    if (!p.is_object()) Fail(where + ": must be an object");
    AnimatorControllerParameter param;
    param.name = Text(p, "name", where);
    where = "parameter '" + param.name + "'";
    if (c->FindParameter(param.name)) Fail(where + ": named twice");
    param.type = TypeOf(Text(p, "type", where), where);
    param.defaultValue = Number(p, "default", 0, where);
    // Truncates toward zero: 2.7 becomes 2 and -2.7 becomes -2.
    if (param.type == ParamType::Int) param.defaultValue = std::trunc(param.defaultValue);
    // Any nonzero number becomes 1, so 0.5 is stored as 1.
    if (param.type == ParamType::Bool || param.type == ParamType::Trigger) param.defaultValue = param.defaultValue != 0;
    c->parameters_.push_back(std::move(param));
  }

  const json& states = Array(doc, "states", "states");
  // With at least one state, defaultState_ at its initial 0 is a valid index even when the text
  // names no default.
  if (states.empty()) Fail("a controller needs at least one state");
  for (const json& s : states) {
    std::string where = "state " + std::to_string(c->states_.size());
    if (!s.is_object()) Fail(where + ": must be an object");
    AnimatorStateDescription state;
    state.name = Text(s, "name", where);
    where = "state '" + state.name + "'";
    // A state called "*" could not be told apart from the any-state source of a transition. This
    // also means that "*" as a target finds no state and fails.
    if (state.name == kAnyState) Fail(where + ": the name is reserved for any-state transitions");
    if (c->FindState(state.name)) Fail(where + ": named twice");
    state.length = static_cast<float>(Number(s, "length", 1, where));
    // Zero passes this check, so code that divides by the length has to allow for it.
    if (state.length < 0) Fail(where + ": the length must not be negative");
    state.speed = static_cast<float>(Number(s, "speed", 1, where));
    state.loop = Flag(s, "loop", false, where);
    for (const json& b : Array(s, "behaviours", where)) {
      if (!b.is_string() || b.get<std::string>().empty()) Fail(where + ": a behaviour must be a type name");
      state.behaviours.push_back(b.get<std::string>());
    }
    c->states_.push_back(std::move(state));
  }
  if (doc.contains("defaultState")) {
    std::string first = Text(doc, "defaultState", "defaultState");
    auto found = c->FindState(first);
    if (!found) Fail("defaultState: no state '" + first + "'");
    c->defaultState_ = *found;
  }

  for (const json& t : Array(doc, "transitions", "transitions")) {
    std::string where = "transition " + std::to_string(c->transitions_.size());
    if (!t.is_object()) Fail(where + ": must be an object");
    AnimatorTransition tr;
    std::string from = Text(t, "from", where), to = Text(t, "to", where);
    where += " (" + from + " -> " + to + ")";
    // For "*" the source stays empty, which is how the stored transition says any state.
    if (from != kAnyState) {
      auto f = c->FindState(from);
      if (!f) Fail(where + ": no state '" + from + "'");
      tr.from = *f;
    }
    auto target = c->FindState(to);
    if (!target) Fail(where + ": no state '" + to + "'");
    tr.to = *target;
    // Set only when the member is present, so an exit time of 0 stays distinct from having none.
    if (t.contains("exitTime")) tr.exitTime = static_cast<float>(Number(t, "exitTime", 0, where));
    tr.canTransitionToSelf = Flag(t, "canTransitionToSelf", false, where);
    for (const json& cond : Array(t, "conditions", where)) {
      if (!cond.is_object()) Fail(where + ": a condition must be an object");
      std::string param = Text(cond, "parameter", where);
      auto index = c->FindParameter(param);
      if (!index) Fail(where + ": no parameter '" + param + "'");
      AnimatorCondition ac;
      ac.parameter = *index;
      // The parameter has to be found first, as its type decides which modes are allowed.
      ac.mode = ModeOf(Text(cond, "mode", where), c->parameters_[*index].type, where);
      ac.threshold = Number(cond, "threshold", 0, where);
      tr.conditions.push_back(ac);
    }
    // An exit time of 0 is enough to pass, because the optional is tested for presence, not for
    // its value.
    if (tr.conditions.empty() && !tr.exitTime) Fail(where + ": needs conditions or an exit time");
    c->transitions_.push_back(std::move(tr));
  }
  return c;
}

}  // namespace engine
