/*
 * Starts the ad networks through the registered QZAdsManager when the component is created, from a
 * routine that ends one frame later.
 */
#include "ads/att_permission_request.hpp"

#include "ads/qz_ads_manager.hpp"
#include "platform/engine.hpp"

namespace game {

FB_REGISTER_COMPONENT(AttPermissionRequest)

void AttPermissionRequest::onCreate() { startRoutine(InitializeAdNetworks()); }

fb::Routine AttPermissionRequest::InitializeAdNetworks() {
  if (QZAdsManager* ads = QZAdsManager::Instance.get()) {
    ads->StartAdNetwork();
  } else {
    engine().log("AttPermissionRequest on '" + gameObject().path() +
                 "': no QZAdsManager is registered yet; ad networks not started");
  }
  // The co_await is what makes this function a coroutine; nothing follows the wait.
  co_await fb::NextFrame();
}

}  // namespace game
