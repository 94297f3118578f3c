/*
 * Passes the player's persistent values straight through to the key-value store and turns the
 * stored graphics quality into a render scale. The first instance registers itself, survives scene
 * loads and, when the scene asks for it, watches the network. Getters and setters keep no copy, so
 * a read reflects what the store holds at that moment.
 */
#include "level_play/app_data_manager.hpp"

#include "platform/singleton.hpp"
#include "platform/engine.hpp"
#include "ui_framework/gui_manager.hpp"
#include "ui_framework/qz_screen.hpp"

namespace game {

fb::Ref<AppDataManager> AppDataManager::Instance;

namespace {
// Values on players' devices are stored under these strings; changing one makes its getter fall
// back to the default.
constexpr const char* kCoins = "COINS";
constexpr const char* kRotateCamera = "Drag";
constexpr const char* kLevelSessions = "LEVEL_SESSIONS";
constexpr const char* kShowFootstep = "SHOW_FOOTSTEP";
constexpr const char* kGraphicsQuality = "GRAPHICS_QUALITY";
constexpr const char* kPrivacyPolicyId = "PRIVACY_POLICY_ID";
}  // namespace

void AppDataManager::describe(fb::TypeBuilder<AppDataManager>& t) {
  t.FB_FIELD(isPrivacyAccept)
      .FB_FIELD(checkInternetConnection)
      .FB_FIELD(freeCurrencyReward)
      .FB_FIELD(reviveCurrencyCost)
      .FB_FIELD(currentGameMode)
      .FB_FIELD(SCENE_MAIN)
      .FB_FIELD(SCENE_GAMEPLAY)
      .FB_FIELD(vehicleSize)
      .FB_FIELD(cameraHight)
      .FB_FIELD(cameraDistnce);
}

void AppDataManager::onCreate() {
  // A copy that loses the claim stops here, so it starts no second connectivity watch.
  if (!fb::claimSingleton(Instance, *this)) return;
  engine().world().keepAcrossLoads(&gameObject());
  if (checkInternetConnection) startRoutine(CheckInternetConnection());
}

int AppDataManager::COINS() const { return engine().store().getInt(kCoins, 500); }
void AppDataManager::SetCOINS(int value) { engine().store().setInt(kCoins, value); }

int AppDataManager::RotateCamera() const { return engine().store().getInt(kRotateCamera, 0); }
void AppDataManager::SetRotateCamera(int value) { engine().store().setInt(kRotateCamera, value); }

int AppDataManager::LEVEL_SESSIONS() const { return engine().store().getInt(kLevelSessions, 0); }
void AppDataManager::SetLEVEL_SESSIONS(int value) { engine().store().setInt(kLevelSessions, value); }

int AppDataManager::SHOW_FOOTSTEP() const { return engine().store().getInt(kShowFootstep, 1); }
void AppDataManager::SetSHOW_FOOTSTEP(int value) { engine().store().setInt(kShowFootstep, value); }

// The share applies to each side: at 0.5 a 1920x1080 scene is drawn at 960x540, a quarter of the
// pixels.
std::optional<float> sceneRenderScale(int graphicsQuality) {
  switch (graphicsQuality) {
    case static_cast<int>(QualityType::LOW): return 0.5f;
    case static_cast<int>(QualityType::MEDIUM): return 0.75f;
    case static_cast<int>(QualityType::HIGH): return 1.0f;
    // The store holds a plain int, so other numbers can arrive; the empty result leaves the
    // fallback to the caller.
    default: return std::nullopt;
  }
}

float startupSceneScale(const std::function<void(const std::string&)>& log) {
  // Without a registered instance HIGH is assumed, which gives 1.0 and logs nothing.
  const int quality = AppDataManager::Instance ? AppDataManager::Instance->GRAPHICS_QUALITY()
                                               : static_cast<int>(QualityType::HIGH);
  std::optional<float> scale = sceneRenderScale(quality);
  if (!scale)
    log("SETTINGS: GRAPHICS_QUALITY holds " + std::to_string(quality) +
        ", which is no quality (1 low, 2 medium, 3 high); the scene is drawn at high quality");
  return scale.value_or(1.0f);
}

int AppDataManager::GRAPHICS_QUALITY() const {
  return engine().store().getInt(kGraphicsQuality, static_cast<int>(QualityType::HIGH));
}
void AppDataManager::SetGRAPHICS_QUALITY(int value) { engine().store().setInt(kGraphicsQuality, value); }

int AppDataManager::PRIVACY_POLICY_ID() const { return engine().store().getInt(kPrivacyPolicyId, 0); }
void AppDataManager::SetPRIVACY_POLICY_ID(int value) { engine().store().setInt(kPrivacyPolicyId, value); }

fb::Routine AppDataManager::CheckInternetConnection() {
  for (;;) {
    // The wait heads the loop, so the first check comes 5 s after the start and `continue` cannot
    // spin without waiting.
    co_await fb::WaitRealtime(5);
    if (engine().app().reachability() != fb::NetworkReachability::NotReachable) continue;
    if (GUIManager* gui = GUIManager::Instance.get()) gui->OpenScreenExplicitly(QZScreenName::InternetCheck);
  }
}

FB_REGISTER_COMPONENT(AppDataManager)

}  // namespace game
