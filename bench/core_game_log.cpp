// One log line on disk per call: the game log's open-append-close per line (the line is on disk
// when the call returns, the roll check reads the size each time) side by side with a file kept
// open and flushed per line, and with a buffered stream flushed only at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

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
};

void BM_LogFileStoreAppendLine(benchmark::State& state) {
  Folder folder;
  core::LogFileStore store((folder.path / "Logs").string());
  for (auto _ : state) store.AppendLine(kLine);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (kLine.size() + 1)));
}
BENCHMARK(BM_LogFileStoreAppendLine);

void BM_KeptOpenFlushedPerLine(benchmark::State& state) {
  Folder folder;
  std::FILE* f = std::fopen((folder.path / "log.txt").c_str(), "ab");
  for (auto _ : state) {
    std::fputs(kLine.c_str(), f);
    std::fputc('\n', f);
    std::fflush(f);
  }
  std::fclose(f);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (kLine.size() + 1)));
}
BENCHMARK(BM_KeptOpenFlushedPerLine);

void BM_KeptOpenBuffered(benchmark::State& state) {
  Folder folder;
  std::FILE* f = std::fopen((folder.path / "log.txt").c_str(), "ab");
  for (auto _ : state) {
    std::fputs(kLine.c_str(), f);
    std::fputc('\n', f);
  }
  std::fclose(f);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (kLine.size() + 1)));
}
BENCHMARK(BM_KeptOpenBuffered);

}  // namespace
