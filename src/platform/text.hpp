#pragma once
// Strict number parsing for command lines and scripts: the whole text must be the number.
#include <string>

namespace fb {

bool parseNumber(const std::string& text, double& out);   // finite decimal
bool parseInteger(const std::string& text, long long& out);

}  // namespace fb
