#pragma once
// The kit's start-up script: event objects and the per-frame entry points the looper calls.
namespace luakit {
extern const char* const kStartupScript;
}
