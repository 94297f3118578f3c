// Names of haptic kinds and ads errors, as logs and traces spell them.
#include "platform/ads_sdk.hpp"
#include "platform/haptics.hpp"

namespace fb {

// The views point at string literals and stay valid for the whole run. With no default label, a
// compiler that checks enum switches can point out an enumerator left without a name.
std::string_view hapticName(HapticKind kind) {
  switch (kind) {
    case HapticKind::LightImpact: return "LightImpact";
    case HapticKind::MediumImpact: return "MediumImpact";
    case HapticKind::HeavyImpact: return "HeavyImpact";
    case HapticKind::SoftImpact: return "SoftImpact";
    case HapticKind::RigidImpact: return "RigidImpact";
    case HapticKind::Success: return "Success";
    case HapticKind::Failure: return "Failure";
  }
  // Reached only by a value outside the listed enumerators, such as one cast from an integer.
  return "Unknown";
}

// Returns a literal that the caller must not free, and never null, so it can go straight into a
// format call.
const char* adsErrorName(AdsErrorKind kind) {
  switch (kind) {
    case AdsErrorKind::Unknown: return "Unknown";
    case AdsErrorKind::NotInitialized: return "NotInitialized";
    case AdsErrorKind::NoFill: return "NoFill";
    case AdsErrorKind::Network: return "Network";
    case AdsErrorKind::InvalidArgument: return "InvalidArgument";
    case AdsErrorKind::Internal: return "Internal";
    case AdsErrorKind::Timeout: return "Timeout";
  }
  return "Unknown";
}

const char* showCompletionName(ShowCompletion state) {
  switch (state) {
    case ShowCompletion::Skipped: return "Skipped";
    case ShowCompletion::Completed: return "Completed";
    // Reads the same as the fallback below, so a log line cannot tell the two apart.
    case ShowCompletion::Unknown: return "Unknown";
  }
  return "Unknown";
}

// Center is the middle of the screen, distinct from TopCenter and BottomCenter.
const char* bannerPositionName(BannerPosition position) {
  switch (position) {
    case BannerPosition::TopLeft: return "TopLeft";
    case BannerPosition::TopCenter: return "TopCenter";
    case BannerPosition::TopRight: return "TopRight";
    case BannerPosition::BottomLeft: return "BottomLeft";
    case BannerPosition::BottomCenter: return "BottomCenter";
    case BannerPosition::BottomRight: return "BottomRight";
    case BannerPosition::Center: return "Center";
  }
  return "Unknown";
}

}  // namespace fb
