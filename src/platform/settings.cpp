/*
 * Turns a JSON file into a GameSettings value, starting from the struct's defaults and overwriting
 * only what the file names. Unknown keys are rejected before any value is read, then each key's
 * type or range is checked as it is copied. A violation throws ContentError, so the caller never
 * receives half-read settings.
 */
#include "platform/settings.hpp"

#include <algorithm>
#include <filesystem>

#include "platform/json_data.hpp"

namespace fb {

namespace {
// An absent key leaves `out` as it was, which is how a default survives; a JSON null counts as
// present and is refused.
void readString(const nlohmann::json& j, const char* key, std::string& out, const std::string& file) {
  if (!j.contains(key)) return;
  if (!j[key].is_string()) throw ContentError(file + ": \"" + key + "\" must be a text");
  out = j[key].get<std::string>();
}

// Both bounds are accepted: with max 1, the values 0 and 1 pass and 1.5 throws. The message prints
// max as an integer, so pass a whole number.
void readFraction(const nlohmann::json& j, const char* key, double& out, const std::string& file, double max) {
  if (!j.contains(key)) return;
  if (!j[key].is_number() || j[key].get<double>() < 0 || j[key].get<double>() > max)
    throw ContentError(file + ": \"" + key + "\" must be a number from 0 to " + std::to_string(int(max)));
  out = j[key].get<double>();
}

RuntimePlatform parsePlatform(const std::string& text, const std::string& file) {
  if (text == "Android") return RuntimePlatform::Android;
  if (text == "iOS") return RuntimePlatform::IPhonePlayer;
  if (text == "Editor") return RuntimePlatform::Editor;
  throw ContentError(file + ": \"platform\" must be \"Android\", \"iOS\" or \"Editor\", got \"" + text + "\"");
}
}  // namespace

GameSettings loadGameSettings(const std::string& path) {
  GameSettings settings;
  // A missing file is no error: the defaults are the result.
  if (!std::filesystem::exists(path)) return settings;
  nlohmann::json j = parseJson(readTextFile(path), path);
  if (!j.is_object()) throw ContentError(path + ": expected a JSON object");
  static const char* known[] = {"firstScene", "appIdentifier", "publisherName", "privacyPolicyUrl",
                                "crossPromotedAppId", "adsAndroidGameId", "adsIosGameId", "adsTestMode",
                                "platform", "testAdsFillRate", "testAdsFailureRate", "testAdsLatencySeconds"};
  // A misspelt key stops the load here instead of silently leaving a default in place, so a new
  // setting must be added to `known` too.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (std::find(std::begin(known), std::end(known), it.key()) == std::end(known))
      throw ContentError(path + ": unknown setting \"" + it.key() + "\"");
  readString(j, "firstScene", settings.firstScene, path);
  readString(j, "appIdentifier", settings.appIdentifier, path);
  readString(j, "publisherName", settings.publisherName, path);
  readString(j, "privacyPolicyUrl", settings.privacyPolicyUrl, path);
  readString(j, "crossPromotedAppId", settings.crossPromotedAppId, path);
  readString(j, "adsAndroidGameId", settings.adsAndroidGameId, path);
  readString(j, "adsIosGameId", settings.adsIosGameId, path);
  if (j.contains("adsTestMode")) {
    if (!j["adsTestMode"].is_boolean()) throw ContentError(path + ": \"adsTestMode\" must be true or false");
    settings.adsTestMode = j["adsTestMode"].get<bool>();
  }
  readFraction(j, "testAdsFillRate", settings.testAdsFillRate, path, 1);
  readFraction(j, "testAdsFailureRate", settings.testAdsFailureRate, path, 1);
  readFraction(j, "testAdsLatencySeconds", settings.testAdsLatencySeconds, path, 60);
  std::string platform;
  readString(j, "platform", platform, path);
  // An absent key and an empty text look the same here, and both keep the default platform.
  if (!platform.empty()) settings.platform = parsePlatform(platform, path);
  return settings;
}

}  // namespace fb
