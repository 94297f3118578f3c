#include "platform/headless/scripted_ads.hpp"

#include <utility>

#include <fmt/format.h>

namespace fb {
namespace {

bool answersLoads(ScriptedOutcome outcome) {
  return outcome == ScriptedOutcome::Loaded || outcome == ScriptedOutcome::Failed;
}

std::string failureMessage(AdsErrorKind error) { return fmt::format("scripted {}", adsErrorName(error)); }

}  // namespace

void ScriptedAdsSdk::initialize(const std::string& gameId, bool testMode, bool perPlacementLoad,
                                AdsInitListener* listener) {
  record(fmt::format("initialize gameId={} test={:d} perPlacement={:d}", gameId, testMode, perPlacementLoad));
  request(Answers::Always, gameId, AdsListenerId::of(listener), [this, listener](std::optional<Script>) {
    std::optional<AdsErrorKind> failure = std::exchange(initFailure_, std::nullopt);
    if (!failure) {
      queueReport(AdsListenerId::of(listener), "initializationComplete", [listener] {
        if (listener) listener->onInitializationComplete();
      });
      return;
    }
    queueReport(AdsListenerId::of(listener), fmt::format("initializationFailed {}", adsErrorName(*failure)),
                [listener, error = *failure] {
                  if (listener) listener->onInitializationFailed(error, failureMessage(error));
                });
  });
}

void ScriptedAdsSdk::load(const std::string& unit, AdsLoadListener* listener) {
  record("load " + unit);
  request(Answers::Loads, unit, AdsListenerId::of(listener), [this, unit, listener](std::optional<Script> script) {
    if (script->outcome == ScriptedOutcome::Loaded) {
      queueReport(AdsListenerId::of(listener), "loaded " + unit, [listener, unit] {
        if (listener) listener->onAdLoaded(unit);
      });
      return;
    }
    queueReport(AdsListenerId::of(listener), fmt::format("failedToLoad {} {}", unit, adsErrorName(script->error)),
                [listener, unit, error = script->error] {
                  if (listener) listener->onAdFailedToLoad(unit, error, failureMessage(error));
                });
  });
}

void ScriptedAdsSdk::show(const std::string& unit, AdsShowListener* listener) {
  record("show " + unit);
  request(Answers::Shows, unit, AdsListenerId::of(listener), [this, unit, listener](std::optional<Script> script) {
    if (script->outcome == ScriptedOutcome::ShowFailed) {
      queueReport(AdsListenerId::of(listener), fmt::format("showFailed {} {}", unit, adsErrorName(script->error)),
                  [listener, unit, error = script->error] {
                    if (listener) listener->onShowFailed(unit, error, failureMessage(error));
                  });
      return;
    }
    auto state = script->outcome == ScriptedOutcome::Completed ? ShowCompletion::Completed : ShowCompletion::Skipped;
    queueReport(AdsListenerId::of(listener), "showStarted " + unit, [listener, unit] {
      if (listener) listener->onShowStarted(unit);
    });
    queueReport(AdsListenerId::of(listener), fmt::format("showComplete {} {}", unit, showCompletionName(state)),
                [listener, unit, state] {
                  if (listener) listener->onShowComplete(unit, state);
                });
  });
}

void ScriptedAdsSdk::setBannerPosition(BannerPosition position) {
  record(fmt::format("setBannerPosition {}", bannerPositionName(position)));
}

void ScriptedAdsSdk::loadBanner(const std::string& unit, std::function<void()> onLoaded,
                                std::function<void(const std::string&)> onError) {
  record("loadBanner " + unit);
  request(Answers::BannerLoads, unit, {},
          [this, unit, onLoaded = std::move(onLoaded), onError = std::move(onError)](std::optional<Script> script) {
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

void ScriptedAdsSdk::showBanner(const std::string& unit) { record("showBanner " + unit); }

void ScriptedAdsSdk::hideBanner(bool destroy) { record(fmt::format("hideBanner destroy={:d}", destroy)); }

void ScriptedAdsSdk::forget(const void* listener) {
  std::erase_if(requests_, [listener](const Request& r) { return r.listener.matches(listener); });
  std::erase_if(due_, [listener](const Report& r) { return r.listener.matches(listener); });
}

void ScriptedAdsSdk::deliverReports(double /*realtimeSeconds*/) {
  answerReadyRequests();
  // Listeners may make requests, script answers or forget themselves meanwhile: take each report
  // off the queue before calling out, and look at the queue afresh after every call.
  while (!due_.empty()) {
    Report report = std::move(due_.front());
    due_.pop_front();
    reports_.push_back(report.line);
    if (onReport_) onReport_(report.line);
    report.deliver();
  }
}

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

bool ScriptedAdsSdk::takeScript(const Request& request, std::optional<Script>& script) {
  if (request.answers == Answers::Always) return true;
  auto& scripts = request.answers == Answers::Shows ? showScripts_ : loadScripts_;
  auto found = scripts.find(request.unit);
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
