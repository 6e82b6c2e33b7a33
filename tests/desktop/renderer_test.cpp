// Drawing the scene tree without a display: the offscreen renderer draws a
// small scene and the pixels at known points show what the player would see.
#include "engine/desktop/offscreen_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/desktop/renderer.h"
#include "engine/core/scene.h"
#include "engine/ui/ui.h"
#include "tests/desktop/test_util.h"

namespace mc {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Writes a w x h PNG whose pixel (x, y from the top) is colour(x, y).
template <typename Fn>
void WritePng(const std::string& path, int w, int h, Fn colour) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba c = colour(x, y);
      // Rows are placed by pitch, not by w * 4, because a surface may pad its rows.
      std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4, c.data(), 4);
    }
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
}

// Creates an object with a sized RectTransform and an Image and returns it, so that a caller can
// go on to change its scale, rotation or fill. The position is relative to the parent, and a null
// parent makes a root. With no sprite name the image is a plain rectangle in its colour.
GameObject* Box(const std::string& name, GameObject* parent, Vec3 pos, Vec3 size, Color c,
                const std::string& sprite = "") {
  GameObject* o = GameObject::Create(name, parent);
  o->localPosition = pos;
  o->AddComponent<RectTransform>()->size = size;
  auto* img = o->AddComponent<Image>();
  img->color = c;
  img->sprite = sprite;
  return o;
}

::testing::AssertionResult Near(Rgba got, Rgba want, int tolerance = 4) {
  // Compares red, green and blue but not alpha. The tolerance takes up rounding, such as 127
  // against 128 for half-faded white. Byte values are promoted to int before the subtraction, so a
  // negative difference does not wrap round.
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > tolerance)
      return ::testing::AssertionFailure()
             << "got (" << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << ") want ("
             << int(want[0]) << "," << int(want[1]) << "," << int(want[2]) << ")";
  return ::testing::AssertionSuccess();
}

constexpr Rgba kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255},
    kGreen{0, 255, 0, 255}, kYellow{255, 255, 0, 255}, kCyan{0, 255, 255, 255},
    kMagenta{255, 0, 255, 255};

// Gives each test a fresh content folder, an engine and the loaded scene "main". The engine is
// declared after the folder and so is destroyed before it.
struct RendererFixture : ::testing::Test {
  test::TempDir content;
  Engine engine;

  void SetUp() override {
    Log::ClearCaptured();
    // The sprite registry is static and outlives a test. Sizes left by an earlier one would make
    // the checks for pictures not yet loaded fail.
    Sprites::Clear();
    std::filesystem::create_directories(content / "art/ui");
    // Left half red, right half blue.
    WritePng(content / "art/halves.png", 4, 2,
             [](int x, int) { return x < 2 ? kRed : kBlue; });
    // Width and height differ so that a swap of the two would show in the size check.
    WritePng(content / "art/ui/dot.png", 3, 5, [](int, int) { return Rgba{255, 255, 255, 255}; });
    test::WriteFile(content / "art/fake.png", "not a png at all, just text");
    // LoadScene runs the registered builder, so the scene has to be registered first.
    engine.scenes().Register("main", [](Scene&) { BuildScene(); });
    engine.scenes().LoadScene("main");
  }

