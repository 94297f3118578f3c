#pragma once
// App services: links, identity, the game's settings, platform, reachability, quit and the log.
#include <functional>
#include <memory>
#include <string>

namespace fb {

class Trace;

enum class RuntimePlatform { Android, IPhonePlayer, Editor };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// The game's settings, read once from content/settings.json.
struct GameSettings {
  std::string firstScene = "MainMenu";
  std::string appIdentifier = "com.fixbench.game";
  std::string publisherName;
  std::string privacyPolicyUrl;
  std::string crossPromotedAppId;
  std::string adsAndroidGameId;
  std::string adsIosGameId;
  bool adsTestMode = true;
  RuntimePlatform platform = RuntimePlatform::Android;
  // The desktop build's test ads: how often a load fills, how often it fails outright, and how
  // long a load takes.
  double testAdsFillRate = 0.9;
  double testAdsFailureRate = 0.05;
  double testAdsLatencySeconds = 1.5;
};

/// Opens a link outside the game (the desktop hands it to the system, headless only records).
class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  virtual void open(const std::string& url) = 0;
};

/// Writes plain-text log lines somewhere a developer can read them.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(const std::string& line) = 0;
};

class AppServices {
 public:
  AppServices(GameSettings settings, std::unique_ptr<LinkOpener> links, std::unique_ptr<LogSink> log);
  ~AppServices();

  /// Opens `url` when its scheme is one the game uses (market, https, http); anything else is
  /// refused with a log line. Returns whether it was handed on.
  bool openURL(const std::string& url);
  static bool isAllowedLink(const std::string& url);

  const GameSettings& settings() const { return settings_; }
  const std::string& appIdentifier() const { return settings_.appIdentifier; }
  RuntimePlatform platform() const { return settings_.platform; }

  NetworkReachability reachability() const { return reachability_; }
  void setReachability(NetworkReachability r) { reachability_ = r; }

  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  void log(const std::string& line);
  void setTrace(Trace* trace) { trace_ = trace; }

 private:
  GameSettings settings_;
  std::unique_ptr<LinkOpener> links_;
  std::unique_ptr<LogSink> log_;
  Trace* trace_ = nullptr;
  NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
  bool quitRequested_ = false;
};

/// Percent-encodes everything but unreserved characters (RFC 3986).
std::string urlEncode(const std::string& text);

}  // namespace fb
