#include "platform/headless/script_player.hpp"

#include <string>

#include "platform/headless/scripted_ads.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/reflect.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace fb {

ScriptPlayer::ScriptPlayer(Engine& engine, std::vector<ScriptStep> steps, std::string file, ScriptedAdsSdk* ads)
    : engine_(engine), steps_(std::move(steps)), file_(std::move(file)), ads_(ads) {}

void ScriptPlayer::attach() {
  engine_.setInputHook([this](std::vector<InputEvent>& events) { onFrame(events); });
}

void ScriptPlayer::onFrame(std::vector<InputEvent>& events) {
  if (pendingRelease_ > 0 && --pendingRelease_ == 0)
    events.push_back({InputEvent::Kind::PointerUp, pointer_});
  const double now = engine_.time().realtime() + 1e-9;
  while (next_ < steps_.size() && steps_[next_].at <= now) run(steps_[next_++], events);
}

void ScriptPlayer::problem(const ScriptStep& step, const std::string& what) {
  errors_ = true;
  engine_.log("SCRIPT: " + file_ + ":" + std::to_string(step.line) + ": " + what);
}

GameObject* ScriptPlayer::object(const ScriptStep& step, const std::string& path) {
  GameObject* o = engine_.world().find(path);
  if (!o) problem(step, "no object at '" + path + "'");
  return o;
}

void ScriptPlayer::run(const ScriptStep& step, std::vector<InputEvent>& events) {
  const std::string& c = step.command;
  const auto& a = step.args;
  if (c == "click") {
    GameObject* o = object(step, a[0]);
    if (!o) return;
    auto* button = o->getComponent<Button>();
    if (!button) return problem(step, "'" + a[0] + "' has no Button");
    if (!o->activeInHierarchy()) return problem(step, "the button '" + a[0] + "' is not active");
    button->click();
  } else if (c == "press" || c == "move") {
    pointer_ = {std::stof(a[0]), std::stof(a[1])};
    events.push_back({c == "press" ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerMove, pointer_});
  } else if (c == "release") {
    events.push_back({InputEvent::Kind::PointerUp, pointer_});
  } else if (c == "tap") {
    tap(step, events);
  } else if (c == "key") {
    InputEvent e{a[1] == "down" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp};
    e.name = a[0];
    events.push_back(e);
  } else if (c == "axis") {
    engine_.input().setAxis(a[0], std::stof(a[1]));
  } else if (c == "net") {
    engine_.app().setReachability(a[0] == "online" ? NetworkReachability::ReachableViaLocalAreaNetwork
                                                   : NetworkReachability::NotReachable);
  } else if (c == "ad") {
    if (!ads_) return problem(step, "this run has no scripted ads SDK");
    const std::string& o = a[1];
    ads_->scriptNext(a[0], o == "loaded"    ? ScriptedOutcome::Loaded
                           : o == "failed"  ? ScriptedOutcome::Failed
                           : o == "completed" ? ScriptedOutcome::Completed
                                              : ScriptedOutcome::Skipped);
  } else if (c == "dump") {
    dump(step);
  }
}

void ScriptPlayer::tap(const ScriptStep& step, std::vector<InputEvent>& events) {
  GameObject* o = object(step, step.args[0]);
  if (!o) return;
  auto* collider = o->getComponent<Collider>();
  Camera* camera = Camera::main(engine_.world());
  if (!collider) return problem(step, "'" + step.args[0] + "' has no collider to tap");
  if (!camera) return problem(step, "no main camera to tap through");
  Vec3 screen = camera->worldToScreenPoint(o->transform().transformPoint(collider->center));
  pointer_ = {screen.x, screen.y};
  events.push_back({InputEvent::Kind::PointerDown, pointer_});
  pendingRelease_ = 1;  // released on the next frame, as a finger would
}

void ScriptPlayer::dump(const ScriptStep& step) {
  GameObject* o = object(step, step.args[0]);
  if (!o || !engine_.trace()) return;
  engine_.trace()->recordState("dump", o->path(), [&](DataWriter& w) { dumpObject(*o, w); });
}

void dumpObject(const GameObject& object, DataWriter& out) {
  out.beginObject();
  out.key("activeSelf");
  out.value(object.activeSelf());
  out.key("activeInHierarchy");
  out.value(object.activeInHierarchy());
  out.key("position");
  Codec<Vec3>::write(object.transform().position(), out);
  out.key("rotation");
  Codec<Quat>::write(object.transform().rotation(), out);
  out.key("scale");
  Codec<Vec3>::write(object.transform().lossyScale(), out);
  if (const UiRect* rect = object.getComponent<UiRect>()) {
    out.key("screenRect");
    Codec<Vec4>::write(rect->screenRectFromTopLeft(object.engine().screenSize()), out);
  }
  out.key("components");
  out.beginArray();
  for (auto& component : object.components()) {
    out.beginObject();
    out.key("type");
    out.value(component->type().name);
    out.key("enabled");
    out.value(component->enabled());
    out.key("fields");
    writeFields(component->type().fields, component->type().object(component.get()), out);
    out.endObject();
  }
  out.endArray();
  out.endObject();
}

}  // namespace fb
