#pragma once
// The toast that tells the player what the store says about their saved progress.
#include <cstddef>
#include <string>

#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

namespace game {

/// Shows each of the store's notices (`KeyValueStore::notices()`: progress is not being saved, a
/// damaged save was repaired) once, in order, in a small panel at the top of the screen: its
/// text for `showSeconds` of real time, then faded out over `fadeSeconds`. It blocks nothing: the
/// panel takes no taps and no screen changes. Long-lived and one per run (a later copy removes
/// itself), so a notice shown in one scene is not shown again in the next.
class StoreNoticeToast : public fb::Component {
  FB_COMPONENT(StoreNoticeToast)
 public:
  static fb::Ref<StoreNoticeToast> Instance;

  fb::Ref<fb::GameObject> panel;  // authored inactive; shown while a notice is
  fb::Ref<fb::Image> image_Background;
  fb::Ref<fb::Text> text_Notice;
  float showSeconds = 4;
  float fadeSeconds = 0.5f;

  static void describe(fb::TypeBuilder<StoreNoticeToast>& t);

  void onCreate() override;
  void onUpdate() override;  // starts the next notice when none is showing
  void onDisable() override;

 private:
  fb::Routine Show(std::string text);
  void setOpacity(float opacity);

  std::size_t noticesShown_ = 0;
  bool showing_ = false;
  float backgroundAlpha_ = 1;
  float textAlpha_ = 1;
};

}  // namespace game
