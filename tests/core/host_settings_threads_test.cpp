/*
 * Six reader threads call Require in a loop while the main thread replaces the same key 2000 times
 * by LoadText and Set in turn; a value that is not one of the three complete ones is counted and
 * fails the test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/settings/HostSettings.h"

namespace core {
namespace {

// Readers on many threads see whole values while another thread reloads and sets.
TEST(HostSettingsThreads, ReadsWhileWriting) {
  HostSettings s;
  s.LoadText(R"({"signingSalt":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})");
  const std::string a(40, 'a'), b(40, 'b'), c(40, 'c');
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 6; ++t) {
    readers.emplace_back([&] {
      while (!stop.load(std::memory_order_relaxed)) {
        std::string v = s.Require("signingSalt");
        if (v != a && v != b && v != c) bad.fetch_add(1);
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    // The written values run b, c, a, c and repeat: 0 loads b, 1 sets c, 2 loads a, 3 sets c.
    if (i % 2)
      s.Set("signingSalt", c);
    else
      s.LoadText(R"({"signingSalt":")" + (i % 4 ? a : b) + R"("})");
  }
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace core
