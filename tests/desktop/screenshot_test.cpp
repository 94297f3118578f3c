// The window build started as a player starts it, on a fixture scene, photographed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/content.hpp"
#include "platform/data.hpp"
#include "support/engine_fixture.hpp"
#include "support/run_binary.hpp"

namespace {

// Runs the game binary on a fixture scene, has it save a screenshot and checks a few pixels for
// the cube, the button, the background and the title. The coordinates are fixed for a 640 by 360
// picture and count from the top left. Without a usable display the test is skipped.
struct Pixel {
  int r, g, b;
};

Pixel at(const fb::Sprite& image, int x, int yFromTop) {
  // Four bytes a pixel: (320, 180) at width 640 starts at 462080. Nothing is clamped, so callers
  // must stay inside the image.
  std::size_t i = (static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(image.width) + x) * 4;
  return {image.rgba()[i], image.rgba()[i + 1], image.rgba()[i + 2]};
}

TEST(DesktopScreenshot, ShowsTheCubeTheButtonAndTheTitle) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display to open a window on";
  std::string png = ::testing::TempDir() + "/desk_screenshot.png";
  // A picture left by an earlier run must not be taken for this one's.
  std::remove(png.c_str());
  auto run = fb::test::runGame("--content " + fb::test::EngineTest::fixturesDir() +
                               " --scene Desk_Screenshot --window 640x360 --mute --screenshot " + png +
                               " --frames 3 --data-dir " + ::testing::TempDir() + "/desk_data");
  // DISPLAY can be set and still not work; this comes before the status check so that such a run
  // is skipped, not failed.
  if (run.output.find("cannot open the game window") != std::string::npos)
    GTEST_SKIP() << "no window could be opened: " << run.output;
  ASSERT_EQ(run.status, 0) << run.output;
  std::shared_ptr<const fb::Sprite> shot;
  ASSERT_NO_THROW(shot = fb::loadSprite(png, "shot"));
  ASSERT_EQ(shot->width, 640);
  ASSERT_EQ(shot->height, 360);

  Pixel cube = at(*shot, 320, 180);  // the emissive red cube in the middle of the view
  EXPECT_GT(cube.r, 200);
  EXPECT_LT(cube.g, 80);
  Pixel button = at(*shot, 520, 305);  // the blue button, bottom right
  EXPECT_GT(button.b, 200);
  EXPECT_LT(button.r, 80);
  Pixel background = at(*shot, 40, 180);
  // A sum below 150 means the three channels average under 50.
  EXPECT_LT(background.r + background.g + background.b, 150);

  int bright = 0;  // white title letters across the top
  for (int x = 130; x < 510; ++x)
    for (int y = 15; y < 45; ++y)
      if (Pixel p = at(*shot, x, y); p.r > 200 && p.g > 200 && p.b > 200) ++bright;
  EXPECT_GT(bright, 300);
}

}  // namespace