  // Builds the scene that the pixel probes read. Positions are in canvas units, 1080 x 1920, with
  // the origin at the bottom left and y pointing up. A position is the centre of its box, so
  // moving or resizing something here means working out its probes again.
  static void BuildScene() {
    GameObject* red = Box("red", nullptr, {200, 1700}, {200, 200}, Color::Red());
    // This green box and the disabled one below cover the red box exactly. If either were drawn,
    // the probe for red would find green.
    Box("hidden", red, {}, {200, 200}, Color::Green())->SetActive(false);
    auto* off = Box("disabled", red, {}, {200, 200}, Color::Green());
    off->GetComponent<Image>()->enabled = false;

    // Later siblings lie on top.
    Box("orange", nullptr, {900, 1700}, {100, 100}, Color(1, 0.5f, 0));
    // Orange covers x 850 to 950 and cyan 900 to 1000. The probe at 925 lies in the overlap and
    // must be cyan, the one at 870 touches orange alone.
    Box("cyan", nullptr, {950, 1700}, {100, 100}, Color(0, 1, 1));

    // A half-transparent fading group over a blue picture.
    Box("blue", nullptr, {540, 1300}, {400, 400}, Color(0, 0, 1));
    GameObject* group = GameObject::Create("group");
    group->localPosition = {540, 1300};
    group->AddComponent<CanvasGroup>()->alpha = 0.5f;
    // White at half strength over blue gives (128, 128, 255). The white box ends at x = 640, so a
    // probe at 700 still finds pure blue.
    Box("white", group, {}, {200, 200}, Color::White());
    // Nested groups and the colour's own alpha multiply: 0.5 x 0.5 x 0.5.
    GameObject* outer = GameObject::Create("outer");
    outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* inner = GameObject::Create("inner", outer);
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    // Three halves make 0.125, and 0.125 x 255 is about 32 on the black background.
    Box("faint", inner, {900, 1300}, {100, 100}, Color(1, 1, 1, 0.5f));
    GameObject* gone = GameObject::Create("gone");
    gone->AddComponent<CanvasGroup>()->alpha = 0;
    Box("invisible", gone, {100, 1300}, {100, 100}, Color::White());

    // Fill amounts.
    auto* h = Box("hfill", nullptr, {300, 900}, {200, 100}, Color::Green())->GetComponent<Image>();
    // The box runs from x = 200 to 400 and the fill keeps its left half, so 240 is green and 360
    // is empty.
    h->fillAmount = 0.5f;
    auto* v = Box("vfill", nullptr, {700, 900}, {100, 200}, Color::Green())->GetComponent<Image>();
    // A quarter of the span from y = 800 to 1000, filled from the bottom, ends at 850. The probes
    // sit at 820 and 950.
    v->fillAmount = 0.25f;
    v->fillMethod = FillMethod::Vertical;
    auto* r = Box("radial", nullptr, {300, 600}, {200, 200}, Color::Green())->GetComponent<Image>();
    r->fillAmount = 0.25f;
    // The fill starts at the top and runs clockwise, so a quarter covers the upper right of the
    // centre (300, 600). The other two probes lie in the second and the last quarter.
    r->fillMethod = FillMethod::Radial360;

    // Pictures: plain, turned a quarter anticlockwise, mirrored, missing.
    Box("picture", nullptr, {800, 650}, {200, 100}, Color::White(), "halves");
    // After the quarter turn the box is 100 wide and 200 high, from y = 320 to 520, and the
    // picture's right half points up. That puts blue at 480 and red at 360.
    Box("turned", nullptr, {950, 420}, {200, 100}, Color::White(), "halves")->localRotation = 90;
    Box("mirrored", nullptr, {600, 450}, {160, 80}, Color::White(), "halves")->localScale = {-1, 1, 1};
    Box("nosprite", nullptr, {100, 450}, {100, 100}, Color(1, 0, 1), "no_such_picture");
    // A scaled parent scales its child's position and size.
    GameObject* scaled = GameObject::Create("scaled");
    scaled->localPosition = {100, 900};
    scaled->localScale = {0.5f, 0.5f, 1};
    // The parent's scale halves both the offset and the size: the centre lies at 900 + 0.5 x 100 =
    // 950 and the box is 50 high. Unscaled it would be centred on 1000, where the probe expects
    // black.
    Box("small", scaled, {0, 100}, {100, 100}, Color(1, 1, 0));

    // Labels.
    GameObject* label = GameObject::Create("label");
    label->localPosition = {540, 150};
    label->AddComponent<RectTransform>()->size = {800, 150};
    auto* t = label->AddComponent<Text>();
    t->text = "Hello detective";
    t->fontSize = 80;
    t->color = Color::White();
    GameObject* loose = GameObject::Create("loose");
    loose->localPosition = {540, 1000};
    // This label has no RectTransform, so there is no box to lay it out in and its text is centred
    // on the object's position.
    auto* lt = loose->AddComponent<Text>();
    lt->text = "Case";
    lt->fontSize = 60;
    lt->color = Color::Red();
  }

