// The canvas pass end to end: UI objects under canvases drawn to the screen or a camera's
// texture, compared with golden pictures, plus the properties that pictures alone hide.
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/assets/Prefab.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/TempDir.h"
#include "tests/engine/GoldenImage.h"

using namespace engine;
using reelhost::test::ExpectMatchesGolden;

namespace {

// These are compared exactly after ToColor32, which works for red and blue because alpha 1
// replaces what lies beneath. kHalfGreen blends with its background, so no exact pixel check uses
// it, only a golden picture.
constexpr Color kRed{0.9f, 0.1f, 0.1f, 1}, kBlue{0.1f, 0.2f, 0.9f, 1}, kHalfGreen{0.1f, 0.8f, 0.2f, 0.5f};

// Fixes the screen at 96 x 64 so that expected pixels can be worked out by hand. The centre is
// (48, 32) and an element at offset (x, y) is centred on (48 + x, 32 + y): offset (-24, 8) with
// size 40 x 30 covers x 4..44, y 25..55. In these ranges the upper bound is the first pixel
// outside. A different resolution would shift nearly every coordinate below.
class UiRender : public ::testing::Test {
 protected:
  void SetUp() override { Screen::SetResolution(96, 64); }

  Ref<GameObject> MakeCanvas(int sortingOrder = 0) {
    auto go = GameObject::New("Canvas");
    go->AddComponent<RectTransform>();
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return go;
  }
  // A UI object under `parent`: its centre `x`, `y` from the parent's centre, `w` x `h` pixels.
  template <class G>
  Ref<G> Add(const Ref<GameObject>& parent, float x, float y, float w, float h, Color color = Color::White()) {
    // G can be any graphic with a `color` member, here Image, RawImage or Text. The graphic is
    // returned rather than its object, so tests reach the object through gameObject() to
    // deactivate it, nest under it or add more components.
    auto go = GameObject::New("Element");
    auto rt = go->AddComponent<RectTransform>();
    // The parent comes first because the position and size that follow are meant relative to it.
    rt->SetParent(parent->transform());
    rt->SetAnchoredPosition({x, y});
    rt->SetSizeDelta({w, h});
    go->AddComponent<CanvasRenderer>();
    auto g = go->template AddComponent<G>();
    g->color = color;
    return g;
  }
  // GetPixel counts rows from the top while the UI layout counts upwards, so the row is flipped
  // here: in a 64-row picture yFromBottom 0 reads row 63. Tests that use At can take y straight
  // from the layout.
  static Color32 At(const Texture2D& t, int x, int yFromBottom) { return t.GetPixel(x, t.height() - 1 - yFromBottom); }

  // gtest builds a new fixture for each test, so this is constructed before SetUp sets the
  // resolution and destroyed after the test body ends.
  Player player_;
};

// Cells with an even x + y are dark and the odd ones yellow, so (0, 0) is dark.
std::shared_ptr<Texture2D> Checker(int w, int h) {
  auto t = std::make_shared<Texture2D>(w, h, "checker");
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      t->SetPixel(x, y, (x + y) % 2 ? Color32{250, 220, 40, 255} : Color32{40, 40, 40, 255});
  // Point filtering keeps cell edges hard when enlarged: 8 x 8 cells drawn at 32 x 32 become clean
  // blocks of 4 x 4 pixels, with no mixed colours between them.
  t->filterMode = FilterMode::Point;
  return t;
}

// Recolours the top vertices of whatever it is on.
class TopTint : public BaseMeshEffect {
 public:
  // Two passes are needed because the highest y is known only after every vertex has been read. An
  // empty mesh skips both loops.
  void ModifyMesh(VertexHelper& vh) override {
    float top = -1e9f;
    UIVertex v;
    for (int i = 0; i < vh.currentVertCount(); ++i) {
      vh.PopulateUIVertex(v, i);
      top = std::max(top, v.position.y);
    }
    for (int i = 0; i < vh.currentVertCount(); ++i) {
      vh.PopulateUIVertex(v, i);
      // Exact float comparison is sound here, since `top` was copied from one of these same
      // positions. A corner that differed by even a rounding step would keep its colour.
      if (v.position.y == top) v.color = {255, 255, 0, 255};
      // `v` is a local copy, so the new colour reaches the mesh only through this write.
      vh.SetUIVertex(v, i);
    }
  }
};

}  // namespace

