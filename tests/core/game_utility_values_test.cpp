/*
 * Covers value conversions, random numbers, time and scene helpers, by direct C++ calls and then
 * again through the GameUtility table in Lua. The direct scene tests share a small object tree and
 * a player that steps frames. Destruction asked for by a helper takes effect in a later Step, so
 * several checks come in pairs, before and after it. In the script tests a LuaHostFixture
 * evaluates expressions to text, and failures that are typed exceptions in C++ are expected as Lua
 * errors.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <thread>

#include "core/utility/SceneUtility.h"
#include "core/utility/ValueUtility.h"
#include "engine/Behaviour.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystemBehaviour.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/LuaHostFixture.h"

using core::AnyValue;
using core::SceneUtility;
using core::ValueUtility;
using core::OtherValue;
using engine::GameObject;
using engine::Ref;

namespace {

// ---- values ----

struct IntCase {
  AnyValue in;
  int64_t expected;
};

TEST(GameUtilityValues, ToIntRoundsHalfToEvenAndParsesDecimalTexts) {
  // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is judged after
  // rounding, so 2147483647.4 still fits, and -2147483648.5 goes to the even -2147483648 and fits
  // too. An absent value counts as 0, and a text may have a sign and white space around it.
  const IntCase cases[] = {
      {std::monostate{}, 0}, {2.5, 2},     {3.5, 4},     {-2.5, -2},  {-3.5, -4},   {2.4999, 2},
      {0.5, 0},              {1.5, 2},     {true, 1},    {false, 0},  {std::string("12"), 12},
      {std::string("  -7\t"), -7},         {std::string("+3"), 3},    {std::string("-2147483648"), INT32_MIN},
      {2147483647.4, INT32_MAX},           {-2147483648.5, INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueUtility::ToInt(c.in), c.expected) << c.expected;
}

TEST(GameUtilityValues, ToIntFailures) {
  // A text must be one whole decimal number: a fraction, a hex prefix, a second sign or a gap
  // inside it is a conversion error, not a partial result.
  for (const char* text : {"1.5", "", " ", "12a", "a12", "- 1", "+-1", "0x10", "1 2"})
    EXPECT_THROW(ValueUtility::ToInt(std::string(text)), core::ValueConversionError) << "'" << text << "'";
  // A number that does not fit is a different error from a text that is no number. 2147483647.5
  // lies halfway and goes to the even 2147483648, one past INT32_MAX. NaN and infinity count as
  // overflow as well.
  for (const AnyValue& v : {AnyValue(2147483647.5), AnyValue(-2147483649.0), AnyValue(std::nan("")),
                            AnyValue(HUGE_VAL), AnyValue(std::string("2147483648")), AnyValue(std::string("-99999999999"))})
    EXPECT_THROW(ValueUtility::ToInt(v), core::ValueOverflowError);
  try {
    // The text inside OtherValue has to reach the message, so that a caller can see what kind of
    // value was passed.
    ValueUtility::ToInt(OtherValue{"table"});
    FAIL() << "a table converted";
  } catch (const core::ValueConversionError& e) {
    EXPECT_NE(std::string(e.what()).find("table"), std::string::npos);
  }
}

TEST(GameUtilityValues, ToLongUsesTheSixtyFourBitRange) {
  // Doubles near 1e15 are 1/8 apart, so the added half is exact and the tie goes down to the even
  // 1000000000000000.
  EXPECT_EQ(ValueUtility::ToLong(1e15 + 0.5), 1000000000000000);
  // -2^63 is exact as a double and equals INT64_MIN, but +2^63, tested below, is one past
  // INT64_MAX. The range has to be checked before a cast, which would be undefined for that value.
  EXPECT_EQ(ValueUtility::ToLong(-9223372036854775808.0), INT64_MIN);
  // INT64_MAX has no exact double, so the text has to be parsed as an integer: by way of a double
  // it would become 2^63 and overflow.
  EXPECT_EQ(ValueUtility::ToLong(std::string("9223372036854775807")), INT64_MAX);
  EXPECT_EQ(ValueUtility::ToLong(std::string("-9223372036854775808")), INT64_MIN);
  EXPECT_EQ(ValueUtility::ToLong(4294967296.0), 4294967296);
  EXPECT_THROW(ValueUtility::ToLong(9223372036854775808.0), core::ValueOverflowError);
  EXPECT_THROW(ValueUtility::ToLong(std::string("9223372036854775808")), core::ValueOverflowError);
  EXPECT_THROW(ValueUtility::ToLong(std::string("1e3")), core::ValueConversionError);
}

TEST(GameUtilityValues, ToRoundedFloatRoundsTheSinglePrecisionValue) {
  struct Case {
    AnyValue in;
    float expected;
  };
  // The input becomes a single first, and the side of the half on which that single falls decides.
  // 1.235 turns into about 1.2350000143 and goes up to 1.24; the text 2.345 turns into about
  // 2.3450000286 and gives 2.35. Texts may have spaces around them, group commas, an exponent or a
  // leading point.
  const Case cases[] = {
      {std::monostate{}, 0.0f},
      {1.005, 1.0f},  // as a single 1.005 is 1.00499999523
      {1.235, 1.24f},
      {0.125, 0.12f},  // exactly halfway: to even
      {0.375, 0.38f},
      {-2.675, -2.67f},  // as a single just above -2.675
      {3.0, 3.0f},
      {true, 1.0f},
      {std::string(" 2.345 "), 2.35f},
      {std::string("1,234.5"), 1234.5f},
      {std::string("-1e2"), -100.0f},
      {std::string(".5"), 0.5f},
      {1e20, 1e20f},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueUtility::ToRoundedFloat(c.in), c.expected) << c.expected;
  // Beyond the range of a single the result is infinity, not the overflow error that ToInt gives.
  EXPECT_TRUE(std::isinf(ValueUtility::ToRoundedFloat(1e300)));
  EXPECT_TRUE(std::isnan(ValueUtility::ToRoundedFloat(std::string("NaN"))));
  // A comma may group digits but needs one before it: 1,234.5 parses and ,5 does not.
  for (const char* text : {"", "abc", "1.2.3", ",5", "1e", "--1"})
    EXPECT_THROW(ValueUtility::ToRoundedFloat(std::string(text)), core::ValueConversionError) << text;
  EXPECT_THROW(ValueUtility::ToRoundedFloat(OtherValue{"function"}), core::ValueConversionError);
}

TEST(GameUtilityValues, TextAfterUnderscore) {
  // The last underscore counts, so icon_big_7 gives 7. A text without one comes back whole, and
  // one that ends in it gives nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"icon_big_7", "7"}, {"plain", "plain"}, {"ends_", ""}, {"_", ""}, {"", ""}, {"_lead", "lead"}};
  for (auto [in, out] : cases) EXPECT_EQ(ValueUtility::TextAfterUnderscore(in), out) << in;
}

TEST(GameUtilityValues, RandomFormsStayInRange) {
  // If RandomInt wrongly included its upper bound, 200 draws would miss it with a chance of about
  // (3/4)^200.
  for (int i = 0; i < 200; ++i) {
    // The upper bound is excluded for integers, leaving 1, 2 or 3, while the float form is allowed
    // to reach it.
    int32_t n = ValueUtility::RandomInt(1, 4);
    EXPECT_TRUE(n >= 1 && n < 4) << n;
    float f = ValueUtility::RandomFloat(0.5f, 0.75f);
    EXPECT_TRUE(f >= 0.5f && f <= 0.75f) << f;
  }
}

// ---- time ----

// Sets TZ for the scope and restores it.
struct ZoneScope {
  std::string old;
  // Tells an unset TZ from an empty one, since the first is restored with unsetenv and the second
  // with setenv.
  bool had;
  explicit ZoneScope(const char* zone) : had(std::getenv("TZ") != nullptr) {
    // Copied before setenv runs, because the pointer from getenv may no longer be valid after the
    // environment changes.
    if (had) old = std::getenv("TZ");
    setenv("TZ", zone, 1);
    // Makes the C library take up the new TZ at once. The variable belongs to the whole process,
    // so other threads must not depend on the zone during the scope.
    tzset();
  }
  ~ZoneScope() {
    if (had) setenv("TZ", old.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
};

TEST(GameUtilityTime, UnixTimeMillisIsUtcMillisecondsIndependentOfTheZone) {
  int64_t now = ValueUtility::UnixTimeMillis();
  int64_t seconds = static_cast<int64_t>(std::time(nullptr));
  // The two clocks are read one after the other and the second may turn over in between, so a
  // difference of 1 is accepted.
  EXPECT_LE(std::llabs(now / 1000 - seconds), 1);
  int64_t shifted;
  {
    // Tokyo is nine hours ahead of UTC: a reading in local time would jump by 32,400,000 ms, far
    // over the 1000 allowed below.
    ZoneScope zone("Asia/Tokyo");
    shifted = ValueUtility::UnixTimeMillis();
  }
  EXPECT_GE(shifted, now);
  EXPECT_LT(shifted - now, 1000);
  // The sleep lasts at least 50 ms, so a count in seconds would fail the lower bound and one in
  // microseconds, 50000 or more, the upper.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  int64_t later = ValueUtility::UnixTimeMillis();
  EXPECT_GE(later - now, 50);
  EXPECT_LT(later - now, 1000);
}

TEST(GameUtilityTime, NowStringIsTheLocalDateAndTime) {
  // With the local zone set to UTC, the local year in the text can be compared with the one from
  // gmtime_r.
  ZoneScope zone("UTC");
  std::string text = ValueUtility::NowString();
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)"))) << text;
  std::time_t t = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char year[8];
  std::strftime(year, sizeof year, "%Y", &utc);
  // Two fields of two digits, each with its slash, take up indexes 0 to 5, so the year starts at
  // 6.
  EXPECT_EQ(text.substr(6, 4), year);
  EXPECT_TRUE(ValueUtility::AlwaysTrue());
}

// ---- scene objects ----

struct GameUtilityScene : ::testing::Test {
  // Stands first so that the player exists before the objects are made and is destroyed after the
  // references to them.
  engine::Player player;
  // Members are initialised in the order of declaration, and each Child call reads a parent
  // declared above it, so the order must stay. The tree is root/panel/button/label, with other
  // beside panel.
  Ref<GameObject> root = GameObject::New("root");
  Ref<GameObject> panel = Child(root, "panel");
  Ref<GameObject> button = Child(panel, "button");
  Ref<GameObject> label = Child(button, "label");
  Ref<GameObject> other = Child(root, "other");

  static Ref<GameObject> Child(const Ref<GameObject>& parent, const std::string& name) {
    auto go = GameObject::New(name);
    go->transform()->SetParent(parent->transform());
    return go;
  }
};

TEST_F(GameUtilityScene, FindChildAndSiblingByPath) {
  struct Case {
    const char* path;
    Ref<GameObject>* expected;  // null: not found
  };
  // A path is followed step by step from the start and not searched for: label lies under button,
  // so panel/label finds nothing.
  const Case below_root[] = {{"panel", &panel}, {"panel/button/label", &label}, {"panel/label", nullptr},
                             {"missing", nullptr}, {"other", &other}};
  for (const auto& c : below_root) {
    auto found = SceneUtility::FindChild(root, c.path);
    auto foundByTransform = SceneUtility::FindChild(root->transform(), c.path);
    EXPECT_EQ(found.get(), c.expected ? c.expected->get() : nullptr) << c.path;
    EXPECT_EQ(foundByTransform.get(), found.get()) << c.path;
  }
  EXPECT_EQ(SceneUtility::FindSibling(panel, "other").get(), other.get());
  // The path starts at the parent. For button that is panel, so the path has to name button again
  // to reach label.
  EXPECT_EQ(SceneUtility::FindSibling(button->transform(), "button/label").get(), label.get());
  EXPECT_FALSE(SceneUtility::FindSibling(panel, "nope"));
  // An object without a parent is an error, unlike a path that leads nowhere, which gives an empty
  // reference.
  EXPECT_THROW(SceneUtility::FindSibling(root, "panel"), core::NoParentError);
  EXPECT_THROW(SceneUtility::FindChild(Ref<GameObject>(), "panel"), engine::MissingReferenceError);
}

TEST_F(GameUtilityScene, DestroyChildrenWaitsForTheEndOfTheFrame) {
  auto third = Child(panel, "third");
  auto second = Child(panel, "second");
  // Held on to so that it refers to a destroyed transform after the step; the last call must
  // accept that as it accepts an unset one.
  Ref<engine::Transform> gone = label->transform();
  ASSERT_EQ(panel->transform()->childCount(), 3);
  SceneUtility::DestroyChildren(panel->transform());
  // The destruction is only queued: the count and the references hold until Step has finished the
  // frame.
  EXPECT_EQ(panel->transform()->childCount(), 3);
  EXPECT_TRUE(button && second && third);
  player.Step();
  EXPECT_EQ(panel->transform()->childCount(), 0);
  // label is a grandchild of panel and goes together with button.
  EXPECT_FALSE(button || second || third || label);
  EXPECT_TRUE(panel);
  SceneUtility::DestroyChildren(Ref<engine::Transform>());  // missing: nothing
  SceneUtility::DestroyChildren(gone);
}

TEST_F(GameUtilityScene, CanvasOrderAndRemoval) {
  // panel has no Canvas, so one is added with overrideSorting switched on. The Canvas that button
  // already has keeps its own flag.
  SceneUtility::SetCanvasOrder(panel, 5);
  auto added = panel->GetComponent<engine::Canvas>();
  ASSERT_TRUE(added);
  EXPECT_TRUE(added->overrideSorting);
  EXPECT_EQ(added->sortingOrder, 5);

  auto existing = button->AddComponent<engine::Canvas>();
  SceneUtility::SetCanvasOrder(button, -3);
  EXPECT_FALSE(existing->overrideSorting);  // only the order changes
  EXPECT_EQ(existing->sortingOrder, -3);
  EXPECT_EQ(button->GetComponents<engine::Canvas>().size(), 1u);

  SceneUtility::RemoveCanvas(other);  // none: nothing
  EXPECT_FALSE(other->GetComponent<engine::Canvas>());
  SceneUtility::RemoveCanvas(panel);
  player.Step();
  EXPECT_TRUE(added) << "removed before 0.1 s";
  // Stops as soon as the reference turns empty. The bound of 60 steps makes a Canvas that stays
  // fail the test instead of hanging it.
  for (int i = 0; i < 60 && added; ++i) player.Step();
  EXPECT_FALSE(added);
  EXPECT_TRUE(panel);
}

TEST_F(GameUtilityScene, WorldCornersDropdownsAndDragThreshold) {
  auto rect = panel->AddComponent<engine::RectTransform>();
  rect->SetSizeDelta({2, 2});
  // The nines mark untouched entries: a call with an unset rect must leave the vector as it was.
  std::vector<engine::Vector3> corners(4, engine::Vector3{9, 9, 9});
  SceneUtility::GetWorldCorners(Ref<engine::RectTransform>(), corners);
  EXPECT_EQ(corners[0], (engine::Vector3{9, 9, 9}));
  // A 2 by 2 rect centred on the origin reaches from -1 to 1 on both axes; index 0 is the lower
  // left corner and index 2 the upper right.
  SceneUtility::GetWorldCorners(rect, corners);
  EXPECT_EQ(corners[0], (engine::Vector3{-1, -1, 0}));
  EXPECT_EQ(corners[2], (engine::Vector3{1, 1, 0}));

  auto dropdown = button->AddComponent<engine::Dropdown>();
  SceneUtility::AddDropdownOption(dropdown, "one");
  SceneUtility::AddDropdownOption(dropdown, "two");
  ASSERT_EQ(dropdown->options.size(), 2u);
  EXPECT_EQ(dropdown->options[1].text, "two");
  EXPECT_EQ(dropdown->captionText, "");  // not refreshed
  dropdown->RefreshShownValue();
  EXPECT_EQ(dropdown->captionText, "one");
  // Clearing takes the caption away by itself, while adding needs RefreshShownValue before the
  // caption shows.
  SceneUtility::ClearDropdownOptions(dropdown);
  EXPECT_TRUE(dropdown->options.empty());
  EXPECT_EQ(dropdown->captionText, "");

  // Has to come before other gets its event system, because the threshold is stored on that
  // component and there is none yet.
  EXPECT_THROW(SceneUtility::SetDragThreshold(20), core::NoEventSystemError);
  auto es = other->AddComponent<engine::EventSystemBehaviour>();
  SceneUtility::SetDragThreshold(20);
  EXPECT_EQ(es->pixelDragThreshold, 20);
}

// A component that is not a transform, for the component form of FindComponent.
class Marker : public engine::Behaviour {};

TEST_F(GameUtilityScene, GenericComponentHelpers) {
  // Two old Markers, to show that the helper removes all that are there and not just the first.
  auto first = button->AddComponent<Marker>();
  auto second = button->AddComponent<Marker>();
  auto fresh = SceneUtility::AddFreshComponent<Marker>(button);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(button->GetComponents<Marker>().size(), 3u);  // the old ones go at the end of the frame
  player.Step();
  EXPECT_FALSE(first || second);
  ASSERT_EQ(button->GetComponents<Marker>().size(), 1u);
  EXPECT_EQ(button->GetComponent<Marker>().get(), fresh.get());
  EXPECT_FALSE(SceneUtility::AddFreshComponent<Marker>(Ref<GameObject>()));
  // Given a component, the helper works on that component's object. The one passed here is itself
  // an old Marker, so the next Step destroys it and leaves viaComponent as the single one on
  // button.
  auto viaComponent = SceneUtility::AddFreshComponent<Marker>(Ref<engine::Component>(fresh));
  EXPECT_TRUE(viaComponent);
  player.Step();

  EXPECT_EQ(SceneUtility::FindComponent<Marker>(root, "panel/button").get(), viaComponent.get());
  EXPECT_EQ(SceneUtility::FindComponent<Marker>(root->transform(), "panel/button").get(), viaComponent.get());
  EXPECT_FALSE(SceneUtility::FindComponent<Marker>(root, "panel"));  // found, no Marker
  EXPECT_FALSE(SceneUtility::FindComponent<Marker>(root, "nope"));
  EXPECT_FALSE(SceneUtility::FindComponent<Marker>(Ref<GameObject>(), "panel"));

  auto onPanel = panel->AddComponent<Marker>();
  // The component form starts at the object that owns the component, here panel.
  EXPECT_EQ(SceneUtility::FindComponent<Marker>(onPanel, "button").get(), viaComponent.get());
  // This form throws for a path that is not found and for an unset start, where the object form
  // above gives an empty reference.
  EXPECT_THROW(SceneUtility::FindComponent<Marker>(onPanel, "nope"), engine::MissingReferenceError);
  EXPECT_THROW(SceneUtility::FindComponent<Marker>(Ref<Marker>(), "button"), engine::MissingReferenceError);
}

// ---- through scripts ----

TEST(GameUtilityScripts, ConversionsTextAndTime) {
  reelhost::test::LuaHostFixture f;
  // Eval returns text, so results are compared as strings. select('#', ...) counts return values:
  // 0 means that Ignore returns nothing at all, not a nil. 2^40 + 0.5 is a tie that goes to the
  // even 1099511627776, a result too large for ToInt.
  const std::pair<const char*, const char*> cases[] = {
      {"GameUtility.ToInt(2.5)", "2"},
      {"GameUtility.ToInt(3.5)", "4"},
      {"GameUtility.ToInt(nil)", "0"},
      {"GameUtility.ToInt('12')", "12"},
      {"GameUtility.ToInt(true)", "1"},
      {"GameUtility.ToLong(2^40 + 0.5)", "1099511627776"},
      {"GameUtility.ToRoundedFloat(1.005)", "1"},
      {"GameUtility.ToRoundedFloat('2.5')", "2.5"},
      {"GameUtility.TextAfterUnderscore('a_b_c')", "c"},
      {"GameUtility.TextAfterUnderscore('abc_')", ""},
      {"GameUtility.AlwaysTrue()", "true"},
      {"select('#', GameUtility.Ignore('x'))", "0"},
      {"type(GameUtility.UnixTimeMillis())", "number"},
      {"GameUtility.UnixTimeMillis() > 1.6e12", "true"},
      {"type(GameUtility.NowString())", "string"},
      {"math.floor(GameUtility.Random(1, 2)) == 1", "true"},
  };
  for (auto [expr, expected] : cases) EXPECT_EQ(f.Eval(expr), expected) << expr;
  // The one random function takes the float form: over many calls some result has a fraction.
  EXPECT_EQ(f.Eval("(function() for i = 1, 200 do local r = GameUtility.Random(1, 10) "
                   "if r ~= math.floor(r) then return true end end return false end)()"),
            "true");
  // The excluded upper bound holds through the binding too: RandomInt(1, 3) may give 1 or 2 and
  // nothing else.
  EXPECT_EQ(f.Eval("(function() for i = 1, 200 do local r = GameUtility.RandomInt(1, 3) "
                   "if r ~= 1 and r ~= 2 then return false end end return true end)()"),
            "true");
}

TEST(GameUtilityScripts, FailuresBecomeLuaErrors) {
  reelhost::test::LuaHostFixture f;
  const std::pair<const char*, const char*> cases[] = {
      {"GameUtility.ToInt('1.5')", "correct format"},
      {"GameUtility.ToInt(2^40)", "too large"},
      {"GameUtility.ToInt({})", "table"},
      {"GameUtility.FindSibling(GameObject.New('lonely'), 'x')", "no parent"},
      {"GameUtility.SetDragThreshold(5)", "event system"},
      {"GameUtility.RandomInt(1.5, 3)", "integer"},
  };
  for (auto [expr, part] : cases) {
    // pcall turns a raised error into false and a message. Joined into one string, the front shows
    // that the call failed and the rest can be searched for the expected part.
    auto r = f.host->RunChunk(std::string("local ok, e = pcall(function() return ") + expr +
                              " end) return tostring(ok) .. ' ' .. tostring(e)");
    // Ends the test before front() is called on an empty result, which would be undefined.
    ASSERT_FALSE(r.empty()) << expr;
    std::string text(r.front().ToStringView());
    EXPECT_EQ(text.rfind("false ", 0), 0u) << expr << ": " << text;
    EXPECT_NE(text.find(part), std::string::npos) << expr << ": " << text;
  }
}

TEST(GameUtilityScripts, SceneObjects) {
  // The names are globals on purpose: a local would be gone when this chunk ends, and the later
  // Eval and RunChunk calls use them.
  reelhost::test::LuaHostFixture f(R"lua(
    root = GameObject.New('root')
    panel = GameObject.New('panel'); panel.transform:SetParent(root.transform)
    for i = 1, 3 do GameObject.New('item' .. i).transform:SetParent(panel.transform) end
    other = GameObject.New('other'); other.transform:SetParent(root.transform)
  )lua");
  EXPECT_EQ(f.Eval("GameUtility.FindChild(root, 'panel/item2').name"), "item2");
  // The lookup must give a value that compares equal to the one the script already holds for the
  // same object.
  EXPECT_EQ(f.Eval("GameUtility.FindChild(root.transform, 'panel') == panel"), "true");
  EXPECT_EQ(f.Eval("GameUtility.FindChild(root, 'nope')"), "nil");
  EXPECT_EQ(f.Eval("GameUtility.FindSibling(panel, 'other') == other"), "true");

  f.host->RunChunk("GameUtility.DestroyChildren(panel.transform) GameUtility.DestroyChildren(nil)");
  EXPECT_EQ(f.Eval("panel.transform.childCount"), "3");
  f.player->Step();
  EXPECT_EQ(f.Eval("panel.transform.childCount"), "0");

  f.host->RunChunk("GameUtility.SetCanvasOrder(panel, 7) canvas = panel:GetComponent('Canvas')");
  EXPECT_EQ(f.Eval("canvas.sortingOrder .. ' ' .. tostring(canvas.overrideSorting)"), "7 true");

  // same shows that the function returns the very table it was given. short has one entry instead
  // of four: the two calls with it leave that entry at 5 and together log one error.
  f.host->RunChunk(R"lua(
    rect = other:AddComponent('RectTransform')
    rect.sizeDelta = Vector2.New(4, 2)
    corners = { Vector3.New(), Vector3.New(), Vector3.New(), Vector3.New() }
    same = GameUtility.GetWorldCorners(rect, corners) == corners
    short = { Vector3.New(5, 5, 5) }
    GameUtility.GetWorldCorners(rect, short)
    GameUtility.GetWorldCorners(nil, short)
  )lua");
  EXPECT_EQ(f.Eval("same"), "true");
  // Half of 4 by 2 gives 2 and 1 around the origin. Lua counts from 1, so entries 1 and 3 are the
  // corners at 0 and 2 in C++.
  EXPECT_EQ(f.Eval("corners[1].x .. ',' .. corners[1].y .. ' ' .. corners[3].x .. ',' .. corners[3].y"), "-2,-1 2,1");
  EXPECT_EQ(f.Eval("short[1].x"), "5");
  EXPECT_EQ(f.Errors("GetWorldCorners"), 1u);

  // The EventSystem is added before SetDragThreshold, which raises an error without one.
  f.host->RunChunk(R"lua(
    dd = other:AddComponent('Dropdown')
    GameUtility.AddDropdownOption(dd, 'red')
    GameUtility.AddDropdownOption(dd, 'blue')
    before = dd.captionText
    dd:RefreshShownValue()
    after = dd.captionText
    GameUtility.ClearDropdownOptions(dd)
    other:AddComponent('EventSystem')
    GameUtility.SetDragThreshold(30)
  )lua");
  EXPECT_EQ(f.Eval("before .. '|' .. after .. '|' .. dd.optionCount .. '|' .. dd.captionText"), "|red|0|");
  // Read from C++ to show that the value set by the script reached the component the script had
  // just added.
  EXPECT_EQ(engine::EventSystemBehaviour::current()->pixelDragThreshold, 30);
}

}  // namespace
