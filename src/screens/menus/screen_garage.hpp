#pragma once
// The garage: the vehicle catalogue, one vehicle at a time, bought with coins.
#include <memory>
#include <string>

#include "level_play/vehicles_manager.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/ui.hpp"

namespace game {

/// The garage screen (screen name Garage, menu scene), on the screen's root object.
///
/// While shown, `garageStage` (the showroom in the world, with the turntable the main camera's
/// MoveCamera turns) is active, and the screen shows one vehicle of `VehiclesManager`: its model
/// from `vehiclePrefab` as the only child of `vehicleParent`, its name, category, price and
/// four rating bars, with `lockSprite` and `buyButton` while it is locked, `selectButton` while
/// it is unlocked but not the selected vehicle and `selectedMark` while it is the selected one.
/// Each showing starts at the selected vehicle; hiding destroys the model.
class Screen_Garage : public fb::Component {
  FB_COMPONENT(Screen_Garage)
 public:
  std::string titleName;  // written into the top bar when shown
  fb::Ref<fb::GameObject> garageStage;
  fb::Ref<fb::GameObject> vehicleParent;
  fb::Ref<fb::Text> vehicleName;
  fb::Ref<fb::Text> vehicleCategory;
  fb::Ref<fb::Text> vehiclePriceText;
  fb::Ref<fb::Button> buyButton;
  fb::Ref<fb::Image> lockSprite;
  fb::Ref<fb::Button> selectButton;
  fb::Ref<fb::GameObject> selectedMark;
  fb::Ref<fb::Image> speedFillBar;
  fb::Ref<fb::Image> handlingFillBar;
  fb::Ref<fb::Image> accelFillBar;
  fb::Ref<fb::Image> nosFillBar;
  fb::Ref<fb::GameObject> currentVehicleObject;  // the model of the shown vehicle, set by the screen

  static void describe(fb::TypeBuilder<Screen_Garage>& t);

  void onCreate() override;   // logs a missing vehicleParent
  void onEnable() override;   // the stage, the title and the selected vehicle
  void onDisable() override;  // destroys the model and hides the stage

  // Left and right wrap at both ends of the catalogue; with an empty one they show nothing.
  void Button_LeftClicked();
  void Button_RightClicked();
  /// Buys the shown vehicle when the coins cover its price, and shows it unlocked.
  void Button_BuyVehicleClicked();
  /// Makes the shown vehicle the selected one, when it is unlocked.
  void Button_SelectClicked();

  /// Shows `vehicle` (nothing for none): a fresh model and its texts, bars and lock state.
  void CreateVehicle(const std::shared_ptr<Vehicle>& vehicle);
  const std::shared_ptr<Vehicle>& shownVehicle() const { return currentVehicle; }

 private:
  void ClearParent();
  void SetVehicleOnUI();
  void SetVehicleInGarage();

  std::shared_ptr<Vehicle> currentVehicle;
};

}  // namespace game
