// Sprites and clips loaded from files keep only their headers until a renderer or an audio device
// asks for the pixels or samples.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/content.hpp"
#include "platform/wav.hpp"
#include "support/engine_fixture.hpp"

namespace fb {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class LazyAssetsTest : public ::testing::Test {
 protected:
  // A private copy of a fixture file, so the test can damage it after loading.
  std::string copyOf(const std::string& fixture) {
    std::filesystem::path to = dir_ / std::filesystem::path(fixture).filename();
    std::filesystem::copy_file(test::EngineTest::fixturesDir() + "/" + fixture, to);
    return to.string();
  }
  static void cutTo(const std::string& path, std::uintmax_t bytes) { std::filesystem::resize_file(path, bytes); }

  void SetUp() override { std::filesystem::create_directories(dir_); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                               ("fixbench_lazy_assets_" + std::string(::testing::UnitTest::GetInstance()
                                                                          ->current_test_info()->name()));
};

TEST_F(LazyAssetsTest, ASpriteHasItsSizeAtLoadAndItsPixelsOnFirstUse) {
  std::string png = copyOf("sprites/white.png");
  std::shared_ptr<const Sprite> sprite = loadSprite(png, "white");
  EXPECT_EQ(sprite->width, 4);
  EXPECT_EQ(sprite->height, 4);
  EXPECT_THAT(sprite->pixels, IsEmpty());
  EXPECT_THAT(sprite->rgba(), SizeIs(4 * 4 * 4));
  EXPECT_EQ(sprite->rgba()[3], 255);
}

// Freeing a sprite made in memory would lose its pixels for good: only decoded ones are freed.
TEST_F(LazyAssetsTest, ReleasedPixelsDecodeAgainAndPixelsMadeInMemoryStay) {
  std::shared_ptr<const Sprite> fromFile = loadSprite(copyOf("sprites/white.png"), "white");
  Sprite made{"made", 1, 1, {1, 2, 3, 4}};
  const std::vector<std::uint8_t> decoded = fromFile->rgba();
  fromFile->releaseDecoded();
  made.releaseDecoded();
  EXPECT_THAT(fromFile->pixels, IsEmpty());
  EXPECT_EQ(fromFile->rgba(), decoded);
  EXPECT_EQ(made.rgba(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

// A file damaged between load and first use must give no pixels and a reason, never a crash.
TEST_F(LazyAssetsTest, FilesDamagedAfterLoadingAreNamedWhenFirstUsed) {
  std::string png = copyOf("sprites/white.png");
  std::string wav = copyOf("sounds/button.wav");
  std::shared_ptr<const Sprite> sprite = loadSprite(png, "white");
  std::string error;
  std::shared_ptr<const AudioClip> clip = loadWav(wav, error);
  ASSERT_TRUE(clip) << error;
  const double seconds = clip->seconds();
  EXPECT_GT(seconds, 0);
  cutTo(png, 40);
  cutTo(wav, 100);

  EXPECT_THAT(sprite->rgba(), IsEmpty());
  EXPECT_THAT(sprite->problem, HasSubstr(png));
  EXPECT_THAT(clip->pcm(), IsEmpty());
  EXPECT_THAT(clip->problem, HasSubstr(wav));
  EXPECT_DOUBLE_EQ(clip->seconds(), seconds);
}

}  // namespace
}  // namespace fb
