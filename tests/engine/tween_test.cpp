// The tween library's stand-in on game time: values at given times for eases, loops and delays;
// completion, Complete and Kill with and without completing (OnComplete exactly once); kills by
// target and of everything, also from a callback; targets destroyed under a tween; sequences;
// the shortcuts' snapping, short-way rotation, punches, and shakes repeatable from a seed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/tween/DOTween.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine::tween;
using engine::Vector3;

namespace {

constexpr int kFps = 8;  // 0.125 s frames: every time below is a whole number of frames, exactly

// GoogleTest builds a new fixture for each test, so each one starts with its own Player. The frame
// rate is set in SetUp, after the Player has been constructed.
struct TweenFixture : ::testing::Test {
  std::unique_ptr<engine::Player> player = std::make_unique<engine::Player>();
  void SetUp() override { engine::Application::SetTargetFrameRate(kFps); }
  // Runs frames until `seconds` of game time have been given to tweens made before the first.
  void Play(double seconds) {
    // Turns seconds into whole frames, as 0.25 * 8 = 2. Rounding, rather than truncating, keeps a
    // product just under a whole number from losing a frame.
    for (int i = 0, n = static_cast<int>(std::lround(seconds * kFps)); i < n; ++i) player->Step();
  }
};

// ---- values on game time ----------------------------------------------------------------

struct ValueCase {
  // A row of the table for a tween from 0 to 1 in one second. The time in `at` counts from the
  // tween's creation and so includes the delay: a delay of 0.5 read at 1.0 is half a second of
  // movement.
  const char* name;
  Ease ease;
  int loops;
  LoopType loopType;
  float delay;
  double at;
  float expected;
};

// Takes WithParamInterface instead of TestWithParam, since the latter would bring in a second
// ::testing::Test base beside the fixture's.
class TweenValues : public TweenFixture, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(TweenValues, FromZeroToOneInOneSecond) {
  const auto& c = GetParam();
  float value = 0;
  // The arguments are getter, setter, end value and duration. Both lambdas refer to the local
  // variable, so frames may be stepped only while it is in scope; the same holds for the other
  // tests here.
  auto t = DOTween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f);
  t->SetEase(c.ease).SetLoops(c.loops, c.loopType).SetDelay(c.delay);
  Play(c.at);
  EXPECT_NEAR(value, c.expected, 1e-5f) << c.name;
}

// Out-quad at half time is 1 - 0.5 * 0.5 = 0.75. At 1.25 s the second loop is a quarter in:
// Restart shows 0.25, Yoyo runs backwards and shows 1 - 0.25 = 0.75, and Incremental adds the
// finished loop to get 1.25. A loop count of -1 does not end, so 5.5 s is halfway through the
// sixth loop.
INSTANTIATE_TEST_SUITE_P(
    Tween, TweenValues,
    ::testing::Values(ValueCase{"linear a quarter in", Ease::Linear, 1, LoopType::Restart, 0, 0.25, 0.25f},
                      ValueCase{"linear at the end", Ease::Linear, 1, LoopType::Restart, 0, 1.0, 1.0f},
                      ValueCase{"linear past the end stays", Ease::Linear, 1, LoopType::Restart, 0, 1.5, 1.0f},
                      ValueCase{"the default ease is out-quad", Ease::Unset, 1, LoopType::Restart, 0, 0.5, 0.75f},
                      ValueCase{"in-quad halfway", Ease::InQuad, 1, LoopType::Restart, 0, 0.5, 0.25f},
                      ValueCase{"in-out-sine halfway", Ease::InOutSine, 1, LoopType::Restart, 0, 0.5, 0.5f},
                      ValueCase{"restart loop starts over", Ease::Linear, 2, LoopType::Restart, 0, 1.25, 0.25f},
                      ValueCase{"yoyo loop comes back", Ease::Linear, 2, LoopType::Yoyo, 0, 1.25, 0.75f},
                      ValueCase{"yoyo ends where it began", Ease::Linear, 2, LoopType::Yoyo, 0, 2.5, 0.0f},
                      ValueCase{"incremental loop goes on", Ease::Linear, 3, LoopType::Incremental, 0, 1.25, 1.25f},
                      ValueCase{"endless loops keep going", Ease::Linear, -1, LoopType::Restart, 0, 5.5, 0.5f},
                      ValueCase{"waits out its delay", Ease::Linear, 1, LoopType::Restart, 0.5f, 0.25, 0.0f},
                      ValueCase{"then plays", Ease::Linear, 1, LoopType::Restart, 0.5f, 1.0, 0.5f}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "linear at the end" becomes
      // linear_at_the_end. Two rows must not come out the same.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(TweenFixture, StartsFromTheValueWhenItsDelayEnds) {
  float value = 0;
  DOTween::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f).get()->SetEase(Ease::Linear).SetDelay(0.5f);
  Play(0.25);
  value = 6;  // changed while the tween waits
  // One second has passed in all, half of it delay. The start value is read when the delay ends,
  // so it is the 6 and not the 0 from creation: 6 + (10 - 6) * 0.5 = 8.
  Play(0.75);
  EXPECT_FLOAT_EQ(value, 8.0f);  // halfway from 6 to 10
}

