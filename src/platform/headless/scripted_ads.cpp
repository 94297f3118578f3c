/*
 * Stands in for an ads SDK by holding each request until a later delivery and answering it from
 * scripted outcomes. A request is recorded as a line and stored with a closure. `deliverReports`
 * first runs the closures whose answer is known, which turns them into queued reports, then
 * empties the report queue, recording each line before its listener is called. Unasked reports
 * skip the request stage and join the report queue directly. Separately, one spelling table serves
 * both to print a report as a line and to parse it back.
 */
#include "platform/headless/scripted_ads.hpp"

#include <utility>

#include <fmt/format.h>

namespace fb {
namespace {

using ReportKind = AdsReport::Kind;

// Picks the script map an outcome is filed in: true for the load map, which banner loads also draw
// from, false for the show map.
bool answersLoads(ScriptedOutcome outcome) {
  return outcome == ScriptedOutcome::Loaded || outcome == ScriptedOutcome::Failed;
}

std::string failureMessage(AdsErrorKind error) { return fmt::format("scripted {}", adsErrorName(error)); }

/// Each kind's word and what follows it: a unit, then an error or a completion.
struct ReportSpelling {
  ReportKind kind;
  const char* word;
  bool unit;
  enum { Nothing, Error, Completion } detail;
};
// Both `reportLine` and `parseAdsReport` read this table, so changing a row changes what is
// printed and what is accepted together. A new kind needs its own row, or `spellingOf` would spell
// it as the first one.
constexpr ReportSpelling kSpellings[] = {
    {ReportKind::InitializationComplete, "initializationComplete", false, ReportSpelling::Nothing},
    {ReportKind::InitializationFailed, "initializationFailed", false, ReportSpelling::Error},
    {ReportKind::Loaded, "loaded", true, ReportSpelling::Nothing},
    {ReportKind::FailedToLoad, "failedToLoad", true, ReportSpelling::Error},
    {ReportKind::ShowStarted, "showStarted", true, ReportSpelling::Nothing},
    {ReportKind::ShowClicked, "showClicked", true, ReportSpelling::Nothing},
    {ReportKind::ShowComplete, "showComplete", true, ReportSpelling::Completion},
    {ReportKind::ShowFailed, "showFailed", true, ReportSpelling::Error},
};
// Sets which error names can be parsed and the order in which messages list them. An error left
// out here would still be printed by `reportLine` but could not be read back.
constexpr AdsErrorKind kErrors[] = {AdsErrorKind::Unknown,         AdsErrorKind::NotInitialized, AdsErrorKind::NoFill,
                                    AdsErrorKind::Network,         AdsErrorKind::InvalidArgument, AdsErrorKind::Internal,
                                    AdsErrorKind::Timeout};
// The message for an unknown completion in `parseAdsReport` spells these names out by hand, so the
// two must be kept in step.
constexpr ShowCompletion kCompletions[] = {ShowCompletion::Completed, ShowCompletion::Skipped, ShowCompletion::Unknown};

const ReportSpelling& spellingOf(ReportKind kind) {
  for (const ReportSpelling& s : kSpellings)
    if (s.kind == kind) return s;
  return kSpellings[0];
}

std::string reportWords() {
  std::string words;
  for (const ReportSpelling& s : kSpellings) words += std::string(words.empty() ? "" : ", ") + s.word;
  return words;
}

}  // namespace

std::string adsErrorNames() {
  std::string names;
  for (AdsErrorKind e : kErrors) names += std::string(names.empty() ? "" : ", ") + adsErrorName(e);
  return names;
}

// The match is exact, and `error` keeps its old value when no name fits.
bool parseAdsError(const std::string& name, AdsErrorKind& error) {
  for (AdsErrorKind e : kErrors)
    if (name == adsErrorName(e)) return error = e, true;
  return false;
}

// The unit comes before the detail: ShowFailed for unit A with NoFill gives "showFailed A NoFill".
// Fields the kind does not use are left out of the line.
std::string reportLine(const AdsReport& report) {
  const ReportSpelling& s = spellingOf(report.kind);
  std::string line = s.word;
  if (s.unit) line += " " + report.unit;
  if (s.detail == ReportSpelling::Error) line += std::string(" ") + adsErrorName(report.error);
  if (s.detail == ReportSpelling::Completion) line += std::string(" ") + showCompletionName(report.completion);
  return line;
}

std::optional<AdsReport> parseAdsReport(const std::vector<std::string>& words, std::string& problem) {
  const ReportSpelling* spelling = nullptr;
  for (const ReportSpelling& s : kSpellings)
    if (!words.empty() && words[0] == s.word) spelling = &s;
  if (!spelling) {
    problem = "a report is one of " + reportWords();
    return std::nullopt;
  }
  AdsReport report;
  report.kind = spelling->kind;
  // The word itself, plus one for a unit and one for a detail: "showComplete A Skipped" needs 3
  // words, "initializationFailed NoFill" 2 and "initializationComplete" 1.
  const std::size_t wanted = 1 + (spelling->unit ? 1 : 0) + (spelling->detail != ReportSpelling::Nothing ? 1 : 0);
  if (words.size() != wanted) {
    // The expected form is made by printing a sample report, so it follows the table: for
    // showFailed it reads "showFailed UNIT Unknown".
    problem = fmt::format("the report '{}' reads '{}'", spelling->word,
                          reportLine(AdsReport{spelling->kind, "UNIT", AdsErrorKind::Unknown, ShowCompletion::Completed}));
    if (spelling->detail == ReportSpelling::Error) problem += " (ERROR: " + adsErrorNames() + ")";
    return std::nullopt;
  }
  if (spelling->unit) report.unit = words[1];
  // The count check above guarantees at least one word. For kinds without a detail this is the
  // unit or the report word, and it is not looked at.
  const std::string& detail = words.back();
  if (spelling->detail == ReportSpelling::Error && !parseAdsError(detail, report.error)) {
    problem = "'" + detail + "' is no ads error (" + adsErrorNames() + ")";
    return std::nullopt;
  }
  if (spelling->detail == ReportSpelling::Completion) {
    bool known = false;
    for (ShowCompletion c : kCompletions)
      if (detail == showCompletionName(c)) report.completion = c, known = true;
    if (!known) {
      problem = "'" + detail + "' is no show completion (Completed, Skipped, Unknown)";
      return std::nullopt;
    }
  }
  return report;
}

void ScriptedAdsSdk::initialize(const std::string& gameId, bool testMode, bool perPlacementLoad,
                                AdsInitListener* listener) {
  record(fmt::format("initialize gameId={} test={:d} perPlacement={:d}", gameId, testMode, perPlacementLoad));
  Listeners to{AdsListenerId::of(listener), listener, nullptr, nullptr};
  latestInit_ = to;
  request(Answers::Always, gameId, to.id, [this, to](std::optional<Script>) {
    // The failure is taken when the request is answered, not when it is made, so
    // `failNextInitialization` still works between `initialize` and the next delivery. The
    // exchange clears it, so of two waiting requests only the first fails.
    std::optional<AdsErrorKind> failure = std::exchange(initFailure_, std::nullopt);
    AdsReport report;
    report.kind = failure ? ReportKind::InitializationFailed : ReportKind::InitializationComplete;
    report.error = failure.value_or(AdsErrorKind::Unknown);
    queue(report, to);
  });
}

void ScriptedAdsSdk::load(const std::string& unit, AdsLoadListener* listener) {
  record("load " + unit);
  Listeners to{AdsListenerId::of(listener), nullptr, listener, nullptr};
  // This is replaced even when the listener is null, unlike in `show`; unasked load reports then
  // reach nobody until a later load passes a listener.
  latestLoad_ = to;
  request(Answers::Loads, unit, to.id, [this, unit, to](std::optional<Script> script) {
    // Reading `script` unchecked relies on `takeScript`, which lets an `Answers::Loads` request
    // through only with a script in hand. `show` relies on the same rule.
    bool loaded = script->outcome == ScriptedOutcome::Loaded;
    queue({loaded ? ReportKind::Loaded : ReportKind::FailedToLoad, unit, script->error, ShowCompletion::Completed}, to);
  });
}

void ScriptedAdsSdk::show(const std::string& unit, AdsShowListener* listener) {
  record("show " + unit);
  Listeners to{AdsListenerId::of(listener), nullptr, nullptr, listener};
  if (listener) latestShow_ = to;
  request(Answers::Shows, unit, to.id, [this, unit, to](std::optional<Script> script) {
    if (script->outcome == ScriptedOutcome::ShowFailed) {
      queue({ReportKind::ShowFailed, unit, script->error, ShowCompletion::Completed}, to);
      return;
    }
    // Any outcome other than ShowFailed and Completed counts as skipped. Both reports are queued
    // together, so the start comes before the completion, in the same delivery.
    auto state = script->outcome == ScriptedOutcome::Completed ? ShowCompletion::Completed : ShowCompletion::Skipped;
    queue({ReportKind::ShowStarted, unit, AdsErrorKind::Unknown, state}, to);
    queue({ReportKind::ShowComplete, unit, AdsErrorKind::Unknown, state}, to);
  });
}

// The listener is fixed now, not at delivery, so a later request does not redirect the report. As
// it goes straight to the report queue, it is delivered ahead of answers to requests still waiting
// at that point.
void ScriptedAdsSdk::reportUnasked(const AdsReport& report) {
  switch (report.kind) {
    case ReportKind::InitializationComplete: case ReportKind::InitializationFailed: queue(report, latestInit_); break;
    case ReportKind::Loaded: case ReportKind::FailedToLoad: queue(report, latestLoad_); break;
    default: queue(report, latestShow_); break;
  }
}

// The line and the listener pointers are copied into the queued report. `to.id` goes with them so
// that `forget` can find the report and drop it before the pointers are used.
void ScriptedAdsSdk::queue(const AdsReport& report, const Listeners& to) {
  queueReport(to.id, reportLine(report), [report, to] { deliver(report, to); });
}

// With a null listener nothing is called, but `deliverReports` has already recorded the line by
// then.
void ScriptedAdsSdk::deliver(const AdsReport& r, const Listeners& to) {
  switch (r.kind) {
    case ReportKind::InitializationComplete: if (to.init) to.init->onInitializationComplete(); break;
    case ReportKind::InitializationFailed: if (to.init) to.init->onInitializationFailed(r.error, failureMessage(r.error)); break;
    case ReportKind::Loaded: if (to.load) to.load->onAdLoaded(r.unit); break;
    case ReportKind::FailedToLoad: if (to.load) to.load->onAdFailedToLoad(r.unit, r.error, failureMessage(r.error)); break;
    case ReportKind::ShowStarted: if (to.show) to.show->onShowStarted(r.unit); break;
    case ReportKind::ShowClicked: if (to.show) to.show->onShowClicked(r.unit); break;
    case ReportKind::ShowComplete: if (to.show) to.show->onShowComplete(r.unit, r.completion); break;
    case ReportKind::ShowFailed: if (to.show) to.show->onShowFailed(r.unit, r.error, failureMessage(r.error)); break;
  }
}

void ScriptedAdsSdk::setBannerPosition(BannerPosition position) {
  record(fmt::format("setBannerPosition {}", bannerPositionName(position)));
}

void ScriptedAdsSdk::loadBanner(const std::string& unit, std::function<void()> onLoaded,
                                std::function<void(const std::string&)> onError) {
  record("loadBanner " + unit);
  request(Answers::BannerLoads, unit, {},
          [this, unit, onLoaded = std::move(onLoaded), onError = std::move(onError)](std::optional<Script> script) {
            // An empty `script` means nothing was scripted for this unit, which counts as a
            // successful load. It must be tested first, since the failure branch reads
            // `script->error`.
            if (!script || script->outcome == ScriptedOutcome::Loaded) {
              queueReport({}, "bannerLoaded " + unit, [onLoaded] {
                if (onLoaded) onLoaded();
              });
              return;
            }
            queueReport({}, fmt::format("bannerFailedToLoad {} {}", unit, adsErrorName(script->error)),
                        [onError, error = script->error] {
                          if (onError) onError(failureMessage(error));
                        });
          });
}

// Showing, hiding and positioning a banner only leave a line in the calls; no request is queued,
// so no report follows.
void ScriptedAdsSdk::showBanner(const std::string& unit) { record("showBanner " + unit); }

void ScriptedAdsSdk::hideBanner(bool destroy) { record(fmt::format("hideBanner destroy={:d}", destroy)); }

// A listener's pointer can sit in three places: the latest-listener slots, unanswered requests and
// undelivered reports. All three must be cleared, or a later delivery could call an object that is
// gone. Scripts a dropped request had not yet taken stay for the next request of that unit.
void ScriptedAdsSdk::forget(const void* listener) {
  for (Listeners* latest : {&latestInit_, &latestLoad_, &latestShow_})
    if (latest->id.matches(listener)) *latest = {};
  std::erase_if(requests_, [listener](const Request& r) { return r.listener.matches(listener); });
  std::erase_if(due_, [listener](const Report& r) { return r.listener.matches(listener); });
}

void ScriptedAdsSdk::deliverReports(double /*realtimeSeconds*/) {
  // Runs once, before the loop, so a request made by a listener below stays unanswered until the
  // next call. A report queued directly by a listener, through `reportUnasked`, still goes out in
  // this one.
  answerReadyRequests();
  // Listeners may make requests, script answers or forget themselves meanwhile: take each report
  // off the queue before calling out, and look at the queue afresh after every call.
  while (!due_.empty()) {
    // The local copy owns the closure being run, so a listener that calls `forget` cannot destroy
    // it midway.
    Report report = std::move(due_.front());
    due_.pop_front();
    reports_.push_back(report.line);
    if (onReport_) onReport_(report.line);
    report.deliver();
  }
}

// May be called before or after the request it answers; the entry stays until a request of that
// unit takes it.
void ScriptedAdsSdk::scriptNext(const std::string& unit, ScriptedOutcome outcome, AdsErrorKind error) {
  (answersLoads(outcome) ? loadScripts_ : showScripts_)[unit].push_back({outcome, error});
}

void ScriptedAdsSdk::record(std::string line) {
  calls_.push_back(line);
  if (onCall_) onCall_(calls_.back());
}

void ScriptedAdsSdk::request(Answers answers, std::string unit, ListenerId listener,
                             std::function<void(std::optional<Script>)> answer) {
  requests_.push_back({answers, std::move(unit), listener, std::move(answer)});
}

// A request without a script does not hold up those behind it: with loads of A then B waiting and
// only B scripted, B is answered and A stays. Two loads of A with one script give it to the
// earlier.
void ScriptedAdsSdk::answerReadyRequests() {
  for (auto it = requests_.begin(); it != requests_.end();) {
    std::optional<Script> script;
    if (!takeScript(*it, script)) {
      ++it;
      continue;
    }
    it->answer(script);  // only queues reports: no listener runs here
    it = requests_.erase(it);
  }
}

// Returns whether the request can be answered now. `script` stays empty for initialization and for
// a banner load with nothing scripted; taking a script removes it, so each answers one request.
bool ScriptedAdsSdk::takeScript(const Request& request, std::optional<Script>& script) {
  if (request.answers == Answers::Always) return true;
  auto& scripts = request.answers == Answers::Shows ? showScripts_ : loadScripts_;
  auto found = scripts.find(request.unit);
  // A unit's queue stays in the map after its last script is taken, so finding the unit is not
  // enough.
  bool scripted = found != scripts.end() && !found->second.empty();
  if (scripted) {
    script = found->second.front();
    found->second.pop_front();
  }
  return scripted || request.answers == Answers::BannerLoads;
}

void ScriptedAdsSdk::queueReport(ListenerId listener, std::string line, std::function<void()> deliver) {
  due_.push_back({listener, std::move(line), std::move(deliver)});
}

}  // namespace fb
