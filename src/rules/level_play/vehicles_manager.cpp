/*
 * Keeps the ordered vehicle catalogue and records ownership and selection in the key-value store
 * by list position. On creation null entries are removed first and the rest are checked, so later
 * code works on a list without nulls. Callers pass records, which are turned into indices by
 * pointer identity; an equal copy of a vehicle counts as absent. Buying joins this store to the
 * coin balance in AppDataManager. Since keys hold positions, reordering the catalogue moves
 * ownership to other vehicles.
 */
#include "level_play/vehicles_manager.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "level_play/app_data_manager.hpp"
#include "platform/engine.hpp"
#include "platform/singleton.hpp"

namespace game {

fb::Ref<VehiclesManager> VehiclesManager::Instance;

namespace {
constexpr const char* kSelectedKey = "currentSelectedVehicle";

// NaN fails both comparisons, so it is reported as out of range too.
bool isRating(float value) { return value >= 0 && value <= 1; }
}  // namespace

void Vehicle::describe(fb::RecordBuilder<Vehicle>& t) {
  t.FB_FIELD(vehiclePrefab)
      .FB_FIELD(vehicleCategoryName)
      .FB_FIELD(vehicleName)
      .FB_FIELD(vehiclePrice)
      .FB_FIELD(engineSpeed)
      .FB_FIELD(engineTorque)
      .FB_FIELD(steeringAngle)
      .FB_FIELD(brake)
      .FB_FIELD(uiSpeed)
      .FB_FIELD(uiHandling)
      .FB_FIELD(uiAccelaration)
      .FB_FIELD(uiNos);
}

// Out-of-range indices give null, which the wrapping and selection methods rely on for an empty
// catalogue.
std::shared_ptr<Vehicle> VehicleList::at(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items[static_cast<std::size_t>(index)];
}

// A null pointer gives -1 even if the list holds null entries, so callers need no null check of
// their own.
int VehicleList::IndexOf(const Vehicle* vehicle) const {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (vehicle && items[i].get() == vehicle) return static_cast<int>(i);
  return -1;
}

void VehiclesManager::describe(fb::TypeBuilder<VehiclesManager>& t) { t.FB_FIELD(vehicleList); }

void VehiclesManager::onCreate() {
  if (!fb::claimSingleton(Instance, *this)) return;
  engine().world().keepAcrossLoads(&gameObject());
  // Must run before the loop below, which dereferences each entry.
  dropEmptyEntries();
  for (int i = 0; i < vehicleList.Count(); ++i) reportOutOfRange(i, *vehicleList.items[static_cast<std::size_t>(i)]);
}

void VehiclesManager::dropEmptyEntries() {
  auto& items = vehicleList.items;
  // Logs before erasing so that the reported indices match the authored list. From A, null, B the
  // log names index 1, then B moves to 1 and its ownership key becomes "Vehicle1Unlocked".
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!items[i])
      engine().log("VehiclesManager on " + gameObject().path() + ": vehicleList[" + std::to_string(i) +
                   "] is null; it is left out, and the vehicles after it move up one place");
  std::erase(items, nullptr);
}

// Only reports; the record keeps its authored values, and PriceOf applies the lower limit of 0
// whenever a price is needed.
void VehiclesManager::reportOutOfRange(int index, const Vehicle& vehicle) const {
  const std::string where =
      "VehiclesManager on " + gameObject().path() + ": vehicleList[" + std::to_string(index) + "] (" + vehicle.vehicleName + "): ";
  if (vehicle.vehiclePrice < 0)
    engine().log(where + "vehiclePrice is " + std::to_string(vehicle.vehiclePrice) +
                 " but must be at least 0; it is sold for 0");
  const std::pair<const char*, float> bars[] = {{"uiSpeed", vehicle.uiSpeed},
                                                {"uiHandling", vehicle.uiHandling},
                                                {"uiAccelaration", vehicle.uiAccelaration},
                                                {"uiNos", vehicle.uiNos}};
  for (const auto& [name, value] : bars)
    if (!isRating(value))
      engine().log(where + fmt::format("{} is {} but must lie in 0..1; its bar shows it clamped", name, value));
  if (!vehicle.vehiclePrefab) engine().log(where + "vehiclePrefab is empty; the garage shows no model for it");
}

