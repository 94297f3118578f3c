#pragma once
// Links out of the game, shared by the bars, menus and popups. Each goes through the app's link
// opener; an empty identifier or setting opens nothing and is logged.
#include <string>

#include "platform/object.hpp"

namespace game {

/// "market://details?id=" + appId.
void openStorePage(const fb::Component& from, const std::string& appId);
/// The publisher's page in the store: "market://search?q=pub:" + the encoded publisher name.
void openPublisherPage(const fb::Component& from);
/// The privacy policy page from the settings.
void openPrivacyPolicy(const fb::Component& from);

}  // namespace game
