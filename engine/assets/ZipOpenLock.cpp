#include "engine/assets/ZipOpenLock.h"

namespace engine {

std::mutex& ZipOpenMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace engine