TEST_F(TweenFixture, HoldsWhileTheGameIsPaused) {
  float value = 0;
  DOTween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)->SetEase(Ease::Linear);
  Play(0.25);
  // With a time scale of 0 the next eight frames still run, but they bring no game time, so the
  // tween stays at its two frames of progress.
  engine::Time::SetTimeScale(0);
  Play(1);
  EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(TweenFixture, ATweenMadeDuringAFrameMovesFromTheNextOne) {
  float value = 0;
  DOTween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)->SetEase(Ease::Linear);
  player->Step();  // the manager exists now and updates every frame
  // Declared out here because the callback assigns it during a later frame and the test goes on
  // using it.
  std::shared_ptr<Tween> second;
  float other = 0;
  auto maker = engine::GameObject::New("Maker");
  struct Make : engine::Behaviour {
    std::function<void()> f;
    // The function is emptied before it is called, so it runs in one frame and later updates do
    // not make further tweens.
    void Update() override {
      if (f) std::exchange(f, nullptr)();
    }
  };
  maker->AddComponent<Make>()->f = [&] {
    second = DOTween::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f);
    second->SetEase(Ease::Linear);
  };
  player->Step();  // Make's Start, then its Update makes the tween
  // The first frame in which the new tween moves: one frame of 1/8 s gives 0.125. Had it also
  // moved in the frame that made it, the value would be 0.25.
  player->Step();
  EXPECT_FLOAT_EQ(other, 0.125f);
}

// ---- completion and kills ---------------------------------------------------------------

TEST_F(TweenFixture, CompletesOnceAtItsEndAndIsKilled) {
  float value = 0;
  int completed = 0, killed = 0;
  auto t = DOTween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f);
  t->SetLoops(2).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
  Play(1.0);
  EXPECT_EQ(completed, 0) << "the first of two loops is not the end";
  EXPECT_TRUE(t->IsPlaying());
  // Runs to 3 s, well past the end at 2 s, so that a second call of either callback would be
  // counted.
  Play(2.0);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(killed, 1);
  EXPECT_FLOAT_EQ(value, 1.0f);
  // The test's shared pointer keeps the object alive, so its state and loop count can still be
  // read after the manager has let it go.
  EXPECT_FALSE(t->IsActive());
  EXPECT_FALSE(t->IsPlaying());
  EXPECT_EQ(t->CompletedLoops(), 2);
  EXPECT_EQ(DOTween::TotalPlayingTweens(), 0);
}

// `complete` is the argument to Kill, `expected` the value left behind and `completed` the number
// of OnComplete calls. Killed at half time, the tween either stays at 0.5 without completing, or
// jumps to 1 and completes once.
struct KillCase {
  const char* name;
  bool complete;
  float expected;
  int completed;
};

class TweenKill : public TweenFixture, public ::testing::WithParamInterface<KillCase> {};

TEST_P(TweenKill, EndsTheTween) {
  const auto& c = GetParam();
  float value = 0;
  int completed = 0, killed = 0;
  auto t = DOTween::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f);
  t->SetEase(Ease::Linear).OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
  Play(0.5);
  t->Kill(c.complete);
  t->Kill(c.complete);  // a second kill does nothing
  // Another second of frames shows that a killed tween no longer moves its value or runs its
  // callbacks.
  Play(1);
  EXPECT_FLOAT_EQ(value, c.expected);
  EXPECT_EQ(completed, c.completed);
  EXPECT_EQ(killed, 1);
  EXPECT_FALSE(t->IsActive());
}

