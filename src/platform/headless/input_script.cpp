#include "platform/headless/input_script.hpp"

#include "platform/text.hpp"

#include <cmath>
#include <map>
#include <sstream>

namespace fb {

namespace {
/// Checks a command's arguments; returns the problem, empty when fine.
std::string checkArgs(const ScriptStep& s) {
  static const std::map<std::string, std::size_t> arity = {
      {"click", 1}, {"press", 2}, {"move", 2}, {"release", 0}, {"tap", 1},
      {"key", 2},   {"axis", 2},  {"net", 1},  {"ad", 2},      {"dump", 1}};
  auto it = arity.find(s.command);
  if (it == arity.end())
    return "unknown command '" + s.command + "' (commands: click, press, move, release, tap, key, axis, net, ad, dump)";
  if (s.args.size() != it->second)
    return "'" + s.command + "' takes " + std::to_string(it->second) + " argument(s), got " + std::to_string(s.args.size());
  double number = 0;
  if ((s.command == "press" || s.command == "move") && (!parseNumber(s.args[0], number) || !parseNumber(s.args[1], number)))
    return "'" + s.command + "' needs two numbers (x y in screen pixels)";
  if (s.command == "key" && s.args[1] != "down" && s.args[1] != "up") return "'key' needs 'down' or 'up'";
  if (s.command == "axis" && !parseNumber(s.args[1], number)) return "'axis' needs a number";
  if (s.command == "net" && s.args[0] != "online" && s.args[0] != "offline") return "'net' needs 'online' or 'offline'";
  if (s.command == "ad" && s.args[1] != "loaded" && s.args[1] != "failed" && s.args[1] != "completed" &&
      s.args[1] != "skipped")
    return "'ad' needs loaded, failed, completed or skipped";
  return {};
}
}  // namespace

bool parseInputScript(const std::string& text, const std::string& file, std::vector<ScriptStep>& steps,
                      std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  double previous = 0;
  steps.clear();
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string w; words >> w;) tokens.push_back(w);
    if (tokens.empty() || tokens[0][0] == '#') continue;
    auto fail = [&](const std::string& what) {
      error = file + ":" + std::to_string(number) + ": " + what;
      steps.clear();
      return false;
    };
    if (tokens[0] != "at" || tokens.size() < 3) return fail("a step reads 'at <seconds> <command> ...'");
    ScriptStep step;
    step.line = number;
    if (!parseNumber(tokens[1], step.at) || step.at < 0) return fail("'" + tokens[1] + "' is not a time in seconds");
    if (step.at < previous) return fail("steps must be in time order (" + tokens[1] + " comes after " + std::to_string(previous) + ")");
    previous = step.at;
    step.command = tokens[2];
    step.args.assign(tokens.begin() + 3, tokens.end());
    // An object path is the rest of the line: object names may hold spaces ("Page - 1").
    if ((step.command == "click" || step.command == "tap" || step.command == "dump") && step.args.size() > 1) {
      std::string path = step.args[0];
      for (std::size_t i = 1; i < step.args.size(); ++i) path += " " + step.args[i];
      step.args = {path};
    }
    if (std::string problem = checkArgs(step); !problem.empty()) return fail(problem);
    steps.push_back(std::move(step));
  }
  return true;
}

}  // namespace fb
