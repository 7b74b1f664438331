// A 200 MB download over loopback: the resumable downloader (transfer thread, events handed
// over one per frame by a running player), the thread-side web client alone, and `curl -o` of
// the same file from the same server, side by side. The file is made at run time in a
// temporary folder (REELHOST_DOWNLOAD_MB changes its size); every run checks the file arrived whole
// (its SHA-256 is the source's).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/download/ResumableDownloader.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/web/WebClient.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using reelhost::test::HttpTestReply;
using reelhost::test::HttpTestRequest;
using reelhost::test::HttpTestServer;

// The file's SHA-256 as raw bytes; empty when it cannot be read.
std::string FileSha256(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
  std::vector<char> block(1 << 20);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    if (in.gcount() > 0) EVP_DigestUpdate(ctx.get(), block.data(), static_cast<size_t>(in.gcount()));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &length);
  return std::string(reinterpret_cast<char*>(digest), length);
}

struct Fixture {
  reelhost::test::TempDir dir;
  std::string source = dir / "source.bin";
  std::string target = dir / "target.bin";
  int64_t size;
  std::string sourceHash;
  std::unique_ptr<HttpTestServer> server;

  Fixture() {
    const char* mb = std::getenv("REELHOST_DOWNLOAD_MB");
    size = (mb ? std::atoll(mb) : 200) << 20;
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 24);
    std::ofstream out(source, std::ios::binary);
    for (int64_t left = size; left > 0; left -= static_cast<int64_t>(block.size()))
      out.write(block.data(), static_cast<std::streamsize>(std::min<int64_t>(left, static_cast<int64_t>(block.size()))));
    out.close();
    sourceHash = FileSha256(source);
    server = std::make_unique<HttpTestServer>([this](const HttpTestRequest&) {
      HttpTestReply r;
      r.filePath = source;
      r.fileLength = size;
      return r;
    });
  }
  std::string Url() const { return server->Url("/source.bin"); }
  // The target holds the source's bytes (its size, then its hash); it is removed for the next run.
  bool Arrived() {
    std::error_code ec;
    const bool whole = fs::file_size(target, ec) == static_cast<uintmax_t>(size) && !ec &&
                       !sourceHash.empty() && FileSha256(target) == sourceHash;
    fs::remove(target, ec);
    return whole;
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// The check reads the whole file again: outside the measured time.
bool Checked(benchmark::State& state, Fixture& f) {
  state.PauseTiming();
  const bool arrived = f.Arrived();
  state.ResumeTiming();
  return arrived;
}

void BM_ResumableDownloader(benchmark::State& state) {
  auto& f = Shared();
  engine::Player player;
  auto downloader = engine::GameObject::New("downloads")->AddComponent<content::ResumableDownloader>();
  bool ended = false, finished = false;
  downloader->SetCallback([&](const content::DownloadEvent& e) {
    if (e.Kind == content::DownloadEventKind::Progress) return;
    ended = true;
    finished = e.Kind == content::DownloadEventKind::Finished;
  });
  for (auto _ : state) {
    ended = finished = false;
    downloader->Start(f.Url(), f.target);
    while (!ended) {  // a player at about 1000 frames a second
      player.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!finished || !Checked(state, f)) state.SkipWithError("the download did not arrive whole");
  }
  state.SetBytesProcessed(state.iterations() * f.size);
  player.Shutdown();
}
BENCHMARK(BM_ResumableDownloader)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WebClientThread(benchmark::State& state) {
  auto& f = Shared();
  engine::WebClient client;
  std::string error;
  client.SetCompletedHandler([&](const engine::WebCompletion& c) { error = c.error; });
  for (auto _ : state) {
    client.DownloadFileAsync(f.Url(), f.target);
    client.Wait();
    if (!error.empty() || !Checked(state, f)) state.SkipWithError("the download did not arrive whole");
  }
  state.SetBytesProcessed(state.iterations() * f.size);
}
BENCHMARK(BM_WebClientThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlCommand(benchmark::State& state) {
  auto& f = Shared();
  const std::string command = "curl -s -o '" + f.target + "' '" + f.Url() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0 || !Checked(state, f)) state.SkipWithError("curl -o did not fetch the file whole");
  }
  state.SetBytesProcessed(state.iterations() * f.size);
}
BENCHMARK(BM_CurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
