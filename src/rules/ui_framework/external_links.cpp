/*
 * Builds each link from an argument or the app's settings and hands it to the platform's opener,
 * stopping with a log message when the value is empty.
 */
#include "ui_framework/external_links.hpp"

#include "platform/engine.hpp"

namespace game {

void openStorePage(const fb::Component& from, const std::string& appId) {
  if (appId.empty()) {
    from.engine().log("Store link: no app identifier is set; nothing opened");
    return;
  }
  from.engine().app().openURL("market://details?id=" + appId);
}

void openPublisherPage(const fb::Component& from) {
  const std::string& publisher = from.engine().app().settings().publisherName;
  if (publisher.empty()) {
    from.engine().log("Publisher link: no publisher name is set; nothing opened");
    return;
  }
  // Encoding keeps spaces or an ampersand in the name from breaking the query; the identifier and
  // the policy address are passed on unencoded.
  from.engine().app().openURL("market://search?q=pub:" + fb::urlEncode(publisher));
}

void openPrivacyPolicy(const fb::Component& from) {
  const std::string& url = from.engine().app().settings().privacyPolicyUrl;
  if (url.empty()) {
    from.engine().log("Privacy link: no privacy policy page is set; nothing opened");
    return;
  }
  from.engine().app().openURL(url);
}

}  // namespace game
