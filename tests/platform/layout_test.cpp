// Layout helpers of the UI: paged views put their pages side by side; grids place their children.
#include <gtest/gtest.h>

#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"

namespace fb {
namespace {

class LayoutTest : public test::EngineTest {};

Vec3 at(World& world, const char* path) { return world.find(path)->transform().localPosition; }

TEST_F(LayoutTest, PagesStandOnePageWidthApartAndGridsFillRowsFromTheTopLeftSkippingHiddenChildren) {
  loadFixtureScene("Core_Layout");
  step();
  step();
  EXPECT_EQ(at(world(), "Canvas/Pages/Content/P0"), Vec3(0, 0, 0));
  EXPECT_EQ(at(world(), "Canvas/Pages/Content/P1"), Vec3(1000, 0, 0));
  // Four shown children in three columns: two rows, 100x50 cells, 10 and 20 apart, centred.
  EXPECT_EQ(at(world(), "Canvas/Pages/Content/P0/A"), Vec3(-110, 35, 0));
  EXPECT_EQ(at(world(), "Canvas/Pages/Content/P0/B"), Vec3(0, 35, 0));
  EXPECT_EQ(at(world(), "Canvas/Pages/Content/P0/C"), Vec3(110, 35, 0));
  EXPECT_EQ(at(world(), "Canvas/Pages/Content/P0/D"), Vec3(-110, -35, 0));

  // A child added at run time falls into place on the next frame.
  GameObject* late = world().create("E", world().find("Canvas/Pages/Content/P0"));
  late->transform().localPosition = {-70, 30, 0};
  step();
  EXPECT_EQ(late->transform().localPosition, Vec3(0, -35, 0));
}

}  // namespace
}  // namespace fb
