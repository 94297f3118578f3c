#pragma once
// The garage's vehicle catalogue and what the player owns of it.
#include <memory>
#include <string>
#include <vector>

#include "platform/content.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"

namespace game {

/// One vehicle of the catalogue. Identified by identity: the screen and the catalogue share the
/// record. The driving parameters are authored but nothing in this game reads them.
struct Vehicle {
  std::shared_ptr<const fb::ObjectTemplate> vehiclePrefab;  // the display model
  std::string vehicleCategoryName;
  std::string vehicleName;
  int vehiclePrice = 0;  // coins
  float engineSpeed = 0;
  float engineTorque = 0;
  float steeringAngle = 0;
  float brake = 0;
  // The garage's four rating bars, 0 to 1.
  float uiSpeed = 0;
  float uiHandling = 0;
  float uiAccelaration = 0;
  float uiNos = 0;
  FB_RECORD(Vehicle)
  static void describe(fb::RecordBuilder<Vehicle>& t);
};

/// An ordered list of vehicles, searched by identity; a vehicle's index is its position.
struct VehicleList {
  std::vector<std::shared_ptr<Vehicle>> items;
  int Count() const { return static_cast<int>(items.size()); }
  std::shared_ptr<Vehicle> at(int index) const;
  int IndexOf(const Vehicle* vehicle) const;
};

/// Lives for the whole run (kept across scene loads; a later copy destroys itself). Ownership is
/// kept in the key-value store: "Vehicle<i>Unlocked" holds 1 for an unlocked vehicle (any other
/// value is locked; nothing is unlocked by default, not even the first) and
/// "currentSelectedVehicle" the selected index (default 0).
class VehiclesManager : public fb::Component {
  FB_COMPONENT(VehiclesManager)
 public:
  static fb::Ref<VehiclesManager> Instance;

  VehicleList vehicleList;

  static void describe(fb::TypeBuilder<VehiclesManager>& t);

  /// Registers, survives scene loads, leaves out null entries and logs each vehicle whose price
  /// or bars are out of range; each of these is logged.
  void onCreate() override;

  /// Position in `vehicleList` by identity; -1 when absent (or null).
  int GetCurrentVehicleIndex(const std::shared_ptr<Vehicle>& vehicle) const;
  bool IsVehicleUnlocked(const std::shared_ptr<Vehicle>& vehicle) const;
  void UnlockVehicle(const std::shared_ptr<Vehicle>& vehicle);
  /// Pays the vehicle's price from `AppDataManager.COINS` and unlocks it, when the balance covers
  /// the price. A vehicle already unlocked, not in the list, or none, is not bought. Returns
  /// whether it was bought.
  bool BuyVehicle(const std::shared_ptr<Vehicle>& vehicle);
  /// The price paid: the authored one, 0 for a negative one (logged when the catalogue loads).
  static int PriceOf(const Vehicle& vehicle);
  /// The one before, wrapping from the first (or from a vehicle not in the list) to the last;
  /// null only for an empty catalogue.
  std::shared_ptr<Vehicle> GetPreviousVehicle(const std::shared_ptr<Vehicle>& vehicle) const;
  /// The one after, wrapping from the last to the first; a vehicle not in the list (or none)
  /// gives the first. Null only for an empty catalogue.
  std::shared_ptr<Vehicle> GetNextVehicle(const std::shared_ptr<Vehicle>& vehicle) const;
  /// The vehicle at the stored selection; a stored index outside the catalogue gives the first
  /// (logged). Null only for an empty catalogue.
  std::shared_ptr<Vehicle> GetCurrentSelectedVehicle() const;
  /// Stores the vehicle's index; a vehicle not in the list is not stored (logged).
  void SetCurrentSelectedVehicle(const std::shared_ptr<Vehicle>& vehicle);

 private:
  static std::string unlockedKey(int index);
  void dropEmptyEntries();
  void reportOutOfRange(int index, const Vehicle& vehicle) const;
};

}  // namespace game

// Authored as a plain list.
template <>
struct fb::Codec<game::VehicleList> {
  static void read(const DataNode& n, game::VehicleList& v, LoadContext& c) { Codec<decltype(v.items)>::read(n, v.items, c); }
  static void write(const game::VehicleList& v, DataWriter& w) { Codec<decltype(v.items)>::write(v.items, w); }
};
