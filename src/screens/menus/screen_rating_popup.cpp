/*
 * Turns a tapped star into a stored rating and a row of full and empty sprites, and a submit into
 * a visit to the store page if the rating is high enough. Show names the app first; the submit
 * reads that name later.
 */
#include "menus/screen_rating_popup.hpp"

#include <algorithm>
#include <utility>

#include "platform/engine.hpp"
#include "ui_framework/external_links.hpp"
#include "ui_framework/gui_manager.hpp"

namespace game {

namespace {
constexpr int kLowestStoreRating = 4;

void back() {
  if (GUIManager::Instance) GUIManager::Instance->Back();
}
}  // namespace

void Screen_RatingPopUp::describe(fb::TypeBuilder<Screen_RatingPopUp>& t) {
  t.FB_FIELD(stars)
      .FB_FIELD(starEmpty)
      .FB_FIELD(starFull);
  t.FB_OP(Clear)
      .FB_OP(Button_StarClicked)
      .FB_OP(Button_NotNowClicked)
      .FB_OP(Button_SubmitClicked);
}

FB_REGISTER_COMPONENT(Screen_RatingPopUp)

void Screen_RatingPopUp::Show(std::string pbundleID) {
  bundleID = std::move(pbundleID);
  Clear();
}

void Screen_RatingPopUp::Clear() {
  for (const fb::Ref<fb::Image>& star : stars)
    if (star) star->sprite = starEmpty;
}

void Screen_RatingPopUp::Button_StarClicked(int starNumber) {
  Clear();
  // The clamp keeps the loop inside the list: with five stars, 3 fills indices 0 to 2, and 0 fills
  // none.
  const int filled = std::clamp(starNumber, 0, static_cast<int>(stars.size()));
  for (int i = 0; i < filled; ++i)
    if (fb::Image* star = stars[static_cast<std::size_t>(i)].get()) star->sprite = starFull;
  starsGiven = starNumber;
}

void Screen_RatingPopUp::Button_NotNowClicked() { back(); }

void Screen_RatingPopUp::Button_SubmitClicked() {
  // Taken before closing, so the choice below rests on the rating as it stood at the tap.
  const int given = starsGiven;
  back();
  // A popup opened by scene data alone was never given an app: it opens nothing.
  if (given >= kLowestStoreRating) openStorePage(*this, bundleID);
}

}  // namespace game
