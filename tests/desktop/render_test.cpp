// Draws frames in a real window and checks the pixels of its screenshots. Needs a display: under
// CI the tests run inside xvfb-run with Mesa's software renderer.
#include "platform/desktop/desktop_window.hpp"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/assets.hpp"

namespace fb {
namespace {

// Builds RenderFrames by hand, presents them in a real 480 by 320 window and judges the result by
// single pixels of a saved screenshot. A test fills a frame, shoot presents it and reads the PNG
// back, toScreen finds where a world point landed, and Screenshot::at fetches that pixel for a
// colour check. Positions have their origin at the bottom left throughout, while the image is
// stored from the top row down. Most meshes are emissive, so that their colour doesn't depend on
// the light.
struct Rgb {
  int r, g, b;
};

// Three bytes a pixel with no padding, the top row first. When the image couldn't be read, rgb
// stays empty and at must not be called.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  // `at` is in screen pixels with the origin at the bottom left, like every RenderFrame position.
  Rgb at(Vec2 p) const {
    // Flips y into the image's rows: at height 320, y 50 is row 269. Positions outside are clamped
    // to the edge, so a probe that misses the screen still returns a colour; a test that may miss
    // has to check that itself.
    int x = std::clamp(int(p.x), 0, width - 1), y = std::clamp(height - 1 - int(p.y), 0, height - 1);
    // For (70, 50) in a 480 wide image this is (269 * 480 + 70) * 3 = 387570.
    const std::uint8_t* px = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
    return {px[0], px[1], px[2]};
  }
};

// Asks for a dominant channel and not an exact colour, so a shaded face passes too: (150, 60, 60)
// is red, while (150, 80, 80) is not, as 150 is below 2 * 80.
bool isRed(Rgb c) { return c.r > 120 && c.r > 2 * c.g && c.r > 2 * c.b; }
bool isBlue(Rgb c) { return c.b > 150 && c.b > 2 * c.r && c.b > 2 * c.g; }
bool isBright(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
// Each channel is compared by itself and the limit is included: with the default of 12, a wanted
// 26 accepts 14 to 38.
bool near(Rgb c, Rgb want, int tolerance = 12) {
  return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
         std::abs(c.b - want.b) <= tolerance;
}
std::string show(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

const Color kClear{0.1f, 0.1f, 0.1f, 1};
// kClear as bytes: 0.1 * 255 is 25.5, rounded to 26. Change the two together.
const Rgb kClearRgb{26, 26, 26};

class DesktopRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DesktopWindow::displayAvailable()) GTEST_SKIP() << "no display to open a window on; run under xvfb-run";
    DesktopWindowOptions options;
    options.width = 480;
    options.height = 320;
    options.title = "render test";
    std::string error;
    window_ = DesktopWindow::create(options, error);
    ASSERT_TRUE(window_) << error;
    // Taken from the window, since the projection, toScreen and the size check in shoot must all
    // agree on the real pixels.
    screen_ = window_->drawableSize();
  }

  // A camera at the origin looking along +Z, built the way the engine's camera builds it: the
  // left-handed world is mirrored into GL's right-handed view.
  RenderFrame frameWithCamera() const {
    RenderFrame frame;
    frame.hasCamera = true;
    // A point at world z 4 gets view z -4, which is in front of a GL camera.
    frame.view = glm::scale(Mat4(1), Vec3(1, 1, -1));
    // The 60 degrees are the vertical angle: at depth 4 the view reaches 2.31 units up and down,
    // and 1.5 times that to each side.
    frame.projection = glm::perspective(glm::radians(60.0f), screen_.x / screen_.y, 0.1f, 100.0f);
    frame.clearColor = kClear;
    return frame;
  }