TEST_F(UiRender, ColouredImagesAndASpriteDrawOnTheScreen) {
  auto canvas = MakeCanvas();
  Add<Image>(canvas, -24, 8, 40, 30, kRed);
  auto sprite = Add<Image>(canvas, 20, 0, 32, 32);
  sprite->sprite = Sprite::Create(Checker(8, 8), {0, 0, 8, 8}, {0.5f, 0.5f});
  // Added last, so it blends over both neighbours: it covers x 18..58, y 10..30, overlapping the
  // red image (4..44, 25..55) and the sprite (52..84, 16..48). The red pixel checked below, (10,
  // 30), lies left of it.
  Add<Image>(canvas, -10, -12, 40, 20, kHalfGreen);
  auto shot = ScreenCapture::CaptureScreenshotAsTexture();
  ASSERT_EQ(shot->width(), 96);
  EXPECT_EQ(At(*shot, 0, 0), (Color32{0, 0, 0, 255}));  // the screen starts black
  EXPECT_EQ(At(*shot, 10, 30), ToColor32(kRed));
  ExpectMatchesGolden(*shot, "coloured_images");
}

TEST_F(UiRender, HorizontalBarFilledHalfwayCoversTheLeftHalfOnly) {
  auto canvas = MakeCanvas();
  // A grey track of the same size sits under the bar, so the unfilled half shows grey from x 48
  // on.
  Add<Image>(canvas, 0, 0, 80, 16, {0.2f, 0.2f, 0.2f, 1});
  auto bar = Add<Image>(canvas, 0, 0, 80, 16, kBlue);
  bar->type = Image::Type::Filled;
  bar->fillMethod = Image::FillMethod::Horizontal;
  bar->SetFillAmount(0.5f);
  auto shot = ScreenCapture::CaptureScreenshotAsTexture();
  // The bar spans x 8..88; half of it is 8..48.
  EXPECT_EQ(At(*shot, 47, 32), ToColor32(kBlue));
  EXPECT_NE(At(*shot, 48, 32), ToColor32(kBlue));
  ExpectMatchesGolden(*shot, "filled_bar_half");
}

TEST_F(UiRender, ALineOfTextDrawsWithTheDefaultFont) {
  auto canvas = MakeCanvas();
  Add<Image>(canvas, 0, 0, 96, 64, {0.1f, 0.1f, 0.2f, 1});
  auto text = Add<Text>(canvas, 0, 0, 90, 30, {1, 0.9f, 0.3f, 1});
  text->text = "Spin 777!";
  text->fontSize = 16;
  text->alignment = TextAnchor::MiddleCenter;
  auto shot = ScreenCapture::CaptureScreenshotAsTexture();
  ExpectMatchesGolden(*shot, "text_line", 16);
}

TEST_F(UiRender, WrappedCentredTextAndShapedArabicDrawAsLaidOut) {
  auto canvas = MakeCanvas();
  Add<Image>(canvas, 0, 0, 96, 64, {0.15f, 0.1f, 0.1f, 1});
  auto block = Add<Text>(canvas, 0, 10, 90, 40);
  block->text = "Free spins and a bonus round";
  block->fontSize = 12;
  block->alignment = TextAnchor::UpperCenter;
  // Already shaped (presentation forms, visual order), as the game hands Arabic to the engine.
  auto arabic = Add<Text>(canvas, 0, -22, 90, 18, {0.4f, 1, 0.6f, 1});
  // The string runs left to right as drawn, so the word's last letter, alef in its final form,
  // comes first and the initial meem comes last.
  arabic->text = "\uFE8E\uFE92\uFEA3\uFEAE\uFEE3";  // "marhaba", in visual order
  arabic->fontSize = 14;
  arabic->alignment = TextAnchor::MiddleRight;
  auto shot = ScreenCapture::CaptureScreenshotAsTexture();
  // Read after the capture, so that the count belongs to the layout that was just drawn.
  EXPECT_EQ(block->cachedTextGenerator().visibleLineCount(), 2);
  ExpectMatchesGolden(*shot, "text_block", 16);
}