  // Makes a renderer that finds its pictures in the test's own content folder. The scale sets the
  // size of the target in pixels: 0.5 turns 1080 x 1920 units into 540 x 960.
  OffscreenRenderer Offscreen(float scale = 0.5f) {
    OffscreenRenderer::Settings s;
    s.scale = scale;
    s.renderer.contentDir = content.path();
    return OffscreenRenderer(s);
  }
};

TEST_F(RendererFixture, DrawsImagesGroupsAndOrderAtKnownPoints) {
  // Objects of the persistent scene are drawn last, over the loaded scene.
  Box("overlay", nullptr, {200, 1700}, {50, 50}, Color(1, 1, 0));
  GameObject::DontDestroyOnLoad(GameObject::Find("overlay"));

  OffscreenRenderer off = Offscreen();
  ASSERT_TRUE(off.ok());
  EXPECT_EQ(off.width(), 540);
  EXPECT_EQ(off.height(), 960);
  ASSERT_TRUE(off.Render(engine));

  struct Probe { const char* what; Vec3 at; Rgba want; };
  const Probe probes[] = {
      {"red image", {150, 1650}, kRed},
      {"outside the red image", {200, 1830}, kBlack},
      {"persistent overlay on top", {200, 1700}, kYellow},
      {"later sibling on top", {925, 1700}, kCyan},
      {"earlier sibling", {870, 1700}, {255, 128, 0, 255}},
      {"half-faded white over blue", {540, 1300}, {128, 128, 255, 255}},
      {"blue beside the group", {700, 1300}, kBlue},
      {"nested groups and colour alpha", {900, 1300}, {32, 32, 32, 255}},
      {"fully faded group", {100, 1300}, kBlack},
      {"horizontal fill: left part", {240, 900}, kGreen},
      {"horizontal fill: right part cut", {360, 900}, kBlack},
      {"vertical fill: bottom part", {700, 820}, kGreen},
      {"vertical fill: top part cut", {700, 950}, kBlack},
      {"radial fill: first quarter", {360, 660}, kGreen},
      {"radial fill: second quarter cut", {360, 540}, kBlack},
      {"radial fill: last quarter cut", {240, 660}, kBlack},
      {"picture left half", {740, 650}, kRed},
      {"picture right half", {860, 650}, kBlue},
      {"turned picture: right half now on top", {950, 480}, kBlue},
      {"turned picture: left half now below", {950, 360}, kRed},
      {"mirrored picture: left shows right", {560, 450}, kBlue},
      {"mirrored picture: right shows left", {640, 450}, kRed},
      {"missing picture is a tinted rectangle", {100, 450}, kMagenta},
      {"scaled child inside", {100, 950}, kYellow},
      {"scaled child is half size", {100, 1000}, kBlack},
  };
  // PixelAt takes canvas units and converts them itself, so the probes do not depend on the scale
  // of the renderer.
  for (const auto& p : probes) EXPECT_TRUE(Near(off.PixelAt(p.at), p.want)) << p.what;

  // The labels: lit pixels inside their area, in their colour.
  auto pixels = off.ReadPixels();
  int lit = 0, redOnly = 0;
  // ReadPixels counts rows from the top and in target pixels, so y is flipped and halved. The
  // label's box, y 75 to 225 and x 140 to 940, becomes rows 848 to 922 and columns 70 to 469.
  for (int y = 960 - 225 / 2; y < 960 - 75 / 2; ++y)
    for (int x = 140 / 2; x < 940 / 2; ++x) lit += pixels.At(x, y)[0] > 128;
  for (int y = (1920 - 1040) / 2; y < (1920 - 960) / 2; ++y)
    for (int x = 440 / 2; x < 640 / 2; ++x) {
      Rgba c = pixels.At(x, y);
      // A bright pixel that is not pure red costs 1000 points, so one stray pixel outweighs a
      // thousand good ones.
      if (c[0] > 128) redOnly += c[1] < 20 && c[2] < 20 ? 1 : -1000;
    }
  EXPECT_GT(lit, 300) << "the label's glyphs are drawn";
  EXPECT_GT(redOnly, 50) << "the loose label is red and centred on its position";
}

