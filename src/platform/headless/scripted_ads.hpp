#pragma once
// The ads SDK of the headless runner: records every request and answers from a script.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads_sdk.hpp"

namespace fb {

/// One SDK report, as a listener receives it. Its line (`reportLine`) is how the trace's adsReport
/// lines spell it: "initializationComplete", "initializationFailed ERROR", "loaded UNIT",
/// "failedToLoad UNIT ERROR", "showStarted UNIT", "showClicked UNIT",
/// "showComplete UNIT Completed|Skipped|Unknown", "showFailed UNIT ERROR".
struct AdsReport {
  enum class Kind {
    InitializationComplete,
    InitializationFailed,
    Loaded,
    FailedToLoad,
    ShowStarted,
    ShowClicked,
    ShowComplete,
    ShowFailed
  };
  Kind kind = Kind::Loaded;
  std::string unit;                               // all but the initialization reports
  AdsErrorKind error = AdsErrorKind::Unknown;     // the failures
  ShowCompletion completion = ShowCompletion::Completed;  // ShowComplete
};

std::string reportLine(const AdsReport& report);
/// Reads a report from the words of its line; nullopt with `problem` saying what is wrong.
std::optional<AdsReport> parseAdsReport(const std::vector<std::string>& words, std::string& problem);
/// Reads an error's name ("NoFill"); false when it names none.
bool parseAdsError(const std::string& name, AdsErrorKind& error);
/// The error names, for messages: "Unknown, NotInitialized, ...".
std::string adsErrorNames();

/// The answer a test scripts for the next request of one unit.
/// Loaded and Failed answer loads and banner loads; Completed, Skipped and ShowFailed answer shows.
enum class ScriptedOutcome { Loaded, Failed, Completed, Skipped, ShowFailed };

/// Every request (initialize, load, show and the banner calls) is recorded as a readable line
/// ("load Interstitial_Android") and passed to the call hook. Nothing is reported from inside a
/// request: each is answered at the first `deliverReports` at which its answer is known.
/// - `initialize` completes (or fails, after `failNextInitialization`).
/// - `load(unit)` takes the oldest scripted Loaded/Failed of its unit; with none it waits.
/// - `show(unit)` takes the oldest scripted Completed/Skipped/ShowFailed of its unit and reports
///   show started then show complete (or only show failed); with none it waits.
/// - `loadBanner(unit)` takes a scripted Loaded/Failed of its unit if there is one, else loads.
/// Requests are answered in the order they were made; requests made by a listener during a
/// delivery wait for the next one. Each report is taken off the queue before its listener runs.
/// `forget` matches the listener pointer as passed or its whole object, so `forget(this)` works
/// for a class that implements several listener interfaces.
/// A report no request asked for (`reportUnasked`) goes to the listener of the latest request of
/// its kind: initialize, load, or a show that passed a listener.
class ScriptedAdsSdk final : public AdsSdk {
 public:
  using LineHook = std::function<void(const std::string&)>;

  void initialize(const std::string& gameId, bool testMode, bool perPlacementLoad,
                  AdsInitListener* listener) override;
  void load(const std::string& unit, AdsLoadListener* listener) override;
  void show(const std::string& unit, AdsShowListener* listener) override;
  void setBannerPosition(BannerPosition position) override;
  void loadBanner(const std::string& unit, std::function<void()> onLoaded,
                  std::function<void(const std::string&)> onError) override;
  void showBanner(const std::string& unit) override;
  void hideBanner(bool destroy) override;
  void forget(const void* listener) override;
  void deliverReports(double realtimeSeconds) override;

  /// Queues the next answer of its kind for `unit`; `error` is the error of Failed and ShowFailed.
  void scriptNext(const std::string& unit, ScriptedOutcome outcome, AdsErrorKind error = AdsErrorKind::NoFill);
  /// The next `initialize` reports failure with `error`.
  void failNextInitialization(AdsErrorKind error) { initFailure_ = error; }
  /// Queues a report for the next `deliverReports`, as an SDK may send one on its own (a late
  /// load, a show it started itself); with no listener of its kind it is recorded only.
  void reportUnasked(const AdsReport& report);

  /// Request lines, oldest first ("show Rewarded_Android"); forget and deliverReports are not requests.
  const std::vector<std::string>& calls() const { return calls_; }
  /// Lines of the reports delivered, oldest first ("showComplete Rewarded_Android Completed").
  const std::vector<std::string>& reports() const { return reports_; }
  void setOnCall(LineHook hook) { onCall_ = std::move(hook); }
  void setOnReport(LineHook hook) { onReport_ = std::move(hook); }
  /// Requests still waiting for their answer, and answers not yet delivered.
  std::size_t pendingCount() const { return requests_.size() + due_.size(); }

 private:
  struct Script {
    ScriptedOutcome outcome;
    AdsErrorKind error;
  };
  enum class Answers { Always, Loads, Shows, BannerLoads };
  using ListenerId = AdsListenerId;
  /// Who a report goes to: the listener of its kind, if any.
  struct Listeners {
    ListenerId id;
    AdsInitListener* init = nullptr;
    AdsLoadListener* load = nullptr;
    AdsShowListener* show = nullptr;
  };
  struct Request {
    Answers answers;
    std::string unit;
    ListenerId listener;
    std::function<void(std::optional<Script>)> answer;  // queues the reports
  };
  struct Report {
    ListenerId listener;
    std::string line;
    std::function<void()> deliver;
  };

  void record(std::string line);
  void request(Answers answers, std::string unit, ListenerId listener, std::function<void(std::optional<Script>)> answer);
  void answerReadyRequests();
  bool takeScript(const Request& request, std::optional<Script>& script);
  void queueReport(ListenerId listener, std::string line, std::function<void()> deliver);
  void queue(const AdsReport& report, const Listeners& to);
  static void deliver(const AdsReport& report, const Listeners& to);

  std::map<std::string, std::deque<Script>> loadScripts_;
  std::map<std::string, std::deque<Script>> showScripts_;
  std::optional<AdsErrorKind> initFailure_;
  Listeners latestInit_, latestLoad_, latestShow_;  // for reports no request asked for
  std::deque<Request> requests_;
  std::deque<Report> due_;
  std::vector<std::string> calls_;
  std::vector<std::string> reports_;
  LineHook onCall_;
  LineHook onReport_;
};

}  // namespace fb