TEST_F(UiRender, CanvasesDrawInSortingOrderNotCreationOrder) {
  // Created first on purpose: drawing in creation order would put blue on top. Red covers x 38..78
  // and blue 18..58, so x 48 lies in the overlap.
  auto front = MakeCanvas(5);
  Add<Image>(front, 10, 0, 40, 40, kRed);
  auto back = MakeCanvas(-1);
  Add<Image>(back, -10, 0, 40, 40, kBlue);
  auto shot = ScreenCapture::CaptureScreenshotAsTexture();
  EXPECT_EQ(At(*shot, 48, 32), ToColor32(kRed));  // the overlap shows the higher order
  ExpectMatchesGolden(*shot, "canvases_sorting_order");
  // Swapping the orders swaps what is on top.
  front->GetComponent<Canvas>()->sortingOrder = -2;
  EXPECT_EQ(At(*ScreenCapture::CaptureScreenshotAsTexture(), 48, 32), ToColor32(kBlue));
}

TEST_F(UiRender, NestedCanvasWithOverrideSortingLeavesItsParentsList) {
  auto low = MakeCanvas(0);
  auto child = Add<Image>(low, 0, 0, 20, 20, kRed);
  child->gameObject()->AddComponent<Canvas>();  // nested, no override: draws with its parent
  auto high = MakeCanvas(3);
  Add<Image>(high, 0, 0, 30, 30, kBlue);
  // The nested canvas still counts as part of order 0, so the order 3 canvas covers it completely:
  // blue spans x 33..63 and red only 38..58.
  EXPECT_EQ(At(*ScreenCapture::CaptureScreenshotAsTexture(), 48, 32), ToColor32(kBlue));
  auto nested = child->gameObject()->GetComponent<Canvas>();
  // Both settings matter: the override takes the nested canvas out of its parent's place, and
  // order 9 then puts it above 3.
  nested->overrideSorting = true;
  nested->sortingOrder = 9;
  EXPECT_EQ(At(*ScreenCapture::CaptureScreenshotAsTexture(), 48, 32), ToColor32(kRed));
}

TEST_F(UiRender, RectMaskClipsItsSubtreeToItsRect) {
  auto canvas = MakeCanvas();
  auto viewport = Add<Image>(canvas, 0, 0, 40, 24, {0.3f, 0.3f, 0.3f, 1});
  viewport->gameObject()->AddComponent<RectMask2D>();
  // Unclipped this would cover x 38..78, y 23..53, past the mask on the right and at the top. The
  // checks use the last pixel inside that corner, (67, 43), and its first neighbours outside.
  Add<Image>(viewport->gameObject(), 10, 6, 40, 30, kRed);
  Add<Image>(canvas, 30, -20, 10, 10, kBlue);  // outside the mask: not clipped
  auto shot = ScreenCapture::CaptureScreenshotAsTexture();
  // The mask spans x 28..68, y 20..44.
  EXPECT_EQ(At(*shot, 67, 43), ToColor32(kRed));
  EXPECT_EQ(At(*shot, 68, 43), (Color32{0, 0, 0, 255}));
  EXPECT_EQ(At(*shot, 67, 44), (Color32{0, 0, 0, 255}));
  EXPECT_EQ(At(*shot, 78, 12), ToColor32(kBlue));
  ExpectMatchesGolden(*shot, "rect_mask_clip");
}