  // Divides by w to get -1 to 1, then maps that to 0 to 1 and on to pixels: (0, 0, 4) lands on the
  // middle, (240, 160). Only points in front of the camera give a meaningful result, as w is their
  // depth.
  Vec2 toScreen(const RenderFrame& frame, Vec3 world) const {
    Vec4 clip = frame.projection * frame.view * Vec4(world, 1);
    return (Vec2(clip) / clip.w + 1.0f) * 0.5f * screen_;
  }

  Screenshot shoot(const RenderFrame& frame) {
    window_->present(frame);
    // The running test's name is part of the file name, so tests of this fixture run side by side
    // don't overwrite each other's picture.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("fixbench_render_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                         ".png")).string();
    std::string error;
    EXPECT_TRUE(window_->saveScreenshot(path, error)) << error;
    Screenshot shot;
    int channels = 0;
    // The last argument makes stb_image deliver three channels whatever the file holds, which is
    // the layout at indexes.
    std::uint8_t* data = stbi_load(path.c_str(), &shot.width, &shot.height, &channels, 3);
    EXPECT_TRUE(data) << "cannot read back " << path;
    if (data) {
      shot.rgb.assign(data, data + std::size_t(shot.width) * std::size_t(shot.height) * 3);
      stbi_image_free(data);
    }
    std::filesystem::remove(path);
    // A picture of another size would put every probe on the wrong pixel.
    EXPECT_EQ(shot.width, int(screen_.x));
    EXPECT_EQ(shot.height, int(screen_.y));
    return shot;
  }

  static MeshDraw mesh(PrimitiveMesh kind, Vec3 position, Color color, Mat4 turn = Mat4(1), float scale = 1) {
    MeshDraw draw;
    draw.mesh = kind;
    // Read from the right: the mesh is scaled, then turned about its own origin, then moved, so
    // the turn never shifts its position.
    draw.model = glm::translate(Mat4(1), position) * turn * glm::scale(Mat4(1), Vec3(scale));
    draw.color = color;
    return draw;
  }

  // Takes a copy and returns it marked emissive, so it can wrap mesh in one expression.
  static MeshDraw glowing(MeshDraw draw) {
    draw.emissive = true;
    return draw;
  }

  std::unique_ptr<DesktopWindow> window_;
  Vec2 screen_{0, 0};
};

TEST_F(DesktopRenderTest, DrawsACubeABlueRectangleAndALineOfText) {
  RenderFrame frame = frameWithCamera();
  frame.lightDirection = {0.3f, -0.5f, 1};  // from over the camera's shoulder
  Mat4 turn = glm::rotate(glm::rotate(Mat4(1), 0.5f, Vec3(0, 1, 0)), 0.4f, Vec3(1, 0, 0));
  frame.meshes.push_back(mesh(PrimitiveMesh::Cube, {0, 0, 4}, Color::red(), turn));
  UiDraw rect;
  rect.rect = {{20, 20}, {120, 80}};
  rect.color = {0, 0, 1, 1};
  frame.ui.push_back(rect);
  UiDraw text;
  text.kind = UiDraw::Kind::Text;
  text.rect = {{150, 250}, {470, 300}};
  text.text = std::make_shared<const std::string>("Repair the fan");
  text.fontSize = 28;
  text.color = Color::white();
  text.align = TextAlign::MiddleLeft;
  frame.ui.push_back(text);

  Screenshot shot = shoot(frame);

  Rgb cube = shot.at(toScreen(frame, {0, 0, 4}));
  EXPECT_TRUE(isRed(cube)) << show(cube);
  // The middle of the rectangle, well away from its edges.
  Rgb blue = shot.at({70, 50});
  EXPECT_TRUE(isBlue(blue)) << show(blue);
  // Glyph shapes depend on the font, so the test counts bright pixels in the text's box of 320 by
  // 50 and asks for a small share of the 16000.
  int bright = 0;
  for (int y = 250; y < 300; ++y)
    for (int x = 150; x < 470; ++x) bright += isBright(shot.at({float(x), float(y)}));
  EXPECT_GT(bright, 100);
  EXPECT_TRUE(near(shot.at({10, 300}), kClearRgb)) << "the corner shows the clear colour";
}