TEST_F(RendererFixture, ARootOfAHigherSortingOrderIsDrawnAndHitOverLaterArrivals) {
  // An overlay made first, and a screen that arrives in the persistent
  // scene after it, as the board does after the start-up windows.
  GameObject* overlay = Box("overlay", nullptr, {540, 300}, {200, 200}, Color(1, 1, 0));
  overlay->SetSortingOrder(10);
  GameObject::DontDestroyOnLoad(overlay);
  GameObject* screen = Box("screen", nullptr, {540, 300}, {400, 400}, Color(0, 1, 1));
  GameObject::DontDestroyOnLoad(screen);
  GameObject* later = Box("later", nullptr, {540, 300}, {300, 300}, Color::Green());
  GameObject::DontDestroyOnLoad(later);
  // A reference, not a copy: the check after the second SetSortingOrder sees the new order through
  // it.
  const auto& roots = engine.scenes().persistentScene()->roots;
  ASSERT_EQ(roots.back().get(), overlay) << "kept after every root of a lower order";

  OffscreenRenderer off = Offscreen();
  ASSERT_TRUE(off.Render(engine));
  EXPECT_TRUE(Near(off.PixelAt({540, 300}), kYellow));
  // The point y = 430 lies above the overlay, which ends at 400, but inside both other boxes. They
  // share the default order, so the later arrival wins.
  EXPECT_TRUE(Near(off.PixelAt({540, 430}), kGreen)) << "equal orders keep their arrival order";
  // Hit testing must agree with drawing, otherwise a click would reach something other than what
  // is seen on top.
  EXPECT_EQ(EventSystem::HitTest({540, 300}), overlay);
  // A new order moves a root at once, as the last of its new order.
  screen->SetSortingOrder(20);
  EXPECT_EQ(roots.back().get(), screen);
  EXPECT_EQ(EventSystem::HitTest({540, 300}), screen);
  ASSERT_TRUE(off.Render(engine));
  EXPECT_TRUE(Near(off.PixelAt({540, 300}), kCyan));
}

TEST_F(RendererFixture, PicturesRegisterTheirNaturalSize) {
  EXPECT_FALSE(Sprites::Has("halves"));
  OffscreenRenderer off = Offscreen(0.25f);
  ASSERT_TRUE(off.Render(engine));
  ASSERT_TRUE(Sprites::Has("halves"));
  // The size is that of the file, 4 x 2 pixels, not the 200 x 100 units at which the scene draws
  // it.
  EXPECT_EQ(Sprites::Size("halves"), Vec3(4, 2, 0));
  EXPECT_FALSE(Sprites::Has("no_such_picture"));
}

TEST_F(RendererFixture, ArtSizesAreReadFromHeadersWithoutAWindow) {
  // Counts halves and ui/dot. The third file has a .png name but holds plain text, so it is logged
  // and not counted.
  EXPECT_EQ(Renderer::RegisterArtSizes(content.path()), 2);
  EXPECT_EQ(Sprites::Size("halves"), Vec3(4, 2, 0));
  EXPECT_EQ(Sprites::Size("ui/dot"), Vec3(3, 5, 0)) << "named by the path below art/";
  EXPECT_FALSE(Sprites::Has("fake"));
  EXPECT_TRUE(Log::Contains("not a readable PNG"));
  EXPECT_EQ(Renderer::RegisterArtSizes(content / "nowhere"), 0);
}