TEST_F(UiRender, InactiveObjectsAndDisabledGraphicsDrawNothing) {
  auto canvas = MakeCanvas();
  auto hidden = Add<Image>(canvas, 0, 0, 20, 20, kRed);
  auto off = Add<Image>(canvas, 0, 0, 20, 20, kBlue);
  hidden->gameObject()->SetActive(false);
  off->SetEnabled(false);
  EXPECT_EQ(At(*ScreenCapture::CaptureScreenshotAsTexture(), 48, 32), (Color32{0, 0, 0, 255}));
  // The second half isolates the canvas switch: the red image is active again, so only the
  // disabled canvas can keep the pixel black.
  canvas->GetComponent<Canvas>()->SetEnabled(false);
  hidden->gameObject()->SetActive(true);
  EXPECT_EQ(At(*ScreenCapture::CaptureScreenshotAsTexture(), 48, 32), (Color32{0, 0, 0, 255}));
}

TEST_F(UiRender, MeshEffectsRecolourTheGraphicBeforeItDraws) {
  auto canvas = MakeCanvas();
  auto image = Add<Image>(canvas, 0, 0, 40, 40, {0, 0, 1, 1});
  image->gameObject()->AddComponent<TopTint>();
  auto shot = ScreenCapture::CaptureScreenshotAsTexture();
  // The image covers y 12..52, so these are its top and bottom pixel rows. Colour is interpolated
  // between the corners, and at the row centres red is about 0.99 x 255 = 252 and 0.01 x 255 = 3,
  // hence bounds rather than exact values.
  const Color32 top = At(*shot, 48, 51), bottom = At(*shot, 48, 12);
  EXPECT_GT(top.r, 200);  // near the top edge: mostly yellow
  EXPECT_LT(bottom.r, 20);  // near the bottom: still blue
  // The canvas renderer holds the mesh that was drawn.
  auto mesh = image->gameObject()->GetComponent<CanvasRenderer>()->GetMesh();
  ASSERT_TRUE(mesh);
  // The effect rewrites vertices in place, so the plain quad keeps its four corners.
  EXPECT_EQ(mesh->vertexCount(), 4);
}

TEST_F(UiRender, GreyMaterialGreysAndTintsWhatItDraws) {
  auto canvas = MakeCanvas();
  auto image = Add<Image>(canvas, 0, 0, 20, 20, kRed);
  auto grey = std::make_shared<Material>("UI Grey");
  grey->greyscale = true;
  image->SetMaterial(grey);
  const Color32 c = At(*ScreenCapture::CaptureScreenshotAsTexture(), 48, 32);
  EXPECT_EQ(c.r, c.g);
  EXPECT_EQ(c.g, c.b);
  // A black pixel would pass the two equalities above as well, so this proves that something was
  // drawn.
  EXPECT_GT(c.r, 0);
  // Graphics without a material of their own share the default one, so giving this image a grey
  // material must leave that untouched.
  EXPECT_EQ(Graphic::defaultGraphicMaterial()->greyscale, false);
}

TEST_F(UiRender, RadialFillAtAQuarterFromTheTopCoversTheTopRightQuadrant) {
  auto canvas = MakeCanvas();
  auto dial = Add<Image>(canvas, 0, 0, 40, 40, kBlue);
  dial->type = Image::Type::Filled;
  dial->fillMethod = Image::FillMethod::Radial360;
  dial->fillOrigin = 2;  // top
  dial->SetFillAmount(0.25f);
  auto shot = ScreenCapture::CaptureScreenshotAsTexture();
  int covered = 0;
  for (int y = 12; y < 52; ++y)
    for (int x = 28; x < 68; ++x) {
      const bool blue = At(*shot, x, y) == ToColor32(kBlue);
      covered += blue;
      if (blue) {
        EXPECT_TRUE(x >= 48 && y >= 32) << x << "," << y;
      }
    }
  // The quadrant x 48..68, y 32..52 holds exactly 400 pixels. With no blue allowed outside it,
  // this count means it is filled without gaps.
  EXPECT_EQ(covered, 20 * 20);
  dial->fillClockwise = false;  // now the top-left quadrant
  EXPECT_EQ(At(*ScreenCapture::CaptureScreenshotAsTexture(), 30, 50), ToColor32(kBlue));
}