// A lower quality draws the scene smaller: it must still fill the window, under UI whose edges
// stay on the window's own pixels.
TEST_F(DesktopRenderTest, ASmallerSceneIsStretchedOverTheWindowUnderFullSizeUi) {
  RenderFrame frame = frameWithCamera();
  frame.meshes.push_back(glowing(mesh(PrimitiveMesh::Cube, {0, 0, 4}, Color::red())));
  UiDraw rect;
  // The edges are odd on purpose of the check below: 21 is no whole scene pixel at scale 0.5
  // (10.5) or 0.25 (5.25), so UI drawn into the smaller scene could not keep them sharp.
  rect.rect = {{21, 21}, {61, 41}};
  rect.color = {0, 0, 1, 1};
  frame.ui.push_back(rect);
  for (float scale : {1.0f, 0.5f, 0.25f}) {
    SCOPED_TRACE(scale);
    // The scale stays set in the window until changed, so it comes before the shot it is meant
    // for.
    window_->setSceneScale(scale);
    Screenshot shot = shoot(frame);
    Rgb cube = shot.at(toScreen(frame, {0, 0, 4}));
    EXPECT_TRUE(isRed(cube)) << show(cube);
    EXPECT_TRUE(near(shot.at({screen_.x - 10, screen_.y - 10}), kClearRgb)) << "the far corner shows the clear colour";
    // These four probes are pixel centres on both sides of two corners: 21.5 and (60.5, 40.5) are
    // the first and last pixels inside, 20.5 and (61.5, 41.5) the nearest ones outside. A shift by
    // a single pixel fails.
    EXPECT_TRUE(isBlue(shot.at({21.5f, 21.5f}))) << show(shot.at({21.5f, 21.5f}));
    EXPECT_TRUE(isBlue(shot.at({60.5f, 40.5f}))) << show(shot.at({60.5f, 40.5f}));
    EXPECT_TRUE(near(shot.at({20.5f, 20.5f}), kClearRgb)) << show(shot.at({20.5f, 20.5f}));
    EXPECT_TRUE(near(shot.at({61.5f, 41.5f}), kClearRgb)) << show(shot.at({61.5f, 41.5f}));
  }
}

