// One log line on disk per call: the game log's open-append-close per line (the line is on disk
// when the call returns, the roll check reads the size each time) side by side with a file kept
// open and flushed per line, and with a buffered stream flushed only at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/log/LogFileStore.h"

namespace {

const std::string kLine(100, 'x');

struct Folder {
  std::filesystem::path path;
  Folder() {
    char pattern[] = "/tmp/reelhost-bench-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  // The bytes of every file under the folder (a rolled log included).
  uintmax_t Bytes() const {
    uintmax_t total = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path))
      if (e.is_regular_file()) total += e.file_size();
    return total;
  }
};

// Every line must have reached the files (up to what the game log's rolling keeps): a write
// that failed does not count as fast.
void CheckWritten(benchmark::State& state, const Folder& folder) {
  const uintmax_t written = static_cast<uintmax_t>(state.iterations()) * (kLine.size() + 1);
  const uintmax_t kept = (core::LogFileStore::MaxFiles - 1) * core::LogFileStore::MaxFileBytes;
  if (folder.Bytes() < std::min(written, kept)) state.SkipWithError("not every line reached the file");
}

void BM_LogFileStoreAppendLine(benchmark::State& state) {
  Folder folder;
  core::LogFileStore store((folder.path / "Logs").string());
  for (auto _ : state) store.AppendLine(kLine);
  CheckWritten(state, folder);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (kLine.size() + 1)));
}
BENCHMARK(BM_LogFileStoreAppendLine);

void BM_KeptOpenFlushedPerLine(benchmark::State& state) {
  Folder folder;
  std::FILE* f = std::fopen((folder.path / "log.txt").c_str(), "ab");
  if (f == nullptr) return state.SkipWithError("cannot open the file");
  for (auto _ : state) {
    std::fputs(kLine.c_str(), f);
    std::fputc('\n', f);
    std::fflush(f);
  }
  std::fclose(f);
  CheckWritten(state, folder);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (kLine.size() + 1)));
}
BENCHMARK(BM_KeptOpenFlushedPerLine);

void BM_KeptOpenBuffered(benchmark::State& state) {
  Folder folder;
  std::FILE* f = std::fopen((folder.path / "log.txt").c_str(), "ab");
  if (f == nullptr) return state.SkipWithError("cannot open the file");
  for (auto _ : state) {
    std::fputs(kLine.c_str(), f);
    std::fputc('\n', f);
  }
  std::fclose(f);
  CheckWritten(state, folder);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (kLine.size() + 1)));
}
BENCHMARK(BM_KeptOpenBuffered);

}  // namespace
