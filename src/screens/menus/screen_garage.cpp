/*
 * Browses the vehicle catalogue one vehicle at a time. Opening, left, right and a successful
 * purchase all pass through CreateVehicle, which swaps the model, records the vehicle as current
 * and refreshes texts and buttons. Lock and selection state stay in VehiclesManager and are read
 * again on each refresh; the screen itself remembers just the shown vehicle and its model.
 */
#include "menus/screen_garage.hpp"

#include "audio_haptics/button_feedback.hpp"
#include "platform/engine.hpp"
#include "ui_framework/top_bar.hpp"

namespace game {

namespace {

VehiclesManager* catalogue() { return VehiclesManager::Instance.get(); }

// For component references such as Button or Image: the whole object is switched, not the
// component. An empty reference is skipped, so a part may stay unassigned.
template <class T>
void setShown(const fb::Ref<T>& part, bool shown) {
  if (part) part->gameObject().setActive(shown);
}
void setShown(const fb::Ref<fb::GameObject>& object, bool shown) {
  if (object) object->setActive(shown);
}

void setFill(const fb::Ref<fb::Image>& bar, float amount) {
  if (bar) bar->setFillAmount(amount);
}

void setText(const fb::Ref<fb::Text>& label, const std::string& text) {
  if (label) label->text = text;
}

}  // namespace

void Screen_Garage::describe(fb::TypeBuilder<Screen_Garage>& t) {
  t.FB_FIELD(titleName)
      .FB_FIELD(garageStage)
      .FB_FIELD(vehicleParent)
      .FB_FIELD(vehicleName)
      .FB_FIELD(vehicleCategory)
      .FB_FIELD(vehiclePriceText)
      .FB_FIELD(buyButton)
      .FB_FIELD(lockSprite)
      .FB_FIELD(selectButton)
      .FB_FIELD(selectedMark)
      .FB_FIELD(speedFillBar)
      .FB_FIELD(handlingFillBar)
      .FB_FIELD(accelFillBar)
      .FB_FIELD(nosFillBar)
      .FB_FIELD(currentVehicleObject);
  t.FB_OP(Button_LeftClicked)
      .FB_OP(Button_RightClicked)
      .FB_OP(Button_BuyVehicleClicked)
      .FB_OP(Button_SelectClicked);
}

FB_REGISTER_COMPONENT(Screen_Garage)

void Screen_Garage::onCreate() {
  if (!vehicleParent)
    engine().log("Screen_Garage on " + gameObject().path() + ": vehicleParent is empty; no vehicle model is shown");
}

void Screen_Garage::onEnable() {
  setShown(garageStage, true);
  if (TopBar::Instance && TopBar::Instance->text_Title) TopBar::Instance->text_Title->text = titleName;
  if (VehiclesManager* vehicles = catalogue()) CreateVehicle(vehicles->GetCurrentSelectedVehicle());
}

void Screen_Garage::onDisable() {
  ClearParent();
  currentVehicle.reset();
  setShown(garageStage, false);
}

void Screen_Garage::Button_LeftClicked() {
  if (VehiclesManager* vehicles = catalogue()) CreateVehicle(vehicles->GetPreviousVehicle(currentVehicle));
  buttonFeedback();
}

void Screen_Garage::Button_RightClicked() {
  if (VehiclesManager* vehicles = catalogue()) CreateVehicle(vehicles->GetNextVehicle(currentVehicle));
  buttonFeedback();
}

void Screen_Garage::Button_BuyVehicleClicked() {
  // BuyVehicle decides whether the purchase goes through; a refusal leaves the display as it was.
  if (VehiclesManager* vehicles = catalogue(); vehicles && vehicles->BuyVehicle(currentVehicle))
    CreateVehicle(currentVehicle);
  buttonFeedback();
}

void Screen_Garage::Button_SelectClicked() {
  VehiclesManager* vehicles = catalogue();
  if (vehicles && vehicles->IsVehicleUnlocked(currentVehicle)) {
    vehicles->SetCurrentSelectedVehicle(currentVehicle);
    SetVehicleOnUI();
  }
  buttonFeedback();
}

// Null keeps the present vehicle on screen. After a purchase the argument is currentVehicle
// itself, by reference, so ClearParent must not reset that member: the vehicle would be lost
// before its model is built.
void Screen_Garage::CreateVehicle(const std::shared_ptr<Vehicle>& vehicle) {
  if (!vehicle) return;
  ClearParent();
  // A vehicle without a prefab still gets its texts and buttons; the model reference then stays
  // empty.
  if (vehicleParent && vehicle->vehiclePrefab)
    currentVehicleObject = engine().world().instantiate(*vehicle->vehiclePrefab, vehicleParent.get());
  currentVehicle = vehicle;
  SetVehicleOnUI();
  SetVehicleInGarage();
}

void Screen_Garage::ClearParent() {
  currentVehicleObject.reset();
  if (!vehicleParent) return;
  fb::World& world = engine().world();
  // Counting up works because destroyed children stay in the list until the frame ends. If they
  // left it at once, the index would skip every second child.
  for (std::size_t i = 0; i < vehicleParent->childCount(); ++i) {
    fb::GameObject* model = vehicleParent->child(i);
    // Destruction waits for the end of the frame; switched off now, the old model never shows
    // beside the new one.
    model->setActive(false);
    world.destroy(model);
  }
}

// Dereferences currentVehicle at once, so it must be set before the call.
void Screen_Garage::SetVehicleOnUI() {
  const Vehicle& vehicle = *currentVehicle;
  setText(vehicleName, vehicle.vehicleName);
  setText(vehicleCategory, vehicle.vehicleCategoryName);
  setText(vehiclePriceText, std::to_string(VehiclesManager::PriceOf(vehicle)));
  setFill(speedFillBar, vehicle.uiSpeed);
  setFill(handlingFillBar, vehicle.uiHandling);
  setFill(accelFillBar, vehicle.uiAccelaration);
  setFill(nosFillBar, vehicle.uiNos);
  VehiclesManager* vehicles = catalogue();
  const bool unlocked = vehicles && vehicles->IsVehicleUnlocked(currentVehicle);
  // Selected implies unlocked, so one of three states shows: lock and buy button, select button,
  // or selected mark. A missing catalogue counts as locked, and the short circuit then avoids the
  // null pointer.
  const bool selected = unlocked && vehicles->GetCurrentSelectedVehicle() == currentVehicle;
  setShown(buyButton, !unlocked);
  setShown(lockSprite, !unlocked);
  setShown(selectButton, unlocked && !selected);
  setShown(selectedMark, selected);
}

void Screen_Garage::SetVehicleInGarage() {
  // Places the model at its parent's origin, whatever position the prefab carried.
  if (currentVehicleObject) currentVehicleObject->transform().localPosition = fb::Vec3(0, 0, 0);
}

}  // namespace game
