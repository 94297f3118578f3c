#pragma once
// Script input as a real device would send it to the window: SDL events pushed into SDL's queue,
// which the window then reads back as the desktop game reads them.
#include <string>

#include "platform/desktop/desktop_window.hpp"
#include "platform/input_events.hpp"

namespace fb::test {

enum class Device { MouseAndKeys, Touch };

/// Pushes the SDL event `device` sends for `e` (a key, or the primary pointer as the mouse or one
/// finger). Returns "" or what went wrong: a key on a touch screen, an event no device sends,
/// SDL refusing the event.
std::string pushAsDevice(const InputEvent& e, Device device, const DesktopWindow& window);

}  // namespace fb::test
