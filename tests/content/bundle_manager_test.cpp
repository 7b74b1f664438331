/*
 * Drives a BundleManager frame by frame over a small set of bundle files and checks its reference
 * counts, its request queue and its move of bundles between the loaded and the released tables.
 * Most cases are lambdas in one table, run by a single parameterized test that hands each its own
 * fixture; malformed names, the editor, the manifest and replacing the manager have tests of their
 * own. In the starting graph a, b and the package bundle p depend on d, while solo stands alone.
 * Asynchronous loads finish only while frames run, so a case queues its requests, checks the state
 * at once, then runs frames until the callbacks have come.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/bundles/BundleManager.h"
#include "engine/Application.h"
#include "engine/Time.h"
#include "engine/assets/ZipOpenLock.h"
#include "tests/support/BundleFixture.h"

using namespace reelhost::test;
using content::BundleManager;
using content::BundleRecord;

namespace {

// The helpers are public because the table's lambdas are not members: they reach the fixture
// through a reference from outside the class.
class BundleManagerTest : public BundleFixture {
 public:
  // The bundle files are written before the manager is added, and one frame then passes so that
  // its Start has run before a test makes its first request.
  void SetUp() override {
    WriteGraph();
    AddManager();
    RunFrames(1);  // Start: the unloading loop runs
  }
  // Loads and waits; the record or null.
  std::shared_ptr<BundleRecord> Load(const std::string& name) {
    // The callback may come during LoadBundle or some frames later, and a failed load also calls
    // back, with null. A separate flag is therefore needed to tell "answered with null" from "not
    // answered yet".
    bool called = false;
    std::shared_ptr<BundleRecord> got;
    manager->LoadBundle(name, [&](std::shared_ptr<BundleRecord> r) {
      called = true;
      got = std::move(r);
    });
    // Waiting for the idle queue as well as the callback keeps leftover work of this load out of
    // the counts and queue lengths the caller checks next.
    EXPECT_TRUE(RunUntil([&] { return called && QueueIdle(); })) << name;
    return got;
  }
  // Takes the file away behind the manager's back, so that a later open of it must fail. The path
  // is relative to the package root.
  void RemoveFile(const std::string& rel) { fs::remove(PackageRoot() + "/" + rel); }
};

// One case of the table: what it shows, and the steps with their checks.
struct EdgeCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores, as GoogleTest requires.
  const char* name;
  // Returns nothing because the ASSERT macros leave the function they stand in by a plain return.
  // A failed ASSERT thus ends the lambda, and with it the case.
  std::function<void(BundleManagerTest&)> run;
};

}  // namespace

// GoogleTest builds a new object of this class for each case, so the counts, tables and files one
// case changes do not carry over to the next.
class BundleManagerCases : public BundleManagerTest, public ::testing::WithParamInterface<EdgeCase> {};

// Nothing may follow the call without a check for fatal failures: an ASSERT that fails inside the
// lambda does not stop this body.
TEST_P(BundleManagerCases, Holds) { GetParam().run(*this); }

namespace {
// Counts in the cases add up from three sources: 1 for a bundle that was loaded, 1 for each open
// bundle that depends on it, and 1 for each waiting request that will need it. Loading a and then
// b gives d 1 + 1 + 1 = 3.
std::vector<EdgeCase> Table() {
  return {
      {"TwoWaitersShareOneRequestAndTheSameRecordInOrder",
       [](BundleManagerTest& t) {
         std::vector<std::pair<int, std::shared_ptr<BundleRecord>>> calls;
         t.manager->LoadBundle("a.bundle", [&](auto r) { calls.push_back({1, r}); });
         t.manager->LoadBundle("a.bundle", [&](auto r) { calls.push_back({2, r}); });
         // Two requests for a make one queue entry, since the second only joins the waiters of the
         // first.
         EXPECT_EQ(t.manager->QueueLength(), 2u);  // d, then a
         ASSERT_TRUE(t.RunUntil([&] { return calls.size() == 2 && t.QueueIdle(); }));
         EXPECT_EQ(calls[0].first, 1);
         EXPECT_EQ(calls[1].first, 2);
         ASSERT_TRUE(calls[0].second);
         EXPECT_EQ(calls[0].second, calls[1].second);
         // The count goes up per load and not per caller: two waiters leave a at 1, so a single
         // release is enough to let it go.
         EXPECT_EQ(t.Count("a.bundle"), 1);
         EXPECT_EQ(t.Count("d.bundle"), 2);
       }},
      {"ALoadedNameCallsBackAtOnceWithoutRaisingTheCount",
       [](BundleManagerTest& t) {
         auto a = t.Load("a.bundle");
         std::shared_ptr<BundleRecord> again;
         t.manager->LoadBundle("a.bundle", [&](auto r) { again = r; });
         // No frame has run since the request, so this holds only if the callback ran inside
         // LoadBundle itself.
         EXPECT_EQ(again, a);
         EXPECT_EQ(t.Count("a.bundle"), 1);
       }},
      {"RevivalReopensNoFileAndReturnsTheSameRecord",
       [](BundleManagerTest& t) {
         auto a = t.Load("a.bundle");
         // With true the release also passes on to the dependencies. Here d falls from 2 to 0, by
         // a's share and by its own, and lands in the released table too.
         ASSERT_TRUE(t.manager->ReleaseBundle("a.bundle", true));
         EXPECT_TRUE(t.InReleased("a.bundle"));
         EXPECT_TRUE(t.InReleased("d.bundle"));
         t.RemoveFile("a.bundle");  // a file access would now fail
         t.RemoveFile("d.bundle");
         auto back = t.Load("a.bundle");
         EXPECT_EQ(back, a);
         // Revival must restore the counts a first load gives, 1 and 2, and must not list d a
         // second time among a's dependencies.
         EXPECT_EQ(t.Count("a.bundle"), 1);
         EXPECT_EQ(t.Count("d.bundle"), 2);
         EXPECT_EQ(back->DependencyCount(), 1);
         EXPECT_TRUE(t.manager->Released().empty());
       }},
      {"ALoadedDependencyIsHeldWhileTheBundleWaits",
       [](BundleManagerTest& t) {
         t.Load("d.bundle");
         EXPECT_EQ(t.Count("d.bundle"), 1);
         bool done = false;
         t.manager->LoadBundle("a.bundle", [&](auto) { done = true; });
         // The hold is taken inside LoadBundle, before a's file is opened. Without it the release
         // on the next line would find d at 1 and let it go while a still needs it. Once a opens,
         // the hold turns into a's dependency count, so the total stays at 2 and does not reach 3.
         EXPECT_EQ(t.Count("d.bundle"), 2);
         EXPECT_FALSE(t.manager->ReleaseBundle("d.bundle", false));
         ASSERT_TRUE(t.RunUntil([&] { return done && t.QueueIdle(); }));
         EXPECT_EQ(t.Count("d.bundle"), 2);  // its own 1 and a's 1
       }},
      {"AReleasedDependencyComesBackAtOnceWithTwoCounts",
       [](BundleManagerTest& t) {
         t.Load("d.bundle");
         ASSERT_TRUE(t.manager->ReleaseBundle("d.bundle", false));
         EXPECT_EQ(t.Count("d.bundle"), 0);
         bool done = false;
         t.manager->LoadBundle("a.bundle", [&](auto) { done = true; });
         // A released dependency is revived during the request, not when the queue reaches a. Its
         // count goes straight from 0 to 2: 1 for being loaded again and 1 for the waiting
         // request.
         EXPECT_TRUE(t.manager->IsLoaded("d.bundle"));
         EXPECT_EQ(t.Count("d.bundle"), 2);
         ASSERT_TRUE(t.RunUntil([&] { return done && t.QueueIdle(); }));
         EXPECT_EQ(t.Count("d.bundle"), 2);
       }},
      {"ReleaseCascadesToADependencyNobodyElseNeeds",
       [](BundleManagerTest& t) {
         t.Load("a.bundle");
         ASSERT_TRUE(t.manager->ReleaseBundle("a.bundle", true));
         // The order is part of the check: the bundle asked for comes first, then the dependency
         // that its release let go.
         ASSERT_EQ(t.manager->Released().size(), 2u);
         EXPECT_EQ(t.manager->Released()[0]->Name, "a.bundle");
         EXPECT_EQ(t.manager->Released()[1]->Name, "d.bundle");
         EXPECT_EQ(t.Count("d.bundle"), 0);
       }},
      {"ReleaseKeepsADependencyAnotherBundleNeeds",
       [](BundleManagerTest& t) {
         t.Load("a.bundle");
         t.Load("b.bundle");
         EXPECT_EQ(t.Count("d.bundle"), 3);
         ASSERT_TRUE(t.manager->ReleaseBundle("a.bundle", true));
         // Only a's share is taken away, 3 to 2. What remains is d's own load and b's need, so d
         // stays loaded even though the release was told to cascade.
         EXPECT_EQ(t.Count("d.bundle"), 2);
         EXPECT_TRUE(t.manager->IsLoaded("d.bundle"));
         ASSERT_EQ(t.manager->Released().size(), 1u);
         EXPECT_FALSE(t.manager->ReleaseBundle("d.bundle", false));  // b still needs it
       }},
      {"AKeptBundleIsNotReleasedAtCountOne",
       [](BundleManagerTest& t) {
         t.Load("solo.bundle");
         t.manager->SetKeepList({"solo.bundle"});
         // A refused release must change nothing. If it lowered the count before looking at the
         // keep list, the check on the next line would see 0.
         EXPECT_FALSE(t.manager->ReleaseBundle("solo.bundle", true));
         EXPECT_EQ(t.Count("solo.bundle"), 1);
         t.manager->RemoveFromKeepList({"solo.bundle"});
         EXPECT_TRUE(t.manager->ReleaseBundle("solo.bundle", true));
       }},
      {"ASynchronousOpenWhileTheRequestWaitsServesTheWaitersAndDropsTheHolds",
       [](BundleManagerTest& t) {
         t.Load("d.bundle");
         bool soloDone = false;
         std::shared_ptr<BundleRecord> got;
         // This request is there to occupy the head of the queue, so that a's request is still
         // waiting when the synchronous open comes.
         t.manager->LoadBundle("solo.bundle", [&](auto) { soloDone = true; });  // runs at the head
         t.manager->LoadBundle("a.bundle", [&](auto r) { got = r; });            // waits behind it
         EXPECT_EQ(t.Count("d.bundle"), 2);
         auto sync = t.manager->LoadBundleSync("a.bundle");
         ASSERT_TRUE(sync);
         EXPECT_EQ(t.Count("d.bundle"), 3);  // loaded, a's dependency, the waiting request's hold
         ASSERT_TRUE(t.RunUntil([&] { return soloDone && got && t.QueueIdle(); }));
         // The queued request finds a already open when its turn comes. It must hand out that same
         // record and give back its hold on d, which takes the count from 3 to 2.
         EXPECT_EQ(got, sync);
         EXPECT_EQ(t.Count("d.bundle"), 2);
       }},
      {"AbsentAndNeededBundlesAreNotReleased",
       [](BundleManagerTest& t) {
         EXPECT_FALSE(t.manager->ReleaseBundle("nothing.bundle", true));
         t.Load("a.bundle");
         // Being asked to cascade does not force a release: d is at 2 because a depends on it, so
         // the call is refused and the count is left alone.
         EXPECT_FALSE(t.manager->ReleaseBundle("d.bundle", true));
         EXPECT_EQ(t.Count("d.bundle"), 2);
       }},
      {"ExactlyTenSecondsAfterReleaseIsNotOldEnough",
       [](BundleManagerTest& t) {
         auto solo = t.Load("solo.bundle");
         ASSERT_TRUE(t.manager->ReleaseBundle("solo.bundle", false));
         const double released = solo->LastReleaseTime;
         EXPECT_EQ(released, engine::Time::time());
         t.RunUntil([&] { return engine::Time::time() >= released + 10.0; });
         // The boundary is tested by exact equality, so the frame steps must land on released +
         // 10.0 precisely. A frame step that jumped over that moment would fail here and leave the
         // boundary untested.
         EXPECT_EQ(engine::Time::time(), released + 10.0);
         // The age must be greater than ten seconds: 10.0 is refused, and one frame later the
         // bundle may be unloaded.
         EXPECT_FALSE(solo->CanUnload());
         t.RunFrames(1);
         EXPECT_TRUE(solo->CanUnload());
       }},
      {"TheLoopClosesAReleasedBundleAfterTenSecondsAndDestroysItsAssets",
       [](BundleManagerTest& t) {
         // The test keeps its own pointer to the record, so it can still ask whether the file was
         // closed after the manager has dropped the bundle from its tables.
         auto solo = t.Load("solo.bundle");
         auto asset = solo->Bundle->LoadAsset("solo.txt");
         ASSERT_TRUE(asset);
         ASSERT_TRUE(t.manager->ReleaseBundle("solo.bundle", false));
         const double released = engine::Time::time();
         t.RunUntil([&] { return engine::Time::time() >= released + 9.5; });
         EXPECT_TRUE(t.InReleased("solo.bundle"));
         // Becoming old enough does not close a bundle by itself; the loop has to come round and
         // find it. The limit of 15.5 leaves 5.5 seconds after the ten for that pass.
         t.RunUntil([&] { return engine::Time::time() >= released + 15.5; });
         EXPECT_FALSE(t.InReleased("solo.bundle"));
         EXPECT_TRUE(solo->Bundle->unloaded());
         EXPECT_TRUE(asset->IsDestroyed());
       }},
      {"PlainNamesOfPackageBundlesResolveForLoadAndRelease",
       [](BundleManagerTest& t) {
         // A plain name found in a package folder becomes the full form with that folder in it,
         // and a name of the main package stays as it is. Records and tables use the full form, as
         // the checks below show, while load and release accept the plain one.
         EXPECT_EQ(t.manager->ResolveBundleName("p.bundle"), "@pk/pkg_extra/p.bundle");
         EXPECT_EQ(t.manager->ResolveBundleName("a.bundle"), "a.bundle");
         ASSERT_EQ(t.manager->FolderManifests().count("pkg_extra"), 1u);
         auto p = t.Load("p.bundle");
         ASSERT_TRUE(p);
         EXPECT_EQ(p->Name, "@pk/pkg_extra/p.bundle");
         EXPECT_EQ(t.Count("d.bundle"), 2);  // from the package's manifest
         EXPECT_TRUE(t.manager->ReleaseBundle("p.bundle", true));
         EXPECT_TRUE(t.InReleased("@pk/pkg_extra/p.bundle"));
         EXPECT_TRUE(t.InReleased("d.bundle"));
       }},
      {"UnloadPackageClosesOnlyThatFolderAndAnEmptyFolderClosesEveryPackage",
       [](BundleManagerTest& t) {
         t.Load("p.bundle");
         t.Load("solo.bundle");
         // Both bundles are put on the keep list to show that unloading a package overrides it and
         // removes the names of that package from it, leaving solo's entry.
         t.manager->SetKeepList({"@pk/pkg_extra/p.bundle", "solo.bundle"});
         t.manager->UnloadPackage("pkg_other");
         EXPECT_TRUE(t.manager->IsLoaded("@pk/pkg_extra/p.bundle"));
         t.manager->UnloadPackage("pkg_extra");
         EXPECT_FALSE(t.manager->IsLoaded("@pk/pkg_extra/p.bundle"));
         EXPECT_TRUE(t.manager->IsLoaded("solo.bundle"));
         EXPECT_EQ(t.manager->KeepList(), std::vector<std::string>{"solo.bundle"});
         t.Load("p.bundle");
         t.manager->UnloadPackage("");
         EXPECT_FALSE(t.manager->IsLoaded("@pk/pkg_extra/p.bundle"));
         // An empty folder name means every package folder, but not the bundles outside them: d
         // was loaded as p's dependency and stays.
         EXPECT_TRUE(t.manager->IsLoaded("d.bundle"));
       }},
      {"UnloadPackageMatchesTheWholeFolderNotAPrefixOfIt",
       [](BundleManagerTest& t) {
         // The folder pkg_extra2 begins with the whole of pkg_extra, so a comparison that stopped
         // at the end of the shorter name would close q as well.
         t.WriteBundle(t.PersistentRoot() + "/pkg_extra2/q.bundle", {{"q.txt", "TextAsset", "text of q"}});
         auto q = t.Load("q.bundle");
         ASSERT_TRUE(q);
         t.Load("p.bundle");
         // q is tried in both tables, since a package's bundles may be in either: first released,
         // here, and then loaded again further down.
         ASSERT_TRUE(t.manager->ReleaseBundle("q.bundle", false));
         t.manager->UnloadPackage("pkg_extra");
         EXPECT_FALSE(t.manager->IsLoaded("@pk/pkg_extra/p.bundle"));
         EXPECT_TRUE(t.InReleased("@pk/pkg_extra2/q.bundle"));
         EXPECT_FALSE(q->Bundle->unloaded());
         t.Load("q.bundle");
         t.manager->UnloadPackage("pkg_extra");
         EXPECT_TRUE(t.manager->IsLoaded("@pk/pkg_extra2/q.bundle"));
         t.manager->UnloadPackage("pkg_extra2");
         EXPECT_FALSE(t.manager->IsLoaded("@pk/pkg_extra2/q.bundle"));
       }},
      {"ABundleListingItselfIsOpenedWithoutThatEntry",
       [](BundleManagerTest& t) {
         t.WriteBundle(t.PackageRoot() + "/selfish.bundle", {{"selfish.txt", "TextAsset", "text"}});
         // The manifest on disk is replaced after the manager has started, so the Reset that
         // follows is needed for the new entries to count.
         t.WriteManifest(t.PackageRoot() + "/manifest.bundle",
                         {{"selfish.bundle", {"selfish.bundle", "d.bundle"}}, {"d.bundle", {}}});
         t.manager->Reset();
         auto selfish = t.Load("selfish.bundle");
         ASSERT_TRUE(selfish);
         EXPECT_EQ(selfish->DependencyCount(), 1);
         EXPECT_EQ(selfish->Dependencies.front()->Name, "d.bundle");
         // If the bundle held itself, its count would be 2 and the release below would be refused,
         // as for a bundle that another one needs.
         EXPECT_EQ(t.Count("selfish.bundle"), 1);
         ASSERT_TRUE(t.manager->ReleaseBundle("selfish.bundle", true));
         EXPECT_TRUE(t.InReleased("d.bundle"));
         EXPECT_TRUE(t.manager->LoadBundleSync("selfish.bundle"));
         EXPECT_EQ(t.Count("selfish.bundle"), 1);
       }},
      {"AManifestListingAMalformedDependencyRegistersNothingAndFailsEveryTime",
       [](BundleManagerTest& t) {
         t.WriteBundle(t.PackageRoot() + "/bad.bundle", {{"bad.txt", "TextAsset", "text"}});
         // The malformed entry comes last on purpose. A manager that took holds while still
         // reading the list would already have counted d and revived solo before it met the bad
         // name.
         t.WriteManifest(t.PackageRoot() + "/manifest.bundle",
                         {{"bad.bundle", {"d.bundle", "solo.bundle", "@pk/"}}, {"d.bundle", {}}, {"solo.bundle", {}}});
         t.manager->Reset();
         t.Load("d.bundle");
         t.Load("solo.bundle");
         ASSERT_TRUE(t.manager->ReleaseBundle("solo.bundle", false));
         // The second attempt shows that the first left no waiter behind. Had it done so, the
         // second request would join that waiter and return quietly where it must throw again.
         for (int attempt = 0; attempt < 2; ++attempt) {
           bool called = false;
           EXPECT_THROW(t.manager->LoadBundle("bad.bundle", [&](auto) { called = true; }), content::BundleNameError);
           EXPECT_FALSE(t.manager->IsWaitedFor("bad.bundle"));
           EXPECT_EQ(t.manager->QueueLength(), 0u);
           EXPECT_EQ(t.Count("d.bundle"), 1);  // no hold left behind
           EXPECT_TRUE(t.InReleased("solo.bundle"));  // not revived for a load that never queued
           // Some frames pass so that a request queued by mistake would have the chance to call
           // back.
           t.RunFrames(4);
           EXPECT_FALSE(called);
         }
         EXPECT_FALSE(t.manager->IsLoaded("bad.bundle"));
       }},
      {"AReleasedBundleAskedForAgainIsNotClosedWhileItsRequestWaits",
       [](BundleManagerTest& t) {
         auto solo = t.Load("solo.bundle");
         ASSERT_TRUE(t.manager->ReleaseBundle("solo.bundle", false));
         const double released = engine::Time::time();
         std::shared_ptr<BundleRecord> got;
         {
           // Every bundle file open waits for this lock: the head request (d) cannot finish.
           std::unique_lock stall(engine::ZipOpenMutex());
           // Unlike a released dependency, a released bundle that is itself asked for stays in the
           // released table until its request is served. With d stuck at the head, solo waits
           // there past the age at which the loop would close it.
           t.manager->LoadBundle("a.bundle", [](auto) {});
           t.manager->LoadBundle("solo.bundle", [&](auto r) { got = r; });
           EXPECT_EQ(t.manager->QueueLength(), 3u);  // d, a, solo
           // The lock is held while these frames run and must be let go at the end of the block,
           // or the wait after it could never see the queue empty.
           t.RunUntil([&] { return engine::Time::time() > released + 16.0; });
           EXPECT_GE(t.log->CountContaining("still waited for, not closed: solo.bundle"), 1u);
           EXPECT_TRUE(t.InReleased("solo.bundle"));
           EXPECT_FALSE(solo->Bundle->unloaded());
           EXPECT_FALSE(got);
         }
         ASSERT_TRUE(t.RunUntil([&] { return got && t.QueueIdle(); }));
         EXPECT_EQ(got, solo);
         EXPECT_EQ(t.Count("solo.bundle"), 1);
         EXPECT_FALSE(solo->Bundle->unloaded());
       }},
      {"TheLoopWaitsWhileTheBusyCheckSaysSo",
       [](BundleManagerTest& t) {
         // The flag is shared with the callback by value because the manager keeps the callback,
         // which may be asked again after this lambda has returned.
         auto busy = std::make_shared<bool>(true);
         t.manager->SetBusyCheck([busy] { return *busy; });
         auto solo = t.Load("solo.bundle");
         ASSERT_TRUE(t.manager->ReleaseBundle("solo.bundle", false));
         const double released = engine::Time::time();
         // 21 seconds is more than twice the required age, so only the busy answer can be what
         // keeps the bundle here. Clearing the flag then lets the same loop close it without a new
         // release.
         t.RunUntil([&] { return engine::Time::time() > released + 21.0; });
         EXPECT_TRUE(t.InReleased("solo.bundle"));
         *busy = false;
         ASSERT_TRUE(t.RunUntil([&] { return !t.InReleased("solo.bundle"); }));
         EXPECT_TRUE(solo->Bundle->unloaded());
       }},
      {"ASynchronousOpenOfAPackageNameFails",
       [](BundleManagerTest& t) {
         // The plain name resolves first, so the log names the full form. The open of a right
         // after it shows that the failure is peculiar to package bundles and leaves the manager
         // usable.
         EXPECT_EQ(t.manager->LoadBundleSync("p.bundle"), nullptr);
         EXPECT_GE(t.log->CountContaining("synchronous open failed: @pk/pkg_extra/p.bundle"), 1u);
         auto a = t.manager->LoadBundleSync("a.bundle");
         ASSERT_TRUE(a);
         EXPECT_EQ(t.Count("d.bundle"), 2);
       }},
      {"AResetWhileALoadIsQueuedEmptiesTheTablesAndTheLoadStillCompletes",
       [](BundleManagerTest& t) {
         auto solo = t.Load("solo.bundle");
         t.manager->SetKeepList({"solo.bundle"});
         std::shared_ptr<BundleRecord> got;
         bool called = false;
         t.manager->LoadBundle("a.bundle", [&](auto r) { called = true; got = r; });
         // Reset closes what is open, kept bundles included, but does not cancel the queue. The
         // two log lines report the loads and callers it found waiting, and a must still open with
         // the usual counts.
         t.manager->Reset();
         EXPECT_TRUE(solo->Bundle->unloaded());
         EXPECT_TRUE(t.manager->KeepList().empty());
         EXPECT_EQ(t.log->CountContaining("loads are still queued"), 1u);
         EXPECT_EQ(t.log->CountContaining("callers are still waiting"), 1u);
         ASSERT_TRUE(t.RunUntil([&] { return called && t.QueueIdle(); }));
         ASSERT_TRUE(got);
         EXPECT_EQ(t.Count("d.bundle"), 2);
       }},
      {"ABundleWhoseDependencyDoesNotOpenGoesToReleasedAndWaitersGetNull",
       [](BundleManagerTest& t) {
         t.RemoveFile("d.bundle");
         bool called = false;
         // Starts as a real record so that the null check later proves the callback delivered
         // null, which an empty pointer could not show.
         std::shared_ptr<BundleRecord> got = std::make_shared<BundleRecord>(nullptr, "");
         t.manager->LoadBundle("b.bundle", [&](auto r) { called = true; got = r; });
         ASSERT_TRUE(t.RunUntil([&] { return called && t.QueueIdle(); }));
         EXPECT_EQ(got, nullptr);
         // The file of b itself is intact. It ends among the released bundles, not the loaded
         // ones, and its waiter gets nothing because d is missing.
         EXPECT_TRUE(t.InReleased("b.bundle"));
         EXPECT_FALSE(t.manager->IsLoaded("b.bundle"));
       }},
      {"AFileThatDoesNotOpenGivesNullAndRegistersNothing",
       [](BundleManagerTest& t) {
         EXPECT_EQ(t.Load("missing.bundle"), nullptr);
         EXPECT_TRUE(t.manager->Loaded().empty());
         EXPECT_TRUE(t.manager->Released().empty());
         EXPECT_FALSE(t.manager->IsWaitedFor("missing.bundle"));
       }},
      {"AWaiterThatThrowsDoesNotStopTheNext",
       [](BundleManagerTest& t) {
         bool second = false;
         // The exception must stop at the manager: the second waiter of the same load still has to
         // get its record, and the queue has to run empty.
         t.manager->LoadBundle("solo.bundle", [](auto) { throw std::runtime_error("boom"); });
         t.manager->LoadBundle("solo.bundle", [&](auto r) { second = r != nullptr; });
         ASSERT_TRUE(t.RunUntil([&] { return second && t.QueueIdle(); }));
       }},
      {"AWaiterAskingAgainAfterAFailureStartsAFreshLoad",
       [](BundleManagerTest& t) {
         int calls = 0;
         // The callback captures itself by reference to ask again from inside its own call, so it
         // must outlive both answers. The counter allows one repeat only: the first null starts a
         // new load, the second ends the chain.
         std::function<void(std::shared_ptr<BundleRecord>)> again = [&](auto r) {
           if (++calls == 1) t.manager->LoadBundle("missing.bundle", again);
           (void)r;
         };
         t.manager->LoadBundle("missing.bundle", again);
         ASSERT_TRUE(t.RunUntil([&] { return calls == 2 && t.QueueIdle(); }));
         EXPECT_FALSE(t.manager->IsWaitedFor("missing.bundle"));
       }},
  };
}
}  // namespace

// The case's name replaces the usual index, so a single case can be picked with a filter such as
// Graph/BundleManagerCases.Holds/AKeptBundleIsNotReleasedAtCountOne.
INSTANTIATE_TEST_SUITE_P(Graph, BundleManagerCases, ::testing::ValuesIn(Table()),
                         [](const ::testing::TestParamInfo<EdgeCase>& i) { return std::string(i.param.name); });

// Malformed package-form names are a typed error before anything is registered.
class BundleNames : public BundleManagerTest, public ::testing::WithParamInterface<const char*> {};

// Both ways of loading must throw to the caller and not report through the callback, and the
// asynchronous one must do so before it adds a waiter or a queue entry.
TEST_P(BundleNames, AreATypedErrorAndRegisterNothing) {
  EXPECT_THROW(manager->LoadBundle(GetParam(), [](auto) {}), content::BundleNameError);
  EXPECT_THROW(manager->LoadBundleSync(GetParam()), content::BundleNameError);
  EXPECT_FALSE(manager->IsWaitedFor(GetParam()));
  EXPECT_EQ(manager->QueueLength(), 0u);
}

// A well-formed name has a folder and a file after the marker, as in @pk/pkg_extra/p.bundle. The
// first two here have nothing after it and the third has a single part.
INSTANTIATE_TEST_SUITE_P(Malformed, BundleNames, ::testing::Values("@pk/", "bundles/@pk/", "a//@pk/file.bundle"));

TEST_F(BundleManagerTest, InTheEditorLoadsAnswerNullAfterAWarning) {
  // The platform changes after the manager has started, so the manager has to look at it on each
  // call and not only once at the start.
  player.application().platform = engine::RuntimePlatform::OSXEditor;
  bool called = false;
  std::shared_ptr<BundleRecord> got = std::make_shared<BundleRecord>(nullptr, "");
  manager->LoadBundle("a.bundle", [&](auto r) { called = true; got = r; });
  // No frames are run: the callback must come within the call, and the warning is logged once for
  // each of the two loads.
  EXPECT_TRUE(called);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(manager->LoadBundleSync("a.bundle"), nullptr);
  EXPECT_EQ(log->CountContaining("not used in the editor or in resources mode"), 2u);
}

TEST_F(BundleManagerTest, TheManifestGivesTransitiveDependenciesInAStableOrder) {
  // The entries form a cycle, top to mid to leaf and back to top, so the walk must remember where
  // it has been. A dependency comes before the bundle that needs it: top goes to mid, mid to leaf,
  // leaf back to top, which is skipped. That gives leaf, then base, then mid, without top itself
  // and without leaf twice.
  engine::AssetBundleManifest m({{"top", {"mid", "leaf"}}, {"mid", {"leaf", "base"}}, {"leaf", {"top"}}});
  EXPECT_EQ(m.GetAllDependencies("top"), (std::vector<std::string>{"leaf", "base", "mid"}));
  EXPECT_EQ(m.GetAllDependencies("unknown"), std::vector<std::string>{});
  auto back = engine::AssetBundleManifest::Parse(m.ToJson());
  EXPECT_EQ(back->ToJson(), m.ToJson());
  // A bundle's entry must be a list of names; a number in its place is a format error and not an
  // empty list.
  EXPECT_THROW(engine::AssetBundleManifest::Parse("{\"bundles\": {\"a\": 3}}"), engine::ManifestFormatError);
  ASSERT_TRUE(manager->Manifest());
  EXPECT_EQ(manager->GetDependencies("a.bundle"), std::vector<std::string>{"d.bundle"});
}

TEST_F(BundleManagerTest, ResetAsyncClosesEverythingAndReadsTheManifestAgainLater) {
  auto solo = Load("solo.bundle");
  auto before = manager->Manifest();
  // Bundles are closed during the call, but the manifest is replaced only some frames later. Until
  // then the old one stays in place, so dependencies can still be looked up.
  manager->ResetAsync();
  EXPECT_TRUE(solo->Bundle->unloaded());
  EXPECT_TRUE(manager->Loaded().empty());
  EXPECT_EQ(manager->Manifest(), before);  // until the new one has loaded
  ASSERT_TRUE(RunUntil([&] { return manager->Manifest() != before; }));
  // The wait above would also end if the manifest had become null, which differs from the old one
  // too, so that is ruled out here.
  ASSERT_TRUE(manager->Manifest());
  EXPECT_EQ(manager->GetDependencies("b.bundle"), std::vector<std::string>{"d.bundle"});
  EXPECT_EQ(Load("a.bundle")->DependencyCount(), 1);
}

TEST_F(BundleManagerTest, ASecondManagerLogsAnErrorAndTakesTheInstance) {
  // Taken before the second component is added, because adding it replaces the instance. The
  // single log line also shows that the fixture's own manager did not count as a second one.
  auto first = BundleManager::Instance();
  auto second = engine::GameObject::New("second")->AddComponent<BundleManager>();
  EXPECT_EQ(BundleManager::Instance().get(), second.get());
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(log->CountContaining("a second manager woke"), 1u);
}
