// What a prefab's values do to the engine components through their field lists: setters that
// clamp or stay quiet, numbers out of a member's range, and the parts of value members.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/SerializedField.h"
#include "engine/assets/Prefab.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Toggle.h"

using namespace engine;

namespace {

class ComponentFields : public ::testing::Test {
 protected:
  template <class T>
  Ref<T> Add() {
    return go->AddComponent<T>();
  }
  // Finds the field by the component's own type name and writes through its setter, as opposed to
  // touching the member directly. ASSERT_TRUE needs a void function and leaves only this helper,
  // so after an unknown field the calling test still runs on, already marked as failed.
  static void Set(Component& c, std::string_view field, const FieldValue& v) {
    const ComponentField* f = TypeRegistry::Instance().FindField(c.TypeName(), field);
    ASSERT_TRUE(f) << c.TypeName() << "." << field;
    f->set(c, v);
  }
  Player player;
  // Declared after the player, so it is created while a player exists and its reference is
  // released first.
  Ref<GameObject> go = GameObject::New("fields");
};

TEST_F(ComponentFields, AMovementTypeOutsideTheEnumLeavesTheScrollRectsAsItIs) {
  auto sr = Add<ScrollRect>();
  struct Case {
    double given;
    ScrollRect::MovementType after;
  };
  // The cases share one ScrollRect, so their order matters: 2 selects Clamped, then 7, 1.5 and -1
  // must each leave it there, and 0 shows that a valid number still gets through afterwards.
  for (const Case& c : std::vector<Case>{{2, ScrollRect::MovementType::Clamped},
                                         {7, ScrollRect::MovementType::Clamped},
                                         {1.5, ScrollRect::MovementType::Clamped},
                                         {-1, ScrollRect::MovementType::Clamped},
                                         {0, ScrollRect::MovementType::Unrestricted}}) {
    Set(*sr, "movementType", c.given);
    EXPECT_EQ(sr->movementType, c.after) << c.given;
  }
  Set(*sr, "movementType", std::string("Clamped"));  // not a number: left as it is
  // The loop ended on Unrestricted, so a string that was matched by enumerator name would show up
  // here as Clamped.
  EXPECT_EQ(sr->movementType, ScrollRect::MovementType::Unrestricted);
}

TEST_F(ComponentFields, PrefabValuesOfTogglesAndScrollbarsRaiseNoEvent) {
  auto toggle = Add<Toggle>();
  auto bar = GameObject::New("bar")->AddComponent<Scrollbar>();
  int events = 0;
  // Both listeners are attached before the first write and share one counter, so a single check
  // for zero covers the toggle and the scrollbar.
  toggle->onValueChanged.AddListener([&](bool) { ++events; });
  bar->onValueChanged.AddListener([&](float) { ++events; });
  Set(*toggle, "isOn", true);
  Set(*bar, "value", 0.25);
  Set(*bar, "size", 3.0);  // through the clamping setter
  EXPECT_TRUE(toggle->isOn());
  EXPECT_FLOAT_EQ(bar->value(), 0.25f);
  EXPECT_FLOAT_EQ(bar->size(), 1.0f);
  EXPECT_EQ(events, 0);
}

TEST_F(ComponentFields, ValueMembersAreSetPartByPartAndClampedToTheirType) {
  auto group = Add<VerticalLayoutGroup>();
  auto scaler = Add<CanvasScaler>();
  // The member is an int, so the fraction is dropped: 3.9 becomes 3.
  Set(*group, "padding.left", 3.9);
  // Far beyond int, where a plain cast would be undefined behaviour; the setter has to stop at the
  // largest int.
  Set(*group, "padding.bottom", 1e20);
  Set(*scaler, "referenceResolution.y", 1080.0);
  EXPECT_EQ(group->padding, (RectOffset{3, 0, 0, std::numeric_limits<int>::max()}));
  // Only y was written; x must stay at 800.
  EXPECT_EQ(scaler->referenceResolution.x, 800);
  EXPECT_EQ(scaler->referenceResolution.y, 1080);
  // Reading goes through a double even though the member is an int; std::get would throw if the
  // getter returned another alternative.
  EXPECT_EQ(std::get<double>(TypeRegistry::Instance().FindField("VerticalLayoutGroup", "padding.left")->get(*group)),
            3.0);
}

}  // namespace

// A copy of a live object keeps what its graphics look like (colour, alignment, overflow, image
// type and fill), as a cloned table cell must; a prefab sets a colour by its parts.
TEST(ComponentFieldCopies, ACopyOfALiveObjectLooksLikeTheOriginal) {
  Player player;
  auto original = GameObject::New("cell");
  auto image = original->AddComponent<Image>();
  image->color = {1, 0, 0, 0.5f};
  image->type = Image::Type::Filled;
  image->fillMethod = Image::FillMethod::Horizontal;
  image->SetFillAmount(0.25f);
  auto label = GameObject::New("label");
  // The label hangs under the cell, so the copy must include children too; it is found again below
  // with GetChild(0).
  label->transform()->SetParent(original->transform());
  auto text = label->AddComponent<Text>();
  text->color = {0, 1, 0, 1};
  text->alignment = TextAnchor::MiddleCenter;
  text->horizontalOverflow = HorizontalWrapMode::Overflow;
  text->verticalOverflow = VerticalWrapMode::Overflow;

  auto copy = engine::Instantiate(original);
  auto copiedImage = copy->GetComponent<Image>();
  ASSERT_TRUE(copiedImage);
  EXPECT_EQ(copiedImage->color, (Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(copiedImage->type, Image::Type::Filled);
  EXPECT_EQ(copiedImage->fillMethod, Image::FillMethod::Horizontal);
  EXPECT_FLOAT_EQ(copiedImage->fillAmount(), 0.25f);
  auto copiedText = copy->transform()->GetChild(0)->gameObject()->GetComponent<Text>();
  ASSERT_TRUE(copiedText);
  EXPECT_EQ(copiedText->color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(copiedText->alignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(copiedText->horizontalOverflow, HorizontalWrapMode::Overflow);
  EXPECT_EQ(copiedText->verticalOverflow, VerticalWrapMode::Overflow);

  const ComponentField* red = TypeRegistry::Instance().FindField("Image", "color.r");
  ASSERT_TRUE(red);
  // Writing one part must keep the others: {1, 0, 0, 0.5} becomes {0.2, 0, 0, 0.5}.
  red->set(*copiedImage, 0.2);
  EXPECT_EQ(copiedImage->color, (Color{0.2f, 0, 0, 0.5f}));
}
