#pragma once
// NullReferenceError: a value that must be present was missing (nil where text was asked for, a
// resource the host needs that is not there). The one declaration for the engine, the binding kit
// and the host; MissingReferenceError (engine/Object.h) is the destroyed-object case.
#include <stdexcept>

namespace engine {

// Thrown where a needed value or resource is null or missing.
class NullReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace engine
