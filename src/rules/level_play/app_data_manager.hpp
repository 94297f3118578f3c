#pragma once
// The game data store: coins, counters and flags in the key-value store, the current device
// mode, the scene names and the fixed economy values.
#include <functional>
#include <optional>
#include <string>

#include "level_play/level_records.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"

namespace game {

enum class QualityType : int { LOW = 1, MEDIUM = 2, HIGH = 3 };

/// The share of the screen's width and height a stored GRAPHICS_QUALITY draws the 3D scene at
/// (the UI is always drawn at full resolution); nullopt for a value that is no QualityType.
std::optional<float> sceneRenderScale(int graphicsQuality);
/// The scale the stored GRAPHICS_QUALITY draws the 3D scene at, read once when a window opens
/// (no screen changes it while the game runs); a stored value that is no quality is said through
/// `log` and draws at high quality.
float startupSceneScale(const std::function<void(const std::string&)>& log);
enum class AppOrientation : int { portrait = 0, landscape = 1 };

/// Lives for the whole run (kept across scene loads; a later copy destroys itself). Each
/// persistent property reads its key with a fixed default on every call, so nothing needs
/// setting up on first start and nothing is cached.
class AppDataManager : public fb::Component {
  FB_COMPONENT(AppDataManager)
 public:
  static fb::Ref<AppDataManager> Instance;

  bool isPrivacyAccept = true;
  bool checkInternetConnection = false;  // scene data: run the connectivity watch from creation on
  int freeCurrencyReward = 1000;  // not read by any operation
  int reviveCurrencyCost = 2000;  // coins paid for a revive with coins
  LevelType currentGameMode = LevelType::PC;  // not persistent
  std::string SCENE_MAIN = "MainMenu";
  std::string SCENE_GAMEPLAY = "GamePlay";
  float vehicleSize = 1.3f;   // not read by any operation
  float cameraHight = 6;      // not read by any operation
  float cameraDistnce = 9;    // not read by any operation

  static void describe(fb::TypeBuilder<AppDataManager>& t);

  void onCreate() override;

  // Persistent properties: getter reads the key with its default, setter stores the value.
  int COINS() const;  // "COINS", 500
  void SetCOINS(int value);
  int RotateCamera() const;  // "Drag", 0
  void SetRotateCamera(int value);
  int LEVEL_SESSIONS() const;  // "LEVEL_SESSIONS", 0
  void SetLEVEL_SESSIONS(int value);
  int SHOW_FOOTSTEP() const;  // "SHOW_FOOTSTEP", 1
  void SetSHOW_FOOTSTEP(int value);
  int GRAPHICS_QUALITY() const;  // "GRAPHICS_QUALITY", 3 (QualityType::HIGH)
  void SetGRAPHICS_QUALITY(int value);
  int PRIVACY_POLICY_ID() const;  // "PRIVACY_POLICY_ID", 0
  void SetPRIVACY_POLICY_ID(int value);

  /// Connectivity watch: every 5 s of real time opens the connectivity screen while the device
  /// reports no network. Started when the registered instance is created with
  /// `checkInternetConnection` set; it lives as long as the instance, across scene loads.
  fb::Routine CheckInternetConnection();
};

}  // namespace game

FB_ENUM(game::QualityType, FB_ENUM_VALUE(game::QualityType, LOW), FB_ENUM_VALUE(game::QualityType, MEDIUM),
        FB_ENUM_VALUE(game::QualityType, HIGH))
FB_ENUM(game::AppOrientation, FB_ENUM_VALUE(game::AppOrientation, portrait),
        FB_ENUM_VALUE(game::AppOrientation, landscape))
