/*
 * Turns text into numbers through the standard library's converters, reporting a conversion
 * exception or leftover characters as false.
 */
#include "platform/text.hpp"

#include <cmath>
#include <limits>

namespace fb {

bool parseNumber(const std::string& text, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(text, &used);
    // For "12px" used is 2 of 4, so the call fails although out already holds 12.
    return used == text.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

bool parseFloat(const std::string& text, float& out) {
  double value = 0;
  if (!parseNumber(text, value) || std::fabs(value) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(value);
  return true;
}

bool parseInteger(const std::string& text, long long& out) {
  try {
    std::size_t used = 0;
    out = std::stoll(text, &used);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

}  // namespace fb