TEST_F(RendererFixture, SavesTheFrameAsPng) {
  OffscreenRenderer off = Offscreen(0.25f);
  const std::string file = content / "shot.png";
  ASSERT_TRUE(off.RenderToPNG(file)) << "draws the current engine";
  SDL_Surface* back = IMG_Load(file.c_str());
  ASSERT_NE(back, nullptr);
  // A quarter of 1080 x 1920 units is 270 x 480 pixels.
  EXPECT_EQ(back->w, 270);
  EXPECT_EQ(back->h, 480);
  SDL_FreeSurface(back);
  EXPECT_FALSE(off.SavePNG(content / "no/such/folder/x.png"));
}

TEST_F(RendererFixture, ChangingLabelsDoNotPileUpTextures) {
  OffscreenRenderer::Settings s;
  s.scale = 0.25f;
  s.renderer.contentDir = content.path();
  // Texts that have not been drawn for about this many frames may leave the cache.
  s.renderer.textCacheFrames = 5;
  OffscreenRenderer off(s);
  ASSERT_TRUE(off.ok());
  auto* t = GameObject::Find("label")->GetComponent<Text>();
  for (int frame = 0; frame < 40; ++frame) {
    // Each frame shows a text not seen before, so a cache that never dropped anything would hold
    // over 40 entries by the end.
    t->text = "Timer " + std::to_string(frame);
    ASSERT_TRUE(off.Render(engine));
  }
  // The steady label and the timer's last few texts; older ones are gone.
  EXPECT_LE(off.renderer()->cachedTexts(), 7u);
  // At the least, the label that stays the same and the current timer text have to be cached.
  EXPECT_GE(off.renderer()->cachedTexts(), 2u);
  EXPECT_FALSE(Log::Contains("no font"));
}

// Labels keep to their rectangles: wrapped at the width and made smaller
// until every line fits; a word too long for the width at the smallest size
// is broken; a label that may overflow keeps its size.
TEST_F(RendererFixture, LabelsShrinkAndWrapToKeepToTheirBox) {
  struct Case {
    const char* text;
    Vec3 box;
    TextFit fit;
    bool wrap;
    bool inside;   // expected to stay in its box
    bool smaller;  // expected below its font size of 40
    int lines;     // expected lines (0: any)
  };
  // The long sentence comes with several boxes to separate the rules. At size 40 it needs two
  // lines, which fit a height of 100 but not 46, so the lower box forces a smaller size. Without
  // wrapping it has to shrink until one line fits the width.
  const Case cases[] = {
      {"Short", {400, 60}, TextFit::Shrink, true, true, false, 1},
      {"Locked. Merge an item into it or unlock it with gems", {600, 46}, TextFit::Shrink, true, true, true, 0},
      {"Locked. Merge an item into it or unlock it with gems", {600, 100}, TextFit::Shrink, true, true, false, 2},
      {"Locked. Merge an item into it or unlock it with gems", {600, 46}, TextFit::Overflow, true, false, false, 0},
      {"Locked. Merge an item into it or unlock it with gems", {600, 200}, TextFit::Shrink, false, true, true, 1},
      {"Supercalifragilisticexpialidocious", {90, 200}, TextFit::Shrink, true, true, true, 0},
      {"two\nlines", {400, 120}, TextFit::Shrink, true, true, false, 2},
  };
  std::vector<Text*> labels;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    GameObject* o = GameObject::Create("fit" + std::to_string(i));
    // Labels are 220 units apart and no box is higher than 200, so the seven boxes do not overlap.
    o->localPosition = {540, 1800 - 220.f * static_cast<float>(i)};
    o->AddComponent<RectTransform>()->size = cases[i].box;
    Text* t = o->AddComponent<Text>();
    t->text = cases[i].text;
    t->fontSize = 40;
    t->fit = cases[i].fit;
    t->wrap = cases[i].wrap;
    labels.push_back(t);
  }
  OffscreenRenderer::Settings st;
  st.renderer.contentDir = content.path();
  // Recording is off by default and has to be switched on before Render, as the checks below read
  // the box, size and line count noted while drawing.
  st.renderer.recordLabels = true;
  OffscreenRenderer off(st);
  ASSERT_TRUE(off.Render(engine));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Renderer::DrawnLabel* drawn = nullptr;
    for (const auto& l : off.renderer()->drawnLabels())
      if (l.path == "fit" + std::to_string(i)) drawn = &l;
    ASSERT_NE(drawn, nullptr) << c.text;
    // The half unit of slack allows for rounding at the edge of the box.
    EXPECT_EQ(drawn->box.Contains(drawn->drawn, 0.5f), c.inside) << i << " " << c.text;
    EXPECT_EQ(drawn->px < 40, c.smaller) << i << " " << c.text << " at " << drawn->px;
    if (c.lines) {
      EXPECT_EQ(drawn->lines, c.lines) << i << " " << c.text;
    }
    EXPECT_GE(drawn->px, 10) << "never below the smallest size";
  }
  // Without the record nothing is kept.
  OffscreenRenderer plain = Offscreen();
  ASSERT_TRUE(plain.Render(engine));
  EXPECT_TRUE(plain.renderer()->drawnLabels().empty());
}

