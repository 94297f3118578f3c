// The garage of the shipped menu scene: stepping through the catalogue, buying with coins (kept
// across runs), the back key, the drag that turns the model; and the catalogue's own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "camera_input/move_camera.hpp"
#include "level_play/app_data_manager.hpp"
#include "level_play/vehicles_manager.hpp"
#include "menus/screen_garage.hpp"
#include "platform/settings.hpp"
#include "platform/store.hpp"
#include "support/engine_fixture.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;
using Kind = fb::InputEvent::Kind;

// Points at the shipped content, not at fixturesDir() as the catalogue tests further down do, so
// these tests run on the real prices and vehicle order and read both from the catalogue where they
// matter.
std::string gameContent() { return std::string(FIXBENCH_SOURCE_DIR) + "/content"; }

bool anyLineHas(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

/// The difference of two angles in degrees, brought into [-180, 180).
float angleDelta(float a, float b) { return std::remainder(a - b, 360.0f); }

// Each test starts in a fresh run with the garage already open. The accessors look everything up
// again on every call, so they stay usable after openGarage() has replaced the whole run; a
// reference kept from before that call would not.
class GarageTest : public fb::test::EngineTest {
 protected:
  void SetUp() override { openGarage(); }

  /// A fresh run of the game on `store` (memory when none), in the garage opened from the menu.
  void openGarage(std::unique_ptr<fb::KeyValueStore> store = nullptr) {
    restart(gameContent(), std::move(store), fb::loadGameSettings(gameContent() + "/settings.json"));
    loadFixtureScene("MainMenu");
    step();
    step();
    // press() fails on a hidden button, so the privacy panel is accepted only if this run put it
    // up.
    if (active("Canvas/Privacy")) press("Canvas/Privacy/Panel/Accept");
    press("Canvas/Main/Garage");
  }
  /// Presses a button the player can see; a hidden one fails the test.
  void press(const std::string& path) {
    // A fatal assertion leaves only this helper: the click is skipped, but the calling test goes
    // on and may report further failures that follow from this one.
    ASSERT_TRUE(active(path)) << path << " is not on screen";
    click(path);
    step();
  }
  // Down and up go in as two separate frames, so the key is seen held for one frame before it is
  // released.
  void pressBackKey() {
    fb::InputEvent down;
    down.kind = Kind::KeyDown;
    down.name = fb::Input::kBackKey;
    fb::InputEvent up = down;
    up.kind = Kind::KeyUp;
    step(1.0 / 60.0, {down});
    step(1.0 / 60.0, {up});
  }

  VehiclesManager& vehicles() { return *VehiclesManager::Instance; }
  int count() { return vehicles().vehicleList.Count(); }
  Screen_Garage& garage() { return *object("Canvas/Garage")->getComponent<Screen_Garage>(); }
  // The index is -1 when the shown vehicle is not in the catalogue.
  int shown() { return vehicles().GetCurrentVehicleIndex(garage().shownVehicle()); }
  fb::GameObject& vehicleParent() { return *object("Garage/Turntable/VehicleParent"); }
  int coins() { return AppDataManager::Instance->COINS(); }

  /// The screen shows vehicle `index` and nothing else: its texts, bars and one model of it.
  void expectShowing(int index) {
    SCOPED_TRACE("vehicle " + std::to_string(index));
    // Stops here on a mismatch, since the checks below would otherwise compare the screen with the
    // wrong record.
    ASSERT_EQ(shown(), index);
    const Vehicle& vehicle = *vehicles().vehicleList.at(index);
    EXPECT_EQ(text("Canvas/Garage/Name"), vehicle.vehicleName);
    EXPECT_EQ(text("Canvas/Garage/Category"), vehicle.vehicleCategoryName);
    EXPECT_EQ(text("Canvas/Garage/Buy/Price"), std::to_string(vehicle.vehiclePrice));
    EXPECT_FLOAT_EQ(object("Canvas/Garage/Stats/AccelBar/Fill")->getComponent<fb::Image>()->fillAmount(),
                    vehicle.uiAccelaration);
    // Fatal because child(0) below needs a model to exist. A count of 2 would mean that the
    // previous vehicle's model is still there after the frame that press() runs.
    ASSERT_EQ(vehicleParent().childCount(), 1u) << "the last model is destroyed when the next is made";
    EXPECT_EQ(vehicleParent().child(0)->name(), vehicle.vehiclePrefab->name());
  }
  // The buy button and the lock go together: both are visible on a vehicle that is not owned, and
  // both are hidden on one that is.
  void expectLocked(bool locked) {
    EXPECT_EQ(active("Canvas/Garage/Buy"), locked);
    EXPECT_EQ(active("Canvas/Garage/Lock"), locked);
  }
};

TEST_F(GarageTest, OpensOnTheSelectedVehicleAndLeftAndRightWrapAtBothEnds) {
  ASSERT_GE(count(), 6);
  EXPECT_FALSE(anyLineHas(logLines(), "VehiclesManager")) << "the shipped catalogue loads without a complaint";
  EXPECT_TRUE(active("Garage")) << "the showroom is shown with the screen";
  expectShowing(0);
  press("Canvas/Garage/Left");
  expectShowing(count() - 1);
  press("Canvas/Garage/Right");
  expectShowing(0);
  // Goes once round the whole catalogue from vehicle 0. With six vehicles the expected indices are
  // 1, 2, 3, 4, 5 and then 6 % 6 = 0, so the last press checks the wrap.
  for (int i = 1; i <= count(); ++i) {
    press("Canvas/Garage/Right");
    expectShowing(i % count());
  }
}

// The rows sit around the price itself: one coin less is refused and leaves the coins alone, the
// exact price is enough and leaves 0, and 7 coins more leave 7.
TEST_F(GarageTest, BuyingTakesThePriceOnlyWhenTheCoinsCoverIt) {
  struct Row {
    const char* what;
    int coinsOverPrice;
    bool bought;
  };
  const Row rows[] = {{"one coin short", -1, false}, {"exactly the price", 0, true}, {"more than the price", 7, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Every row needs its own run with an empty store; otherwise the vehicle bought in the second
    // row would already be owned in the third.
    openGarage();
    press("Canvas/Garage/Right");
    press("Canvas/Garage/Right");
    const int price = vehicles().vehicleList.at(2)->vehiclePrice;
    AppDataManager::Instance->SetCOINS(price + row.coinsOverPrice);
    press("Canvas/Garage/Buy");
    EXPECT_EQ(coins(), row.bought ? row.coinsOverPrice : price + row.coinsOverPrice);
    // The unlock key carries the index in the catalogue, so reordering the shipped vehicles would
    // hand a player's purchases to other vehicles.
    EXPECT_EQ(engine().store().getInt("Vehicle2Unlocked", 0), row.bought ? 1 : 0);
    expectLocked(!row.bought);
    EXPECT_EQ(active("Canvas/Garage/Select"), row.bought);
    expectShowing(2);
  }
}

// A store file that outlives a single run of the game. The folder belongs to this object and is
// deleted with it, and the random number in its name keeps test processes running side by side
// apart.
class TempStoreFile {
 public:
  TempStoreFile()
      : folder_(fs::path(testing::TempDir()) / ("fixbench-garage-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(folder_);
  }
  ~TempStoreFile() {
    // The overload taking an error code reports a failed removal there instead of throwing, which
    // a destructor must not do.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  // Each call makes a new store on the same file and hands it to the caller, which is how a second
  // run gets to see what the first one wrote.
  std::unique_ptr<fb::KeyValueStore> open() const { return fb::makeSqliteStore((folder_ / "progress.db").string(), {}); }

 private:
  fs::path folder_;
};

TEST_F(GarageTest, ABoughtAndSelectedVehicleIsStillOwnedAndShownInTheNextRun) {
  TempStoreFile file;
  openGarage(file.open());
  press("Canvas/Garage/Right");
  // Ten coins more than the price, so that the balance left over, 10, can be recognised in the
  // next run.
  AppDataManager::Instance->SetCOINS(vehicles().vehicleList.at(1)->vehiclePrice + 10);
  press("Canvas/Garage/Buy");
  press("Canvas/Garage/Select");
  EXPECT_TRUE(active("Canvas/Garage/InUse"));

  engine().store().flush();  // the run quits, as a game does before the next one starts
  // The argument is evaluated first, so the new store opens the file while the first run still
  // exists. That is why the flush has to come before this line.
  openGarage(file.open());
  expectShowing(1);
  expectLocked(false);
  EXPECT_TRUE(active("Canvas/Garage/InUse"));
  EXPECT_EQ(coins(), 10);
  // Vehicle 0 was never bought and is still locked, so ownership belongs to the one vehicle and
  // the first in the list is not given away.
  press("Canvas/Garage/Left");
  expectLocked(true);
}

TEST_F(GarageTest, TheBackKeyReturnsToTheMenuAndPutsTheShowroomAway) {
  pressBackKey();
  step();  // the model's destruction
  EXPECT_TRUE(active("Canvas/Main"));
  EXPECT_FALSE(active("Canvas/Garage"));
  EXPECT_FALSE(active("Garage"));
  // The lookup goes through the showroom, which is inactive by now, so this also relies on
  // object() finding hidden objects.
  EXPECT_EQ(vehicleParent().childCount(), 0u);
}

// Outside the garage the turn control would jump to its 15 degrees after its start-up.
TEST_F(GarageTest, TheTurntableKeepsItsYawUntilADragTurnsIt) {
  // A second without input gives any turn made at start-up time to show before the yaw is checked.
  stepSeconds(1);
  fb::GameObject& turntable = *object("Garage/Turntable");
  EXPECT_NEAR(angleDelta(turntable.transform().eulerAngles().y, 0), 0, 1e-3);
  fb::Vec2 at{640, 360};
  step(1.0 / 60.0, {fb::InputEvent::at(Kind::PointerDown, at)});
  // Each move event carries the position after its step: x is 665, 690, 715 and 740. The release
  // repeats 740, so the drag measures 100 to the right in all.
  for (int i = 0; i < 4; ++i) step(1.0 / 60.0, {fb::InputEvent::at(Kind::PointerMove, at += fb::Vec2(25, 0))});
  step(1.0 / 60.0, {fb::InputEvent::at(Kind::PointerUp, at)});
  const float xSpeed = object("Main Camera")->getComponent<MoveCamera>()->xSpeed;
  // Dragging right turns the model towards negative yaw. The speed is read from the scene, so
  // tuning it does not break the test; a speed of 10 would give -100 * 10 * 0.02 = -20 degrees,
  // which angleDelta() also matches if it is reported as 340.
  EXPECT_NEAR(angleDelta(turntable.transform().eulerAngles().y, -100 * xSpeed * 0.02f), 0, 1e-2);
}

TEST_F(GarageTest, AnEmptyCatalogueShowsNothingAndTheButtonsDoNothing) {
  // The list is emptied while the garage is open, so the screen is left and entered again to make
  // it choose its vehicle from the empty list.
  vehicles().vehicleList.items.clear();
  pressBackKey();
  press("Canvas/Main/Garage");
  EXPECT_EQ(garage().shownVehicle(), nullptr);
  // Uses click() because press() would fail on a button that an empty garage may hide.
  for (const char* button : {"Canvas/Garage/Left", "Canvas/Garage/Right", "Canvas/Garage/Buy"}) click(button);
  step();
  EXPECT_EQ(garage().shownVehicle(), nullptr);
  EXPECT_EQ(vehicleParent().childCount(), 0u);
}

// --- The catalogue's rules, on a catalogue of three -------------------------------------------

class VehiclesManagerTest : public fb::test::EngineTest {
 protected:
  /// A catalogue of three; `adjust` edits the records before the manager is created.
  VehiclesManager& makeCatalogue(const std::function<void(VehicleList&)>& adjust = {}) {
    // Starts with a fresh store, so the coins stand at their default of 500, which the sums in the
    // tests below count on.
    restart(fixturesDir());
    fb::GameObject* owner = world().create("Vehicles");
    // The owner stays inactive until the list is filled and adjusted, so the manager starts up on
    // the finished catalogue and its checks see the edited records.
    owner->setActive(false);
    auto* manager = owner->addComponent<VehiclesManager>();
    for (const char* name : {"A", "B", "C"}) {
      auto vehicle = std::make_shared<Vehicle>();
      vehicle->vehicleName = name;
      vehicle->vehiclePrice = 100;
      manager->vehicleList.items.push_back(vehicle);
    }
    if (adjust) adjust(manager->vehicleList);
    // Buying pays from this object's coins, so it must exist before a test calls BuyVehicle().
    world().create("AppData")->addComponent<AppDataManager>();
    owner->setActive(true);
    step();
    return *manager;
  }
  std::shared_ptr<Vehicle> at(VehiclesManager& m, int index) { return m.vehicleList.at(index); }
  bool logged(const std::string& part) { return anyLineHas(logLines(), part); }
};

// A null or unlisted vehicle has no position, so stepping forward enters the list at its first
// entry and stepping back at its last. It cannot be bought either.
TEST_F(VehiclesManagerTest, StepsWrapAndAVehicleOutsideTheListStartsAtAnEnd) {
  VehiclesManager& m = makeCatalogue();
  auto stranger = std::make_shared<Vehicle>();
  EXPECT_EQ(m.GetNextVehicle(at(m, 2)), at(m, 0));
  EXPECT_EQ(m.GetPreviousVehicle(at(m, 0)), at(m, 2));
  EXPECT_EQ(m.GetNextVehicle(nullptr), at(m, 0));
  EXPECT_EQ(m.GetNextVehicle(stranger), at(m, 0));
  EXPECT_EQ(m.GetPreviousVehicle(stranger), at(m, 2));
  EXPECT_EQ(m.GetCurrentVehicleIndex(stranger), -1);
  EXPECT_FALSE(m.BuyVehicle(stranger));
}

TEST_F(VehiclesManagerTest, OnlyAStoredOneUnlocksAndAnOwnedVehicleIsNotBoughtTwice) {
  VehiclesManager& m = makeCatalogue();
  // Any value other than 1 counts as locked, even a non-zero one such as 2.
  engine().store().setInt("Vehicle0Unlocked", 2);
  EXPECT_FALSE(m.IsVehicleUnlocked(at(m, 0)));
  ASSERT_TRUE(m.BuyVehicle(at(m, 0)));
  // The default 500 less the price of 100. The second purchase must fail and leave the 400 as they
  // are.
  EXPECT_EQ(AppDataManager::Instance->COINS(), 400);
  EXPECT_FALSE(m.BuyVehicle(at(m, 0)));
  EXPECT_EQ(AppDataManager::Instance->COINS(), 400);
}

// A price of 0 does not mean owned: the vehicle still has to go through BuyVehicle(), which 0
// coins are enough for.
TEST_F(VehiclesManagerTest, AFreeVehicleIsLockedUntilBoughtForNothing) {
  VehiclesManager& m = makeCatalogue([](VehicleList& list) { list.at(1)->vehiclePrice = 0; });
  EXPECT_FALSE(m.IsVehicleUnlocked(at(m, 1)));
  AppDataManager::Instance->SetCOINS(0);
  EXPECT_TRUE(m.BuyVehicle(at(m, 1)));
  EXPECT_TRUE(m.IsVehicleUnlocked(at(m, 1)));
  EXPECT_EQ(AppDataManager::Instance->COINS(), 0);
}

TEST_F(VehiclesManagerTest, OutOfRangeValuesAreNamedAndANegativePriceCostsNothing) {
  VehiclesManager& m = makeCatalogue([](VehicleList& list) {
    list.at(1)->vehiclePrice = -50;
    list.at(2)->uiNos = 1.5f;
  });
  EXPECT_TRUE(logged("vehicleList[1] (B): vehiclePrice is -50 but must be at least 0"));
  EXPECT_TRUE(logged("vehicleList[2] (C): uiNos is 1.5 but must lie in 0..1"));
  EXPECT_TRUE(m.BuyVehicle(at(m, 1)));
  // Subtracting -50 would have raised the coins to 550; they must stay at the default 500.
  EXPECT_EQ(AppDataManager::Instance->COINS(), 500);
}

TEST_F(VehiclesManagerTest, ANullEntryIsLeftOutAndNamed) {
  // The list becomes A, null, B, C. After start-up it holds three entries again, and the message
  // gives index 1, the gap's place before it was taken out.
  VehiclesManager& m = makeCatalogue([](VehicleList& list) { list.items.insert(list.items.begin() + 1, nullptr); });
  ASSERT_EQ(m.vehicleList.Count(), 3);
  EXPECT_EQ(m.GetNextVehicle(at(m, 0))->vehicleName, "B");
  EXPECT_TRUE(logged("vehicleList[1] is null"));
}

TEST_F(VehiclesManagerTest, AStoredSelectionOutsideTheCatalogueGivesTheFirst) {
  VehiclesManager& m = makeCatalogue();
  m.SetCurrentSelectedVehicle(at(m, 2));
  EXPECT_EQ(m.GetCurrentSelectedVehicle(), at(m, 2));
  // The selection is read from the store on every call, so the 7 takes effect at once although
  // vehicle 2 was selected a moment ago. In a list of three it falls back to index 0.
  engine().store().setInt("currentSelectedVehicle", 7);
  EXPECT_EQ(m.GetCurrentSelectedVehicle(), at(m, 0));
}

}  // namespace
}  // namespace game
