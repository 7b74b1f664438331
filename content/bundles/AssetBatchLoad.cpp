#include "content/bundles/AssetBatchLoad.h"

namespace content {

std::string AssetBatchLoadBase::LabelFor(std::span<const std::string> names) {
  std::string label;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) label += kNameSeparator;
    label += names[i];
  }
  return label;
}

void AssetBatchLoadBase::LogStart(const std::string& label) { engine::Debug::Log(std::string(kStartText) + label); }

void AssetBatchLoadBase::LogMissing(std::string_view name, const engine::AssetBundle* bundle) {
  std::string line = std::string(kMissingText) + std::string(name);
  if (bundle) line += " (" + bundle->path() + ")";
  else line += " (no bundle)";
  engine::Debug::LogError(line);
}

}  // namespace content