TEST_F(UiRender, CameraCanvasDrawsIntoTheTargetTextureOnRender) {
  auto camGo = GameObject::New("Main Camera");
  auto camera = camGo->AddComponent<Camera>();
  camera->targetTexture = std::make_shared<RenderTexture>(40, 30);
  camera->backgroundColor = {0, 0, 1, 1};
  auto canvas = MakeCanvas();
  auto c = canvas->GetComponent<Canvas>();
  c->renderMode = RenderMode::ScreenSpaceCamera;
  c->worldCamera = camera;
  Add<Image>(canvas, 0, 0, 10, 10, kRed);
  EXPECT_EQ(Camera::main(), camera);
  camera->Render();
  // ReadPixels reads from the active render texture, so the target must be made active first. It
  // is reset to null afterwards so that later reads don't go to the camera's texture.
  RenderTexture::SetActive(Ref<RenderTexture>(camera->targetTexture));
  Texture2D read(40, 30, TextureFormat::RGB24, false);
  read.ReadPixels({0, 0, 40, 30}, 0, 0);
  RenderTexture::SetActive(nullptr);
  EXPECT_EQ(At(read, 0, 0), (Color32{0, 0, 255, 255}));
  // (20, 15) is the centre of the 40 x 30 target, not of the 96 x 64 screen.
  EXPECT_EQ(At(read, 20, 15), ToColor32(kRed));  // the canvas is laid over the texture's size
  // Not on the screen: the camera has a target.
  EXPECT_EQ(At(*ScreenCapture::CaptureScreenshotAsTexture(), 48, 32), (Color32{0, 0, 0, 255}));
}

TEST_F(UiRender, CaptureScreenshotWritesAPngOfTheScreen) {
  reelhost::test::TempDir dir;
  auto canvas = MakeCanvas();
  Add<RawImage>(canvas, 0, 0, 96, 64)->texture = Checker(4, 4);
  ScreenCapture::CaptureScreenshot(dir / "shot.png");
  // Binary mode matters, as newline translation on some platforms would corrupt the PNG bytes.
  std::ifstream in(dir / "shot.png", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The 1 x 1 size is only a start; LoadImage replaces it with the size found in the file.
  Texture2D decoded(1, 1);
  ASSERT_TRUE(decoded.LoadImage(bytes));
  EXPECT_EQ(decoded.width(), 96);
  EXPECT_EQ(decoded.height(), 64);
  // PNG is lossless and the scene hasn't changed, so a second capture must match the decoded file
  // pixel for pixel.
  EXPECT_EQ(decoded.GetPixels32(), ScreenCapture::CaptureScreenshotAsTexture()->GetPixels32());
  // Missing folders are not created; the failure is reported by an exception.
  EXPECT_THROW(ScreenCapture::CaptureScreenshot(dir / "no/such/folder/shot.png"), ScreenCaptureError);
}

TEST_F(UiRender, RotationAndScaleInTheHierarchyApplyToTheMesh) {
  auto canvas = MakeCanvas();
  auto bar = Add<Image>(canvas, 0, 0, 40, 10, kRed);
  bar->rectTransform()->SetLocalEulerAngles({0, 0, 90});  // now 10 wide, 40 tall around (48, 32)
  auto shot = ScreenCapture::CaptureScreenshotAsTexture();
  // (48, 50) is covered only when the bar stands upright, and (60, 32) only when it lies flat, so
  // the pair shows that the turn took place. The count below then fixes the exact area.
  EXPECT_EQ(At(*shot, 48, 50), ToColor32(kRed));
  EXPECT_EQ(At(*shot, 60, 32), (Color32{0, 0, 0, 255}));
  int red = 0;
  for (auto p : shot->pixels()) red += p == ToColor32(kRed);
  EXPECT_EQ(red, 10 * 40);

  // The rotation is cleared first so that the scale is tested alone: 40 x 0.5 and 10 x 2 both give
  // 20.
  bar->rectTransform()->SetLocalEulerAngles({});
  bar->rectTransform()->SetLocalScale({0.5f, 2, 1});  // 20 x 20
  red = 0;
  auto scaled = ScreenCapture::CaptureScreenshotAsTexture();
  for (auto p : scaled->pixels()) red += p == ToColor32(kRed);
  EXPECT_EQ(red, 20 * 20);
}

TEST_F(UiRender, SlicedImageKeepsItsBorderWidthAndStretchesTheMiddle) {
  auto texture = std::make_shared<Texture2D>(6, 6, "frame");
  texture->filterMode = FilterMode::Point;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      // A red frame two pixels wide surrounds a 2 x 2 blue middle, matching the sprite's border
      // below, so the colour change marks where the border ends.
      const bool middle = x >= 2 && x < 4 && y >= 2 && y < 4;
      texture->SetPixel(x, y, middle ? Color32{0, 0, 255, 255} : Color32{255, 0, 0, 255});
    }
  auto sprite = Sprite::Create(texture, {0, 0, 6, 6}, {0.5f, 0.5f});
  sprite->border = {2, 2, 2, 2};
  auto canvas = MakeCanvas();
  auto frame = Add<Image>(canvas, 0, 0, 30, 20);  // x 33..63, y 22..42
  frame->sprite = sprite;
  frame->type = Image::Type::Sliced;
  auto shot = ScreenCapture::CaptureScreenshotAsTexture();
  const Color32 red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  EXPECT_EQ(At(*shot, 34, 32), red);   // left border, 2 pixels wide
  EXPECT_EQ(At(*shot, 35, 32), blue);  // the middle starts right after it
  EXPECT_EQ(At(*shot, 60, 32), blue);
  EXPECT_EQ(At(*shot, 61, 32), red);
  EXPECT_EQ(At(*shot, 48, 23), red);   // bottom border
  EXPECT_EQ(At(*shot, 48, 24), blue);
  frame->type = Image::Type::Simple;   // stretched whole: the border grows with it
  // Drawn whole, each texel is 30 / 6 = 5 pixels wide, so the left border grows from 2 to 10
  // pixels, x 33..43, and x 35 turns from blue to red.
  EXPECT_EQ(At(*ScreenCapture::CaptureScreenshotAsTexture(), 35, 32), red);
}