// Each case puts one white emissive mesh before the camera and looks at one pixel: bright means
// the side turned to the camera was drawn, anything else that it was culled.
TEST_F(DesktopRenderTest, OnlyTheOutsideOfAMeshIsDrawn) {
  struct Case {
    const char* name;
    PrimitiveMesh kind;
    Vec3 position;
    Mat4 turn;
    bool visible;
    Vec3 probe;  // where to look for it
  };
  const Mat4 halfTurn = glm::rotate(Mat4(1), glm::pi<float>(), Vec3(0, 1, 0));
  const Case cases[] = {
      {"a quad faces a camera that looks along +Z", PrimitiveMesh::Quad, {0, 0, 3}, Mat4(1), true, {0, 0, 3}},
      {"a quad turned away is seen from behind", PrimitiveMesh::Quad, {0, 0, 3}, halfTurn, false, {0, 0, 3}},
      {"a floor below the camera faces up at it", PrimitiveMesh::Plane, {0, -1, 5}, Mat4(1), true, {0, -1, 3}},
      {"a ceiling plane shows its back to the camera", PrimitiveMesh::Plane, {0, 1, 5}, Mat4(1), false, {0, 1, 3}},
      {"a cube seen from inside shows nothing", PrimitiveMesh::Cube, {0, 0, 0}, Mat4(1), false, {0, 0, 1}},
      {"a sphere", PrimitiveMesh::Sphere, {0, 0, 3}, Mat4(1), true, {0, 0, 3}},
      {"a cylinder", PrimitiveMesh::Cylinder, {0, 0, 3}, Mat4(1), true, {0, 0, 3}},
      {"a capsule", PrimitiveMesh::Capsule, {0, 0, 3}, Mat4(1), true, {0, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderFrame frame = frameWithCamera();
    // The cube is scaled to 4 so that it spans -2 to 2 around the camera at the origin, which then
    // sees only its inner faces.
    frame.meshes.push_back(glowing(mesh(c.kind, c.position, Color::white(), c.turn, c.kind == PrimitiveMesh::Cube ? 4 : 1)));
    Rgb seen = shoot(frame).at(toScreen(frame, c.probe));
    EXPECT_EQ(isBright(seen), c.visible) << show(seen);
  }
}

TEST_F(DesktopRenderTest, MeshesReachingIntoTheViewOrFarAwayAreStillDrawn) {
  struct Case {
    const char* name;
    PrimitiveMesh kind;
    Vec3 position;
    float scale;
    Vec3 probe;
  };
  // The probes lie on parts near the view's edge. At depth 5 the view ends 4.33 units to the left,
  // so the cube's middle at -4.73 is outside, but its right face at -4.23 shows about 23 pixels
  // in. The floor's probe is about 14 pixels above the bottom. At depth 40 one unit covers about 7
  // pixels.
  const Case cases[] = {
      {"a floor whose middle is behind the camera", PrimitiveMesh::Plane, {0, -1, -3}, 1, {0, -1, 1.9f}},
      {"a cube whose middle is left of the view", PrimitiveMesh::Cube, {-4.73f, 0, 5}, 1, {-4.23f, 0, 5.4f}},
      {"a small sphere far away, drawn with fewer triangles", PrimitiveMesh::Sphere, {0, 0, 40}, 1, {0, 0, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderFrame frame = frameWithCamera();
    frame.meshes.push_back(glowing(mesh(c.kind, c.position, Color::white(), Mat4(1), c.scale)));
    Vec2 probe = toScreen(frame, c.probe);
    // Screenshot::at clamps, so without this check a probe off the screen would quietly read an
    // edge pixel.
    ASSERT_TRUE(probe.x >= 0 && probe.y >= 0 && probe.x < screen_.x && probe.y < screen_.y) << "the probe is on screen";
    Rgb seen = shoot(frame).at(probe);
    EXPECT_TRUE(isBright(seen)) << show(seen);
  }
}

TEST_F(DesktopRenderTest, MirroredMeshesStayVisible) {
  RenderFrame frame = frameWithCamera();
  MeshDraw flipped = glowing(mesh(PrimitiveMesh::Cube, {0, 0, 4}, Color::white()));
  // A negative scale on one axis reverses the winding of the triangles, by which culling tells
  // outside from inside. Multiplied on the right, it mirrors the cube about its own middle and
  // leaves its position alone.
  flipped.model = flipped.model * glm::scale(Mat4(1), Vec3(-1, 1, 1));
  frame.meshes.push_back(flipped);
  Rgb seen = shoot(frame).at(toScreen(frame, {0, 0, 4}));
  EXPECT_TRUE(isBright(seen)) << show(seen);
}

TEST_F(DesktopRenderTest, LightsFacesByTheLightAndLeavesEmissiveOnesUnlit) {
  RenderFrame frame = frameWithCamera();
  frame.lightDirection = {0, 0, 1};  // travels away from the camera: faces towards it are fully lit
  frame.lightColor = {0.5f, 0.5f, 0.5f, 1};
  frame.ambient = {0.2f, 0.2f, 0.2f, 1};
  // Two equal cubes side by side that differ only in being emissive, so a difference in colour
  // comes from the lighting.
  frame.meshes.push_back(mesh(PrimitiveMesh::Cube, {-1.2f, 0, 4}, Color::white()));
  frame.meshes.push_back(glowing(mesh(PrimitiveMesh::Cube, {1.2f, 0, 4}, Color::white())));
  Screenshot shot = shoot(frame);
  // The cubes are one unit deep around z 4, so z 3.5 is the middle of the face towards the camera.
  Rgb lit = shot.at(toScreen(frame, {-1.2f, 0, 3.5f}));
  // 0.7 * 255 is 178.5, hence 179.
  EXPECT_TRUE(near(lit, {179, 179, 179})) << "ambient 0.2 + light 0.5: " << show(lit);
  Rgb glow = shot.at(toScreen(frame, {1.2f, 0, 3.5f}));
  EXPECT_TRUE(near(glow, {255, 255, 255})) << show(glow);
}

TEST_F(DesktopRenderTest, TransparentMeshesBlendOverOpaqueOnesWhateverTheirListOrder) {
  RenderFrame frame = frameWithCamera();
  MeshDraw glass = glowing(mesh(PrimitiveMesh::Quad, {0, 0, 2}, {0, 1, 0, 0.5f}));
  glass.transparent = true;
  frame.meshes.push_back(glass);  // listed first, yet drawn after the cube behind it
  frame.meshes.push_back(glowing(mesh(PrimitiveMesh::Cube, {0, 0, 4}, Color::red())));
  Rgb seen = shoot(frame).at(toScreen(frame, {0, 0, 2}));
  // Half green over red is 127.5 in both channels. Glass blended before the cube was there would
  // leave about (13, 140, 13), green over the clear colour, and fail on red.
  EXPECT_TRUE(near(seen, {128, 128, 0}, 16)) << show(seen);
}

// Four different quadrants make any flip or swap of the axes visible in a single shot.
std::shared_ptr<const Sprite> fourColours() {
  // Rows from the top: red, green / blue, white.
  auto sprite = std::make_shared<Sprite>();
  sprite->name = "quadrants";
  sprite->width = 2;
  sprite->height = 2;
  // Four bytes a pixel, the last one alpha, so 2 * 2 pixels take 16 bytes.
  sprite->pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  return sprite;
}

TEST_F(DesktopRenderTest, TexturesShowUprightOnMeshesAndUiAndScrollByTheirOffset) {
  const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
  struct Case {
    const char* name;
    bool ui;
    Vec2 offset;
    Rgb topLeft, topRight, bottomLeft, bottomRight;
  };
  // The colours are those expected on screen. An offset of 0.5 is added to the texture coordinate
  // and wraps around, so with two texels across, left and right change places; half up swaps the
  // rows the same way. The UI case leaves the offset out.
  const Case cases[] = {
      {"on a quad", false, {0, 0}, red, green, blue, white},
      {"on a quad, offset half across", false, {0.5f, 0}, green, red, white, blue},
      {"on a quad, offset half up", false, {0, 0.5f}, blue, white, red, green},
      {"as a UI image", true, {0, 0}, red, green, blue, white},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderFrame frame = frameWithCamera();
    Vec2 centre, quarter;
    if (c.ui) {
      UiDraw image;
      // Spans 200 pixels each way around (200, 160), so a step of 50 from the centre reaches the
      // middle of a quadrant.
      image.rect = {{100, 60}, {300, 260}};
      image.sprite = fourColours();
      frame.ui.push_back(image);
      centre = {200, 160};
      quarter = {50, 50};
    } else {
      // At scale 2 the quad reaches one unit from its middle, which puts the middle of a quadrant
      // at 0.5.
      MeshDraw quad = glowing(mesh(PrimitiveMesh::Quad, {0, 0, 3}, Color::white(), Mat4(1), 2));
      quad.texture = fourColours();
      quad.textureOffset = c.offset;
      frame.meshes.push_back(quad);
      centre = toScreen(frame, {0, 0, 3});
      quarter = toScreen(frame, {0.5f, 0.5f, 3}) - centre;
    }
    Screenshot shot = shoot(frame);
    // A quadrant's middle is also the middle of a texel, where even a smoothing filter returns the
    // pure colour; nearer the borders the colours could mix.
    EXPECT_TRUE(near(shot.at(centre + Vec2(-quarter.x, quarter.y)), c.topLeft)) << show(shot.at(centre + Vec2(-quarter.x, quarter.y)));
    EXPECT_TRUE(near(shot.at(centre + quarter), c.topRight)) << show(shot.at(centre + quarter));
    EXPECT_TRUE(near(shot.at(centre - quarter), c.bottomLeft)) << show(shot.at(centre - quarter));
    EXPECT_TRUE(near(shot.at(centre + Vec2(quarter.x, -quarter.y)), c.bottomRight))
        << show(shot.at(centre + Vec2(quarter.x, -quarter.y)));
  }
}

TEST_F(DesktopRenderTest, FilledImagesShowOnlyTheirFilledPart) {
  struct Case {
    const char* name;
    bool filled;
    FillMethod method;
    int origin;
    float amount;
    // A point left out of both lists isn't checked.
    std::vector<Vec2> shown, hidden;  // offsets from the image's centre; it spans ±100
  };
  const Vec2 left{-50, 0}, right{50, 0}, top{0, 50}, bottom{0, -50};
  const Vec2 topLeft{-50, 50}, topRight{50, 50}, bottomLeft{-50, -50}, bottomRight{50, -50};
  // For the straight fills, origin 0 is the left or the bottom and 1 the opposite side. The pie
  // starts at the top and runs clockwise, so 0.25 covers the top right quarter and 0.75 leaves
  // only the top left. The amounts 0 and 1 are the ends where a pie has no angle or no gap.
  const Case cases[] = {
      {"not filled ignores the amount", false, FillMethod::Horizontal, 0, 0.2f, {left, right}, {}},
      {"horizontal from the left", true, FillMethod::Horizontal, 0, 0.5f, {left}, {right}},
      {"horizontal from the right", true, FillMethod::Horizontal, 1, 0.5f, {right}, {left}},
      {"vertical from the bottom", true, FillMethod::Vertical, 0, 0.5f, {bottom}, {top}},
      {"vertical from the top", true, FillMethod::Vertical, 1, 0.5f, {top}, {bottom}},
      {"a quarter pie from the top, clockwise", true, FillMethod::Radial360, 0, 0.25f, {topRight},
       {topLeft, bottomRight, bottomLeft}},
      {"three quarters of a pie", true, FillMethod::Radial360, 0, 0.75f, {topRight, bottomRight, bottomLeft},
       {topLeft}},
      {"an empty fill draws nothing", true, FillMethod::Radial360, 0, 0, {}, {topRight, bottomLeft}},
      {"a full pie is the whole image", true, FillMethod::Radial360, 0, 1, {topLeft, bottomRight}, {}},
  };
  const Vec2 centre{240, 160};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No camera is set, as only UI is drawn; the clear colour must then be given by hand for the
    // hidden points to compare with.
    RenderFrame frame;
    frame.clearColor = kClear;
    UiDraw image;
    image.rect = {centre - Vec2(100), centre + Vec2(100)};
    image.color = {0, 0, 1, 1};
    image.filled = c.filled;
    image.fillMethod = c.method;
    image.fillOrigin = c.origin;
    image.fillAmount = c.amount;
    frame.ui.push_back(image);
    Screenshot shot = shoot(frame);
    for (Vec2 p : c.shown) EXPECT_TRUE(isBlue(shot.at(centre + p))) << p.x << ", " << p.y;
    for (Vec2 p : c.hidden) EXPECT_TRUE(near(shot.at(centre + p), kClearRgb)) << p.x << ", " << p.y;
  }
}

// One opaque colour, repeated for side * side pixels: a side of 1024 makes 4194304 bytes.
std::shared_ptr<const Sprite> plainSprite(int side, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  auto sprite = std::make_shared<Sprite>();
  sprite->width = sprite->height = side;
  for (int i = 0; i < side * side; ++i) sprite->pixels.insert(sprite->pixels.end(), {r, g, b, 255});
  return sprite;
}

TEST_F(DesktopRenderTest, SpritesThatDoNotFitTheUiAtlasStillShow) {
  // One sprite this large fills the shared UI texture; the others are drawn from their own.
  const std::shared_ptr<const Sprite> sprites[] = {plainSprite(1024, 255, 0, 0), plainSprite(1024, 0, 255, 0),
                                                   plainSprite(1500, 0, 0, 255), plainSprite(8, 255, 255, 255)};
  const Rgb expected[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  RenderFrame frame;
  for (int i = 0; i < 4; ++i) {
    UiDraw image;
    // Squares 100 wide with gaps of 10; the last one ends at 450, inside the 480 of the window.
    // The probes at 70, 180, 290 and 400 are their middles.
    image.rect = {{20.0f + 110 * float(i), 100}, {120.0f + 110 * float(i), 200}};
    image.sprite = sprites[i];
    frame.ui.push_back(image);
  }
  for (int round = 0; round < 2; ++round) {  // the second frame draws what the first one placed
    Screenshot shot = shoot(frame);
    for (int i = 0; i < 4; ++i) {
      Rgb seen = shot.at({70.0f + 110 * float(i), 150});
      EXPECT_TRUE(near(seen, expected[i])) << "sprite " << i << " in round " << round << ": " << show(seen);
    }
  }
}

TEST_F(DesktopRenderTest, UiDrawsInListOrderOverTheScene) {
  RenderFrame frame = frameWithCamera();
  frame.meshes.push_back(glowing(mesh(PrimitiveMesh::Cube, {0, 0, 4}, Color::red(), Mat4(1), 2)));
  UiDraw under, over;
  // The blue square covers 200 to 280 by 120 to 200 and the green one its upper right quarter.
  // (220, 140) therefore sees blue alone, and (260, 180) sees both.
  under.rect = {screen_ * 0.5f - Vec2(40), screen_ * 0.5f + Vec2(40)};
  under.color = {0, 0, 1, 1};
  over.rect = {screen_ * 0.5f, screen_ * 0.5f + Vec2(40)};
  over.color = {0, 1, 0, 1};
  frame.ui = {under, over};
  Screenshot shot = shoot(frame);
  EXPECT_TRUE(isBlue(shot.at(screen_ * 0.5f - Vec2(20)))) << "the blue square covers the cube";
  EXPECT_TRUE(near(shot.at(screen_ * 0.5f + Vec2(20)), {0, 255, 0})) << "the later green square covers the blue";
}

TEST_F(DesktopRenderTest, ParticlesAreRoundDotsFacingTheCamera) {
  RenderFrame frame = frameWithCamera();
  frame.particles.push_back({{0, 0, 3}, {0, 1, 0, 1}, 1.0f});
  Screenshot shot = shoot(frame);
  Vec2 centre = toScreen(frame, {0, 0, 3});
  // Half the particle's size of 1 in pixels at its depth, about 46.
  float half = toScreen(frame, {0.5f, 0, 3}).x - centre.x;
  EXPECT_TRUE(near(shot.at(centre), {0, 255, 0})) << show(shot.at(centre));
  // 0.95 of the half width on both axes is still inside the square but 1.34 half widths from the
  // middle, so outside the circle.
  EXPECT_TRUE(near(shot.at(centre + Vec2(half * 0.95f)), kClearRgb)) << "the square's corner stays clear";
}

TEST_F(DesktopRenderTest, AScreenshotNeedsAPresentedFrameAndAWritablePath) {
  std::string error;
  // Must come before the first present, since this case needs a window that has shown nothing.
  EXPECT_FALSE(window_->saveScreenshot("/tmp/fixbench_never_written.png", error));
  EXPECT_NE(error.find("no frame"), std::string::npos) << error;

  // With a frame presented, only the path is left as a reason to fail.
  window_->present(frameWithCamera());
  // Cleared so that the first message can't pass for the second.
  error.clear();
  EXPECT_FALSE(window_->saveScreenshot("/nonexistent-folder/shot.png", error));
  EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace fb
