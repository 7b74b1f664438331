// Extracting the content package: a 50 MB archive of 2,000 entries (deflated, half of them
// barely compressible) through the package installer and through the script extractor, beside the
// same extraction written directly against libzip (64 KiB buffer, and the installer's 2 KiB). Log lines go to a handler
// that drops them, so the terminal does not take part. Each run checks that every file arrived.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "content/install/PackageInstaller.h"
#include "content/install/PackagePaths.h"
#include "content/install/ZipExtractor.h"
#include "engine/Debug.h"
#include "engine/Player.h"

namespace {

namespace fs = std::filesystem;
constexpr int kEntries = 2000;
constexpr size_t kEntrySize = 50u * 1000 * 1000 / kEntries;

class DropLog : public engine::ILogHandler {
 public:
  void LogMessage(engine::LogType, std::string_view, const engine::Object*) override {}
  void LogException(const std::exception&, const engine::Object*) override {}
};

struct Fixture {
  fs::path root;
  fs::path stream, package;
  Fixture() {
    char tmpl[] = "/tmp/reelhost-bench-XXXXXX";
    root = mkdtemp(tmpl);
    stream = root / "stream";
    fs::create_directories(stream);
    package = stream / std::string(content::PackagePaths::PackageFileName);
    std::mt19937 random(7);
    std::vector<std::string> data(kEntries);
    int code = 0;
    zip_t* zip = zip_open(package.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (int i = 0; i < kEntries; ++i) {
      std::string& bytes = data[i];
      bytes.resize(kEntrySize);
      if (i % 2) {
        for (auto& c : bytes) c = static_cast<char>(random());
      } else {
        for (size_t k = 0; k < bytes.size(); ++k) c_text(bytes, k, random);
      }
      std::string name = "bundles/group" + std::to_string(i / 100) + "/asset" + std::to_string(i) + ".bundle";
      zip_file_add(zip, name.c_str(), zip_source_buffer(zip, bytes.data(), bytes.size(), 0), 0);
    }
    zip_close(zip);
  }
  static void c_text(std::string& bytes, size_t k, std::mt19937& random) {
    static const char kWords[] = "reel spin seven cherry bell bonus wild scatter ";
    bytes[k] = (random() % 16 == 0) ? static_cast<char>('a' + random() % 26) : kWords[k % (sizeof kWords - 1)];
  }
  ~Fixture() { fs::remove_all(root); }
  static Fixture& Get() {
    static Fixture f;
    return f;
  }
};

size_t CountFiles(const fs::path& dir) {
  size_t n = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) ++n;
  return n;
}

engine::PlayerConfig DeviceConfig(const Fixture& f) {
  engine::PlayerConfig c;
  c.application.platform = engine::RuntimePlatform::IPhonePlayer;
  c.application.temporaryCachePath = (f.root / "cache").string();
  c.application.streamingAssetsPath = f.stream.string();
  return c;
}

void BM_PackageInstaller(benchmark::State& state) {
  auto& f = Fixture::Get();
  engine::Debug::SetLogHandler(std::make_shared<DropLog>());
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(f.root / "cache");
    engine::Player player(DeviceConfig(f));
    player.scenes().Register("Boot", [] {});
    player.scenes().Register("Startup", [] {});
    auto installer = engine::GameObject::New("Installer")->AddComponent<content::PackageInstaller>();
    std::optional<bool> outcome;
    state.ResumeTiming();
    installer->StartInstall([&](bool ok) { outcome = ok; });
    while (!outcome) player.Step();
    state.PauseTiming();
    if (!*outcome || CountFiles(f.root / "cache/Update/Content") != kEntries) state.SkipWithError("installation failed");
    state.ResumeTiming();
  }
  engine::Debug::SetLogHandler(nullptr);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntries * kEntrySize);
}

void BM_ZipExtractor(benchmark::State& state) {
  auto& f = Fixture::Get();
  engine::Debug::SetLogHandler(std::make_shared<DropLog>());
  fs::path target = f.root / "extracted";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(target);
    engine::Player player(DeviceConfig(f));
    auto extractor = engine::GameObject::New("Root")->AddComponent<content::ZipExtractor>();
    bool done = false;
    extractor->SetCallback([&](content::ZipExtractStatus s, int32_t, const std::string&) {
      if (s != content::ZipExtractStatus::Progress) done = s == content::ZipExtractStatus::Done;
    });
    state.ResumeTiming();
    extractor->Extract(f.package.string(), target.string(), "");
    while (extractor->running()) player.Step();
    state.PauseTiming();
    if (!done || CountFiles(target) != kEntries) state.SkipWithError("extraction failed");
    state.ResumeTiming();
  }
  engine::Debug::SetLogHandler(nullptr);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntries * kEntrySize);
}

// What a developer would write against libzip alone: every entry into its file, 64 KiB at a time.
bool ExtractWithLibzip(const fs::path& package, const fs::path& target, size_t bufferSize) {
  int code = 0;
  zip_t* zip = zip_open(package.c_str(), ZIP_RDONLY, &code);
  if (!zip) return false;
  std::vector<char> buffer(bufferSize);
  bool ok = true;
  zip_int64_t n = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; ok && i < n; ++i) {
    fs::path out = target / zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
    fs::create_directories(out.parent_path());
    zip_file_t* in = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    std::FILE* file = std::fopen(out.c_str(), "wb");
    ok = in && file;
    for (zip_int64_t got; ok && (got = zip_fread(in, buffer.data(), buffer.size())) > 0;)
      ok = std::fwrite(buffer.data(), 1, static_cast<size_t>(got), file) == static_cast<size_t>(got);
    if (file) ok = std::fclose(file) == 0 && ok;
    if (in) zip_fclose(in);
  }
  zip_discard(zip);
  return ok;
}

void BM_LibzipDirect(benchmark::State& state) {
  const auto bufferSize = static_cast<size_t>(state.range(0));
  auto& f = Fixture::Get();
  fs::path target = f.root / "direct";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(target);
    state.ResumeTiming();
    bool ok = ExtractWithLibzip(f.package, target, bufferSize);
    state.PauseTiming();
    if (!ok || CountFiles(target) != kEntries) state.SkipWithError("extraction failed");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntries * kEntrySize);
}

// 64 KiB: what a developer would pick; 2 KiB: the installer's buffer, for what the size alone costs.
BENCHMARK(BM_LibzipDirect)->Arg(64 * 1024)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageInstaller)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipExtractor)->Unit(benchmark::kMillisecond);

}  // namespace