TEST_F(UiRender, APrefabOfALabelDrawsItsText) {
  auto prefab = Prefab::Parse(R"({"name": "Hud", "components": [{"type": "Canvas"}],
    "children": [{"name": "Label", "components": [{"type": "RectTransform"},
      {"type": "Text", "fields": {"text": "WIN", "fontSize": 24, "raycastTarget": false}}]}]})", "hud");
  // The message is evaluated only when the assertion fails, that is when there is an error, so
  // front() is never called on an empty list.
  ASSERT_TRUE(prefab->errors().empty()) << prefab->errors().front();
  auto hud = Instantiate(prefab);
  auto label = hud->transform()->Find("Label")->gameObject()->GetComponent<Text>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, "WIN");
  EXPECT_EQ(label->fontSize, 24);
  EXPECT_FALSE(label->raycastTarget);
  auto shot = ScreenCapture::CaptureScreenshotAsTexture();
  int lit = 0;
  for (auto p : shot->pixels()) lit += p.r > 128;
  EXPECT_GT(lit, 40);  // three glyphs at 24 pixels
  EXPECT_EQ(label->cachedTextGenerator().quads().size(), 3u);
}

namespace {
// One row of the fill table. The rect is 40 x 40, so each quadrant is 20 x 20 pixels.
struct FillCase {
  const char* name;
  Image::FillMethod method;
  // Its meaning depends on the method. In the cases below Horizontal has 0 left and 1 right,
  // Vertical 0 bottom and 1 top, Radial360 0 bottom, 1 right, 2 top and 3 left.
  int origin;
  bool clockwise;
  float amount;
  std::array<int, 4> quadrants;  // blue pixels bottom left, top left, top right, bottom right (400 each)
  int tolerance;                 // for wedges whose edge runs along pixel centres
};

// Deriving from UiRender gives the parameterised test the same screen size and the MakeCanvas, Add
// and At helpers.
class ImageFill : public UiRender, public testing::WithParamInterface<FillCase> {};
}  // namespace

