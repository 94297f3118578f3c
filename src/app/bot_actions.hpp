#pragma once
// The bot's judgement: what the level's current step asks of a player now, read from the scene
// as a player who knows the job would see it, and given as input (app/bot_input.hpp).
#include <cstdint>
#include <string>
#include <vector>

#include "app/bot_input.hpp"
#include "app/bot_walker.hpp"
#include "platform/handle.hpp"
#include "platform/object.hpp"

namespace game {
struct Tasks;
class DragObject;
}  // namespace game

namespace app {

class TaskActions {
 public:
  TaskActions(fb::Engine& engine, BotInput& input) : engine_(engine), input_(input), walker_(input) {}
  /// One frame: the input the current step needs, or nothing while the game is busy with it.
  void frame();
  /// What the bot is doing or waiting for, for the report of a step it is stuck on.
  const std::string& doing() const { return doing_; }

 private:
  bool closeObjectiveCard();
  bool walkToZone(const game::Tasks& task);
  bool tapHandButton();
  bool swipe();
  bool tapTaskButtons(const fb::GameObject& taskObject);
  bool driveScrew();
  bool workParts(const game::Tasks& task);
  bool actOnPart(game::DragObject& part, const fb::GameObject& taskObject);
  bool turnView(const fb::GameObject& taskObject, const fb::GameObject& hidden);

  enum class Tap { Played, Waiting, OutOfReach };
  Tap tapWorld(fb::GameObject& object, const std::string& what);
  bool viewArrived() const;
  bool steady(fb::GameObject& object, fb::Vec2 point);
  bool tapped(const fb::GameObject& object) const;
  void wait(const std::string& what) { doing_ = what; }

  fb::Engine& engine_;
  BotInput& input_;
  Walker walker_;
  std::string doing_;
  int taskIndex_ = -1;
  double taskStarted_ = 0;
  std::vector<fb::Ref<fb::GameObject>> tappedThisTask_;  // buttons: one tap a step
  std::vector<fb::Ref<fb::GameObject>> tappedParts_;     // parts that move on their first tap
  fb::Ref<fb::GameObject> swiped_;
  double swipedAt_ = -1;
  fb::Ref<fb::GameObject> watched_;  // the thing about to be acted on, and how long it stood still
  fb::Vec2 watchedAt_{0, 0};
  std::int64_t watchedFrame_ = -1;  // the frame it was last looked at
  int stillFrames_ = 0;
  int turns_ = 0;
};

}  // namespace app