// A sliced picture keeps its edges at their size, however large it is drawn;
// borders come from the art's borders.json or the Image itself.
TEST_F(RendererFixture, SlicedPicturesKeepTheirEdgesAtAnySize) {
  // 12 x 12: a red rim 4 pixels wide around a blue middle.
  WritePng(content / "art/frame.png", 12, 12,
           [](int x, int y) { return x < 4 || y < 4 || x >= 8 || y >= 8 ? kRed : kBlue; });
  // The second entry has text where a number belongs. It must be reported in the log without
  // costing "frame" its border.
  test::WriteFile(content / "art/borders.json", R"({"frame": 4, "broken": "x"})");
  auto* sliced = Box("sliced", nullptr, {300, 1500}, {400, 100}, Color::White(), "frame")->GetComponent<Image>();
  auto* stretched = Box("stretched", nullptr, {300, 1200}, {400, 100}, Color::White(), "frame")->GetComponent<Image>();
  // A negative border turns slicing off for this image even though borders.json names one. The
  // whole picture is then stretched: 4 of 12 pixels become a third of 400 units, so the rim
  // reaches x = 233 and the probe at 200 is red.
  stretched->border = -1;
  auto* wide = Box("wide", nullptr, {800, 1500}, {200, 100}, Color::White(), "frame")->GetComponent<Image>();
  // The border of 4 pixels becomes 4 / 0.25 = 16 units, so the rim runs from x = 700 to 716,
  // between the probes at 712 and 725.
  wide->pixelsPerUnit = 0.25f;  // each picture pixel takes 4 units
  // Full scale, so that the sliced rim of 4 units is 4 pixels wide and can be probed at x = 102.
  OffscreenRenderer off = Offscreen(1);
  ASSERT_TRUE(off.Render(engine));
  EXPECT_TRUE(Log::Contains("border of \"broken\""));
  struct Probe { const char* what; Vec3 at; Rgba want; };
  const Probe probes[] = {
      {"sliced: the rim at the left edge", {102, 1500}, kRed},
      {"sliced: the middle just inside the rim", {110, 1500}, kBlue},
      {"sliced: the rim at the top", {300, 1548}, kRed},
      {"sliced: the middle below the top rim", {300, 1540}, kBlue},
      {"stretched: the rim is a third of the width", {200, 1200}, kRed},
      {"stretched: the middle", {300, 1200}, kBlue},
      {"four units a pixel: the rim 16 units wide", {712, 1500}, kRed},
      {"four units a pixel: the middle", {725, 1500}, kBlue},
  };
  // The wider tolerance leaves room for colours blended where the picture is enlarged.
  for (const auto& p : probes) EXPECT_TRUE(Near(off.PixelAt(p.at), p.want, 40)) << p.what;
  (void)sliced;
}

