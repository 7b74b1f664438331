#include "core/utility/HostHooks.h"

namespace core {

HostHooks& HostHooks::Current() {
  static HostHooks hooks;
  return hooks;
}

}  // namespace core