std::string VehiclesManager::unlockedKey(int index) { return "Vehicle" + std::to_string(index) + "Unlocked"; }

int VehiclesManager::PriceOf(const Vehicle& vehicle) { return std::max(vehicle.vehiclePrice, 0); }

int VehiclesManager::GetCurrentVehicleIndex(const std::shared_ptr<Vehicle>& vehicle) const {
  return vehicleList.IndexOf(vehicle.get());
}

bool VehiclesManager::IsVehicleUnlocked(const std::shared_ptr<Vehicle>& vehicle) const {
  const int index = GetCurrentVehicleIndex(vehicle);
  return index >= 0 && engine().store().getInt(unlockedKey(index), 0) == 1;
}

void VehiclesManager::UnlockVehicle(const std::shared_ptr<Vehicle>& vehicle) {
  const int index = GetCurrentVehicleIndex(vehicle);
  if (index >= 0) engine().store().setInt(unlockedKey(index), 1);
}

bool VehiclesManager::BuyVehicle(const std::shared_ptr<Vehicle>& vehicle) {
  // The index test also rejects a null vehicle, which makes the dereference for the price below
  // valid.
  if (GetCurrentVehicleIndex(vehicle) < 0 || IsVehicleUnlocked(vehicle)) return false;
  AppDataManager* appData = AppDataManager::Instance.get();
  if (!appData) {
    engine().log("VehiclesManager: no AppDataManager holds the coins; nothing is bought");
    return false;
  }
  const int price = PriceOf(*vehicle);
  const int coins = appData->COINS();
  // A balance equal to the price is enough: 500 coins buy a vehicle for 500 and leave 0, while 499
  // buy nothing and change nothing.
  if (coins < price) return false;
  UnlockVehicle(vehicle);
  appData->SetCOINS(coins - price);
  return true;
}

std::shared_ptr<Vehicle> VehiclesManager::GetPreviousVehicle(const std::shared_ptr<Vehicle>& vehicle) const {
  const int index = GetCurrentVehicleIndex(vehicle);
  // Index 0 and the -1 of an absent vehicle both wrap to the end: of 3 vehicles, 0 gives 2 and 2
  // gives 1. An empty catalogue asks for -1 and gets null.
  return vehicleList.at(index <= 0 ? vehicleList.Count() - 1 : index - 1);
}

std::shared_ptr<Vehicle> VehiclesManager::GetNextVehicle(const std::shared_ptr<Vehicle>& vehicle) const {
  const int index = GetCurrentVehicleIndex(vehicle);
  // An absent vehicle's -1 becomes 0, the first. Of 3 vehicles, index 2 gives 3, which wraps to 0.
  return vehicleList.at(index + 1 >= vehicleList.Count() ? 0 : index + 1);
}

std::shared_ptr<Vehicle> VehiclesManager::GetCurrentSelectedVehicle() const {
  const int stored = engine().store().getInt(kSelectedKey, 0);
  // The fallback does not rewrite the stored index, so the message repeats on each call until a
  // new selection is stored.
  if (std::shared_ptr<Vehicle> vehicle = vehicleList.at(stored)) return vehicle;
  if (vehicleList.Count() > 0)
    engine().log(std::string("VehiclesManager: ") + kSelectedKey + " is " + std::to_string(stored) + " but the catalogue has " +
                 std::to_string(vehicleList.Count()) + " vehicles; the first is shown");
  return vehicleList.at(0);
}

// Ownership is not checked here: a locked vehicle in the catalogue is stored as the selection like
// any other.
void VehiclesManager::SetCurrentSelectedVehicle(const std::shared_ptr<Vehicle>& vehicle) {
  const int index = GetCurrentVehicleIndex(vehicle);
  if (index < 0) {
    engine().log("VehiclesManager: the vehicle to select is not in the catalogue; the selection stays");
    return;
  }
  engine().store().setInt(kSelectedKey, index);
}

FB_REGISTER_COMPONENT(VehiclesManager)

}  // namespace game