INSTANTIATE_TEST_SUITE_P(Tween, TweenKill,
                         ::testing::Values(KillCase{"WhereItIs", false, 0.5f, 0}, KillCase{"Completing", true, 1.0f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenFixture, CompleteJumpsToTheEndOnce) {
  float value = 0;
  int completed = 0;
  auto t = DOTween::To([&] { return value; }, [&](float v) { value = v; }, 4.0f, 1.0f);
  t->OnComplete([&] { ++completed; });
  t->Complete();  // before it ever played: the start is read, then the end shown
  t->Complete();
  // Frames after Complete must not play the tween again or report its completion a second time.
  Play(1);
  EXPECT_FLOAT_EQ(value, 4.0f);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenFixture, KillByTargetEndsOnlyThatTargetsTweens) {
  auto a = engine::GameObject::New("A")->transform();
  auto b = engine::GameObject::New("B")->transform();
  auto ta = DOScale(a, Vector3{2, 2, 2}, 1);
  auto ta2 = DOMoveX(a, 5, 1);
  auto tb = DOScale(b, Vector3{3, 3, 3}, 1);
  EXPECT_TRUE(DOTween::IsTweening(a.get()));
  // Tweens are matched by the target's pointer, whatever property they change; the count is the
  // scale and the move together.
  EXPECT_EQ(DOTween::Kill(a.get()), 2);
  EXPECT_FALSE(DOTween::IsTweening(a.get()));
  EXPECT_FALSE(ta->IsActive());
  EXPECT_FALSE(ta2->IsActive());
  EXPECT_TRUE(tb->IsActive());
  // Nothing is left for this target, so even a completing kill returns 0 and does not make it jump
  // to its end.
  EXPECT_EQ(DOTween::Kill(a.get(), true), 0);
  Play(1);
  // The tweens were killed before any frame ran, so the scale is still the one the object was made
  // with.
  EXPECT_EQ(a->localScale(), (Vector3{1, 1, 1}));
  EXPECT_EQ(b->localScale(), (Vector3{3, 3, 3}));
}

TEST_F(TweenFixture, KillAllFromACallbackEndsEveryTweenWithoutCompleting) {
  float first = 0, second = 0;
  int secondCompleted = 0;
  // Ends after 0.5 s, and its callback then kills everything from inside the tween update. The
  // manager therefore has to cope with its tweens ending while it is going through them.
  DOTween::To([&] { return first; }, [&](float v) { first = v; }, 1.0f, 0.5f)->OnComplete([] { DOTween::KillAll(); });
  auto other = DOTween::To([&] { return second; }, [&](float v) { second = v; }, 1.0f, 1.0f);
  other->SetEase(Ease::Linear).OnComplete([&] { ++secondCompleted; });
  Play(2);
  EXPECT_FLOAT_EQ(first, 1.0f);
  // An upper bound, because the value depends on whether the second tween is updated before the
  // kill in that frame: 0.375 if not, 0.5 if so.
  EXPECT_LE(second, 0.5f);
  EXPECT_EQ(secondCompleted, 0);
  EXPECT_FALSE(other->IsActive());
}

TEST_F(TweenFixture, ATweenWhoseTargetIsDestroyedEndsWithoutTouchingIt) {
  auto go = engine::GameObject::New("Gone");
  int completed = 0, killed = 0;
  auto t = DOMoveX(go->transform(), 10, 1);
  t->OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
  Play(0.25);
  // Destroys the target between two frames, while the tween still has 0.75 s to go. The tween must
  // end by itself in the following second, without counting as completed.
  engine::Object::DestroyImmediate(go.get());
  Play(1);
  EXPECT_FALSE(t->IsActive());
  EXPECT_EQ(completed, 0);
}

TEST_F(TweenFixture, AShortcutNeedsALiveTarget) {
  // The empty reference is refused when the tween is made, not in a later frame, where the caller
  // would be hard to find.
  EXPECT_THROW(DOScale(engine::Ref<engine::Transform>(), Vector3{}, 1), engine::MissingReferenceError);
}

// ---- sequences --------------------------------------------------------------------------

TEST_F(TweenFixture, ASequencePlaysItsTweensAndPausesInOrder) {
  auto tr = engine::GameObject::New("Reel")->transform();
  int completed = 0, firstCompleted = 0;
  // The timeline: 0 to 2 s out to 300, 2 to 4 s back to 0, 4 to 5 s pause, 5 to 6 s scaling. The
  // checks below fall at 1, 3, 4.5 and 6 s.
  auto s = DOTween::Sequence();
  auto first = DOMoveX(tr, 300, 2, true);
  first->SetEase(Ease::Linear).OnComplete([&] { ++firstCompleted; });
  s->Append(first);
  // SetEase returns a plain reference for chaining, so shared_from_this gets back the shared
  // pointer that Append takes.
  s->Append(DOMoveX(tr, 0, 2, true)->SetEase(Ease::Linear).shared_from_this());
  s->AppendInterval(1);
  s->Append(DOScale(tr, Vector3{2, 2, 2}, 1)->SetEase(Ease::Linear).shared_from_this());
  s->OnComplete([&] { ++completed; });
  EXPECT_DOUBLE_EQ(s->Duration(), 6.0);
  Play(1);
  EXPECT_FLOAT_EQ(tr->localPosition().x, 150);
  // At 3 s the second move is half done. It reads its start when its turn comes, which is 300; had
  // it read x when it was appended, it would be moving from 0 to 0.
  Play(2);
  EXPECT_EQ(firstCompleted, 1);
  EXPECT_FLOAT_EQ(tr->localPosition().x, 150) << "halfway back from 300";
  Play(1.5);  // 4.5 s: in the pause
  EXPECT_FLOAT_EQ(tr->localPosition().x, 0);
  EXPECT_EQ(tr->localScale(), (Vector3{1, 1, 1}));
  EXPECT_EQ(completed, 0);
  Play(1.5);
  EXPECT_EQ(tr->localScale(), (Vector3{2, 2, 2}));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(s->IsActive());
  EXPECT_FALSE(first->IsActive()) << "children end with their sequence";
}

TEST_F(TweenFixture, KillingASequenceStopsItWhereItIs) {
  auto tr = engine::GameObject::New("Reel")->transform();
  int completed = 0;
  auto s = DOTween::Sequence();
  s->Append(DOMoveX(tr, 100, 1)->SetEase(Ease::Linear).shared_from_this());
  s->Append(DOMoveX(tr, 0, 1)->SetEase(Ease::Linear).shared_from_this());
  s->OnComplete([&] { ++completed; });
  Play(0.5);
  // The return value counts tweens the manager holds. Appending handed both moves to the sequence,
  // so one is killed, not three.
  EXPECT_EQ(DOTween::KillAll(false), 1) << "the children are the sequence's, not the manager's";
  Play(2);
  // Halfway through the first move. Neither the rest of it nor the move back is played after the
  // kill.
  EXPECT_FLOAT_EQ(tr->localPosition().x, 50);
  EXPECT_EQ(completed, 0);
}

// ---- shortcuts --------------------------------------------------------------------------

TEST_F(TweenFixture, MovesSnapToWholeUnitsAndKeepTheOtherAxes) {
  auto parent = engine::GameObject::New("Parent")->transform();
  // An offset and scaled parent makes world and local coordinates differ, so a tween that mixed
  // them up would miss the numbers below.
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalScale({2, 2, 2});
  auto child = engine::GameObject::New("Child")->transform();
  child->SetParent(parent);
  child->SetLocalPosition({1, 3, 4});  // world (12, 6, 8)
  DOMoveY(child, 100, 1, true)->SetEase(Ease::Linear);
  Play(0.125);  // world y 6 + 94/8 = 17.75 -> 18
  EXPECT_FLOAT_EQ(child->position().y, 18);
  EXPECT_FLOAT_EQ(child->position().x, 12);
  Play(1);
  EXPECT_FLOAT_EQ(child->position().y, 100);
  // The move works on the world position: world y 100 under a parent at y 0 with scale 2 is local
  // y 50.
  EXPECT_FLOAT_EQ(child->localPosition().y, 50);
}

TEST_F(TweenFixture, RotateTakesTheShortWayRound) {
  auto tr = engine::GameObject::New("Wheel")->transform();
  // From 0 to 270 the short way is 90 degrees backwards. Half of that is -45, which eulerAngles
  // reports as 315.
  DORotate(tr, Vector3{0, 0, 270}, 1)->SetEase(Ease::Linear);
  Play(0.5);
  EXPECT_NEAR(tr->eulerAngles().z, 315, 1e-3) << "45 degrees backwards";
  Play(0.5);
  EXPECT_NEAR(tr->eulerAngles().z, 270, 1e-3);
  // FastBeyond360 takes the angle as given instead of looking for the short way, so this covers
  // 360 degrees; the short way from 270 to 630 would be no turn at all.
  auto spin = DORotate(tr, Vector3{0, 0, 270 + 360}, 1, RotateMode::FastBeyond360);
  spin->SetEase(Ease::Linear);
  Play(0.5);  // from 270 through a whole turn: 450 at half time
  EXPECT_NEAR(tr->eulerAngles().z, 90, 1e-3);
}

TEST_F(TweenFixture, APunchSwingsAndComesBackToItsStart) {
  auto tr = engine::GameObject::New("Coin")->transform();
  tr->SetLocalPosition({5, 5, 0});
  DOPunchPosition(tr, Vector3{10, 0, 0}, 1, 2, 0.5f);
  // Starting values on the wrong side of the range, so that the first frame replaces them.
  float maxX = 0, minX = 100;
  for (int i = 0; i < kFps; ++i) {
    player->Step();
    maxX = std::max(maxX, tr->localPosition().x);
    minX = std::min(minX, tr->localPosition().x);
  }
  EXPECT_GT(maxX, 10);  // out along the punch
  EXPECT_LT(minX, 5);   // and back past the start, less far (elasticity)
  // The swing back stays within the punch times the elasticity: 5 - 10 * 0.5 = 0.
  EXPECT_GT(minX, 5 - 10 * 0.5f);
  // Compared exactly: the last frame has to restore the start itself, with no rounding left over
  // from the swings.
  EXPECT_EQ(tr->localPosition(), (Vector3{5, 5, 0}));
}

TEST_F(TweenFixture, AShakeFromTheSameSeedIsTheSameShake) {
  auto run = [&](uint32_t seed) {
    auto tr = engine::GameObject::New("Shaken")->transform();
    // The shake draws from the global generator, so it is seeded right before the tween is made. A
    // new object for each run gives the same starting scale.
    engine::Random::InitState(seed);
    DOShakeScale(tr, 1, Vector3{0.5f, 0.5f, 0}, 10, 90, true);
    std::vector<float> xs;
    // Eight frames play the whole second, so one shake is over before the next run seeds the
    // generator again.
    for (int i = 0; i < kFps; ++i) {
      player->Step();
      xs.push_back(tr->localScale().x);
      EXPECT_FLOAT_EQ(tr->localScale().z, 1) << "no strength on z";
    }
    EXPECT_EQ(tr->localScale(), (Vector3{1, 1, 1})) << "it ends at the start";
    return xs;
  };
  auto a = run(42), b = run(42), c = run(43);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // No sample strays from the start by more than the strength of 0.5; the small extra allows for
  // float rounding.
  for (float x : a) EXPECT_LE(std::abs(x - 1), 0.5f + 1e-6f);
}

TEST_F(TweenFixture, UiShortcutsTweenColourSizeAndText) {
  auto go = engine::GameObject::New("Label");
  auto image = go->AddComponent<engine::Image>();
  auto text = go->AddComponent<engine::Text>();
  auto rt = go->AddComponent<engine::RectTransform>();
  // These fractions are exact in binary, so the blended colours below can be compared with ==.
  image->color = {0.25f, 0.5f, 1, 1};
  text->text = "abcdef";
  rt->SetSizeDelta({10, 20});
  DOFade(image, 0, 1)->SetEase(Ease::Linear);
  DOSizeDelta(rt, {15, 40}, 1, true)->SetEase(Ease::Linear);
  // With the rich text flag set, tags are not counted as characters and come out whole, so the new
  // text counts as three characters: X, Y and Z.
  DOText(text, "<b>XY</b>Z", 1, true)->SetEase(Ease::Linear);
  Play(0.5);
  EXPECT_EQ(image->color, (engine::Color{0.25f, 0.5f, 1, 0.5f})) << "red, green and blue stay";
  EXPECT_EQ(rt->sizeDelta(), (engine::Vector2{13, 30})) << "12.5 snaps to 13";
  EXPECT_EQ(text->text, "<b>XY</b>def") << "half of each: 1.5 of 3 new characters rounds to 2, 3 of 6 old ones go";
  Play(0.5);
  EXPECT_EQ(text->text, "<b>XY</b>Z");
  EXPECT_EQ(rt->sizeDelta(), (engine::Vector2{15, 40}));
  // Starts from the alpha of 0 that the fade left. A quarter of the way: red 0.25 + 0.75 / 4 =
  // 0.4375, green 0.5 * 0.75 = 0.375, blue 0.75 and alpha 0.25.
  DOColor(image, {1, 0, 0, 1}, 1)->SetEase(Ease::Linear);
  Play(0.25);
  EXPECT_EQ(image->color, (engine::Color{0.4375f, 0.375f, 0.75f, 0.25f}));
}

TEST(TweenEase, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Goes through the enum by number, so an ease added after InOutBounce is not tested until the
  // bound is moved.
  for (int e = static_cast<int>(Ease::Unset); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    // Exact on purpose: a curve that missed 0 or 1 by a little would leave a finished tween beside
    // its end value.
    EXPECT_EQ(Evaluate(static_cast<Ease>(e), 0), 0) << e;
    EXPECT_EQ(Evaluate(static_cast<Ease>(e), 1), 1) << e;
    EXPECT_TRUE(std::isfinite(Evaluate(static_cast<Ease>(e), 0.37f))) << e;
  }
}

}  // namespace
