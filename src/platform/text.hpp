#pragma once
// Strict number parsing for command lines and scripts: the whole text must be the number.
#include <string>

namespace fb {

bool parseNumber(const std::string& text, double& out);   // finite decimal
bool parseInteger(const std::string& text, long long& out);
/// A finite decimal within a float's range (a tiny one reads as the nearest float, maybe 0).
bool parseFloat(const std::string& text, float& out);

}  // namespace fb
