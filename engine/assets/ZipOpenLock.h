#pragma once
// One lock for every zip archive open in the process: libzip converts entry times through the C
// library's time-zone state while it reads an archive's directory, and that state's internal lock
// is invisible to the thread sanitizer. Bundles, the installer and the extractor all open under it.
#include <mutex>

namespace engine {

std::mutex& ZipOpenMutex();

}  // namespace engine
