#pragma once
// A behaviour that writes each lifecycle message it gets to a shared log, for order tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Player.h"

namespace enginetest {

using Log = std::vector<std::string>;

class Recorder : public engine::Behaviour {
 public:
  using Hook = std::function<void(Recorder&)>;
  Recorder(Log* log, std::string tag, Hook awake = {}) : onAwake(std::move(awake)), log_(log), tag_(std::move(tag)) {}
  Hook onAwake, onStart, onUpdate;

  void Awake() override { Note("Awake", onAwake); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start", onStart); }
  void Update() override { Note("Update", onUpdate); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationQuit() override { Note("OnApplicationQuit"); }

 private:
  void Note(const char* what, const std::function<void(Recorder&)>& hook = {}) {
    log_->push_back(tag_ + "." + what);
    if (hook) hook(*this);
  }
  Log* log_;
  std::string tag_;
};

// Keeps only the entries that start with one of the prefixes (e.g. drop Update noise).
inline Log Only(const Log& log, std::initializer_list<std::string> keep) {
  Log out;
  for (auto& e : log)
    for (auto& k : keep)
      if (e.find(k) != std::string::npos) {
        out.push_back(e);
        break;
      }
  return out;
}

}  // namespace enginetest