TEST(OffscreenRenderer, WorksWithNoEngineAndOddScales) {
  OffscreenRenderer::Settings s;
  s.scale = -3;  // nonsense falls back to full size
  OffscreenRenderer off(s);
  ASSERT_TRUE(off.ok());
  EXPECT_EQ(off.width(), Screen::width);
  EXPECT_EQ(off.height(), Screen::height);
  EXPECT_TRUE(off.Render()) << "no engine: just the background";
  EXPECT_TRUE(Near(off.PixelAt({540, 960}), kBlack));
  // Compared exactly because Near ignores alpha, and alpha is what tells this result from the
  // opaque black background.
  EXPECT_EQ(off.PixelAt({-5, 10}), (Rgba{0, 0, 0, 0})) << "outside the canvas";
}

}  // namespace
}  // namespace mc

// Drawing only what changed: onto a surface that keeps the last frame, the
// changed area drawn again gives the same pixels as the whole frame drawn
// anew, and a frame that changed nothing draws nothing.
namespace mc {
namespace {

struct SurfaceTarget {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  explicit SurfaceTarget(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  }
  ~SurfaceTarget() {
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
  }
  // The first pixel that differs from `o`'s, as "x,y", or empty.
  std::string FirstDifference(const SurfaceTarget& o) const {
    SDL_RenderFlush(sdl);
    SDL_RenderFlush(o.sdl);
    for (int y = 0; y < surface->h; ++y)
      for (int x = 0; x < surface->w; ++x) {
        const auto* a = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        const auto* b = static_cast<const std::uint8_t*>(o.surface->pixels) + y * o.surface->pitch + x * 4;
        for (int i = 0; i < 3; ++i)
          if (std::abs(a[i] - b[i]) > 2) return std::to_string(x) + "," + std::to_string(y);
      }
    return {};
  }
};

TEST_F(RendererFixture, OnlyTheChangedAreaIsDrawnAgainAndItMatchesAWholeFrame) {
  SurfaceTarget kept(270, 480), fresh(270, 480);
  ASSERT_NE(kept.sdl, nullptr);
  ASSERT_NE(fresh.sdl, nullptr);
  Renderer::Settings rs;
  rs.contentDir = content.path();
  Renderer partial(kept.sdl, rs), whole(fresh.sdl, rs);

  Renderer::Changes first = partial.Compare();
  EXPECT_TRUE(first.any && first.whole);
  partial.DrawChanges(first);
  Renderer::Changes same = partial.Compare();
  EXPECT_FALSE(same.any) << "a frame like the last one draws nothing";

  // What may change from one frame to the next without the tree changing
  // shape: a position, a turn, a colour, a fill, a group's alpha, a text.
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"moved", [] { GameObject::Find("orange")->localPosition.x += 7; }},
      {"turned", [] { GameObject::Find("turned")->localRotation = 30; }},
      {"recoloured", [] { GameObject::Find("scaled/small")->GetComponent<Image>()->color = Color::Green(); }},
      {"filled", [] { GameObject::Find("radial")->GetComponent<Image>()->fillAmount = 0.8f; }},
      {"faded", [] { GameObject::Find("group")->GetComponent<CanvasGroup>()->alpha = 0.9f; }},
      {"retexted", [] { GameObject::Find("label")->GetComponent<Text>()->text = "01:35"; }},
      {"scaled", [] { GameObject::Find("picture")->localScale = {1.1f, 1.1f, 1}; }},
  };
  for (const Step& step : steps) {
    step.change();
    Renderer::Changes c = partial.Compare();
    EXPECT_TRUE(c.any) << step.what;
    EXPECT_FALSE(c.whole) << step.what << ": a small change draws a part";
    partial.DrawChanges(c);
    whole.Draw(engine);
    EXPECT_EQ(kept.FirstDifference(fresh), "") << step.what;
  }

  // An object that comes (or goes) draws the whole frame again.
  Box("new", nullptr, {540, 960}, {50, 50}, Color::White());
  Renderer::Changes added = partial.Compare();
  EXPECT_TRUE(added.any && added.whole);
  partial.DrawChanges(added);
  whole.Draw(engine);
  EXPECT_EQ(kept.FirstDifference(fresh), "");

  // A lost target is drawn whole.
  partial.ForgetShown();
  Renderer::Changes lost = partial.Compare();
  EXPECT_TRUE(lost.any && lost.whole);
}

}  // namespace
}  // namespace mc
