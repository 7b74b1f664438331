// A whole zip archive through the reader and the extractor's entry loop, into a scratch folder
// that holds a link to a folder outside the target and a link to a file outside it. Any archive
// must give its entries or one of the reader's typed errors, and nothing may land outside the
// target: the outside folder stays empty, the outside file keeps its bytes, the links stay links,
// and the scratch folder holds nothing but the archive, the target and the outside.
#include <sys/resource.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/install/TargetFolder.h"
#include "content/install/ZipReader.h"

namespace fs = std::filesystem;

namespace {
// In memory when the machine has a memory file system: the run stays fast and spares the disk.
const fs::path& Scratch() {
  static const fs::path* dir = [] {  // never destroyed: the exit handler still reads it
    std::error_code ec;
    fs::path parent = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (parent / "fuzz_zip_archive.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    std::atexit([] { std::error_code e; fs::remove_all(Scratch(), e); });
    // A file may grow to 1 MiB: an entry that inflates past it fails as a write error, so a
    // small archive cannot fill the disk or stall the run.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1 << 20, 1 << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return new fs::path(pattern);
  }();
  return *dir;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& base = Scratch();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(base)) fs::remove_all(e.path(), ec);
  const fs::path archive = base / "in.zip", target = base / "target", outside = base / "outside";
  fs::create_directories(target / "sub");
  fs::create_directories(outside / "folder");
  {
    std::ofstream(outside / "file.txt", std::ios::binary) << "outside";
    std::ofstream out(archive, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fs::create_directory_symlink(outside / "folder", target / "d");
  fs::create_directory_symlink(outside / "folder", target / "sub" / "d");
  fs::create_symlink(outside / "file.txt", target / "f");

  try {
    content::ZipReader reader(archive.string());
    content::TargetFolder folder(target);
    for (size_t i = 0; i < reader.count(); ++i) {
      try {
        fs::path written = reader.ExtractTo(i, folder);
        Check(content::IsInsideFolder(target, written));
        Check(reader.safeName(i).folder ? fs::is_directory(fs::symlink_status(written))
                                         : fs::is_regular_file(fs::symlink_status(written)));
      } catch (const content::ZipReadError&) {
      } catch (const content::ZipWriteError&) {  // a link, a file where a folder goes, a full file
      }
    }
  } catch (const content::ZipReadError&) {
  } catch (const content::UnsafeEntryError& e) {
    Check(!content::CheckEntryName(e.entry));
  }

  Check(fs::is_empty(outside / "folder"));
  Check(Read(outside / "file.txt") == "outside");
  Check(fs::is_symlink(target / "d") && fs::is_symlink(target / "sub" / "d") && fs::is_symlink(target / "f"));
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(base)) {
    ++entries;
    Check(e.path() == archive || e.path() == target || e.path() == outside);
  }
  Check(entries == 3);
  size_t outsideEntries = 0;
  for (auto it = fs::recursive_directory_iterator(outside); it != fs::recursive_directory_iterator(); ++it)
    ++outsideEntries;
  Check(outsideEntries == 2);  // folder/ and file.txt
  return 0;
}