TEST_P(ImageFill, CoversThePartOfTheRectTheMethodOriginAndAmountGive) {
  const auto& c = GetParam();
  auto canvas = MakeCanvas();
  auto image = Add<Image>(canvas, 0, 0, 40, 40, kBlue);  // x 28..68, y 12..52, centre (48, 32)
  image->type = Image::Type::Filled;
  image->fillMethod = c.method;
  image->fillOrigin = c.origin;
  image->fillClockwise = c.clockwise;
  image->SetFillAmount(c.amount);
  auto shot = ScreenCapture::CaptureScreenshotAsTexture();
  std::array<int, 4> got{};
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) {
      if (At(*shot, x, y) != ToColor32(kBlue)) continue;
      // ASSERT rather than EXPECT, so a fill that spills out stops at the first stray pixel
      // instead of reporting each one.
      ASSERT_TRUE(x >= 28 && x < 68 && y >= 12 && y < 52) << "outside the rect at " << x << "," << y;
      const bool left = x < 48, bottom = y < 32;
      // Indexes follow FillCase::quadrants, clockwise from bottom left: (30, 50) is left and not
      // bottom, so it counts in 1.
      ++got[bottom ? (left ? 0 : 3) : (left ? 1 : 2)];
    }
  for (int q = 0; q < 4; ++q) EXPECT_NEAR(got[q], c.quadrants[q], c.tolerance) << "quadrant " << q;
}

// Counts follow from the geometry: a horizontal quarter from the right is 10 columns, x 58..68, so
// 10 x 20 = 200 in each right quadrant. The half Radial90 wedge is cut by the rect's diagonal,
// which passes through the centres of 20 pixels in two quadrants; those hold 190 or 210 depending
// on which side the edge pixels fall, hence the tolerance. Case names become test names, so they
// must be unique and contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    UiRender, ImageFill,
    testing::Values(
        FillCase{"horizontalLeftHalf", Image::FillMethod::Horizontal, 0, true, 0.5f, {400, 400, 0, 0}, 0},
        FillCase{"horizontalRightQuarter", Image::FillMethod::Horizontal, 1, true, 0.25f, {0, 0, 200, 200}, 0},
        FillCase{"verticalBottomHalf", Image::FillMethod::Vertical, 0, true, 0.5f, {400, 0, 0, 400}, 0},
        FillCase{"verticalTopHalf", Image::FillMethod::Vertical, 1, true, 0.5f, {0, 400, 400, 0}, 0},
        FillCase{"radial360FromBottom", Image::FillMethod::Radial360, 0, true, 0.25f, {400, 0, 0, 0}, 0},
        FillCase{"radial360FromRight", Image::FillMethod::Radial360, 1, true, 0.25f, {0, 0, 0, 400}, 0},
        FillCase{"radial360FromLeftHalf", Image::FillMethod::Radial360, 3, true, 0.5f, {0, 400, 400, 0}, 0},
        FillCase{"radial360FromTopBack", Image::FillMethod::Radial360, 2, false, 0.75f, {400, 400, 0, 400}, 0},
        FillCase{"radial360Empty", Image::FillMethod::Radial360, 2, true, 0, {0, 0, 0, 0}, 0},
        FillCase{"radial360Full", Image::FillMethod::Radial360, 2, true, 1, {400, 400, 400, 400}, 0},
        FillCase{"radial180FromBottom", Image::FillMethod::Radial180, 0, true, 0.5f, {400, 400, 0, 0}, 0},
        FillCase{"radial180FromBottomBack", Image::FillMethod::Radial180, 0, false, 0.5f, {0, 0, 400, 400}, 0},
        FillCase{"radial90FromBottomLeft", Image::FillMethod::Radial90, 0, true, 0.5f, {200, 400, 200, 0}, 20},
        FillCase{"radial90Full", Image::FillMethod::Radial90, 2, true, 1, {400, 400, 400, 400}, 0}),
    [](const auto& info) { return std::string(info.param.name); });
