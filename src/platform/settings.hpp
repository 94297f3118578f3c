#pragma once
#include <string>

#include "platform/app.hpp"

namespace fb {

/// Reads content/settings.json. Throws ContentError naming the file and the key.
GameSettings loadGameSettings(const std::string& path);

}  // namespace fb
