/*
 * Turns script text into a checked list of steps, or into one error and an empty list.
 * parseInputScript splits each line into words, reads the time and the command, then passes the
 * step to that command's check in the commands() table, which tests the arguments and may move
 * them into points and seconds. The previous step's time, the latest pointer gesture and the clock
 * of the recorded frames carry over from line to line, to catch steps out of order, pointer steps
 * during a gesture and frame lengths that do not add up.
 */
#include "platform/headless/input_script.hpp"

#include "platform/headless/scripted_ads.hpp"
#include "platform/text.hpp"
#include "platform/time.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <sstream>

namespace fb {

namespace {
using Words = std::vector<std::string>;
/// Checks a step's arguments and fills in what they say; returns the problem, empty when fine.
using Check = std::function<std::string(ScriptStep&)>;

std::string arityProblem(const ScriptStep& s, std::size_t wanted) {
  if (s.args.size() == wanted) return {};
  return "'" + s.command + "' takes " + std::to_string(wanted) + " argument(s), got " + std::to_string(s.args.size());
}

/// A check for a command with a fixed number of arguments, then its own test of them.
Check fixed(std::size_t arity, std::function<std::string(const ScriptStep&)> test = {}) {
  // The test runs only once the count is right, so it may index args up to the arity without
  // checking.
  return [arity, test](ScriptStep& s) {
    std::string problem = arityProblem(s, arity);
    return problem.empty() && test ? test(s) : problem;
  };
}

// Screen coordinates and axis values go to the engine as floats.
bool isNumber(const std::string& word) {
  float ignored = 0;
  return parseFloat(word, ignored);
}

// Splits at the first comma, so "1100,200" gives x 1100 and y 200. On failure `out` keeps its old
// value.
bool parsePixelPoint(const std::string& word, Vec2& out) {
  std::size_t comma = word.find(',');
  float x = 0, y = 0;
  if (comma == std::string::npos || !parseFloat(word.substr(0, comma), x) || !parseFloat(word.substr(comma + 1), y))
    return false;
  out = Vec2(x, y);
  return true;
}

/// Reads words[begin, end) as points. A word after an "@Path" that is no point of its own
/// continues the path: object names may hold spaces.
std::string readPoints(const Words& words, std::size_t begin, std::size_t end, std::vector<ScriptPoint>& out) {
  // "@Level/Big Ram @Level/Slot" arrives as three words and gives two points, "Level/Big Ram" and
  // "Level/Slot". A word that reads as x,y starts a new point even after a path, and several
  // spaces within a name come out as one.
  for (std::size_t i = begin; i < end; ++i) {
    const std::string& w = words[i];
    Vec2 pixels;
    if (w[0] == '@') {
      if (w.size() == 1) return "'@' names no object (write @Path/To/Object)";
      out.push_back({{0, 0}, w.substr(1)});
    } else if (parsePixelPoint(w, pixels)) {
      out.push_back({pixels, {}});
    } else if (!out.empty() && !out.back().object.empty()) {
      out.back().object += " " + w;
    } else {
      return "'" + w + "' is no point (x,y in screen pixels, or @Path/To/Object)";
    }
  }
  return {};
}

std::string readSeconds(const std::string& word, const std::string& after, double& out) {
  if (parseNumber(word, out) && out > 0 && out <= kLongestRunSeconds) return {};
  return "'" + word + "' after '" + after + "' is not a length in seconds above 0 and at most " +
         std::to_string(static_cast<long>(kLongestRunSeconds));
}

/// "drag FROM TO over S" and "hold POINT for S": points, a keyword, a length.
Check pointsThenSeconds(std::size_t pointCount, const std::string& keyword, const std::string& syntax) {
  // Captured by value: the check is stored in the static command table and outlives the strings
  // passed in here.
  return [=](ScriptStep& s) -> std::string {
    const std::size_t n = s.args.size();
    // The count is tested first, so n - 2 cannot wrap below zero. In "drag @A @B over 0.4" n is 4,
    // the keyword sits at index 2 and the points are words 0 and 1. Only the second word from the
    // end is compared, so a name may itself contain the keyword.
    if (n < pointCount + 2 || s.args[n - 2] != keyword) return "'" + s.command + "' reads '" + syntax + "'";
    if (std::string problem = readPoints(s.args, 0, n - 2, s.points); !problem.empty()) return problem;
    if (s.points.size() != pointCount)
      return "'" + s.command + "' reads '" + syntax + "': " + std::to_string(s.points.size()) + " point(s) given";
    if (std::string problem = readSeconds(s.args.back(), keyword, s.seconds); !problem.empty()) return problem;
    // Everything now lives in points and seconds, so no raw words are left to be read twice.
    s.args.clear();
    return {};
  };
}

std::string checkSwipe(ScriptStep& s) {
  static const char* syntax = "'swipe' reads 'swipe left|right|up|down [at POINT]'";
  if (s.args.empty()) return syntax;
  const std::string& direction = s.args[0];
  if (direction != "left" && direction != "right" && direction != "up" && direction != "down")
    return "'" + direction + "' is no swipe direction (left, right, up, down)";
  // With a single argument the start stays unset and points is empty, so whoever plays the swipe
  // has to handle a missing start.
  if (s.args.size() > 1) {
    if (s.args[1] != "at" || s.args.size() < 3) return syntax;
    if (std::string problem = readPoints(s.args, 2, s.args.size(), s.points); !problem.empty()) return problem;
    if (s.points.size() != 1) return std::string(syntax) + ": " + std::to_string(s.points.size()) + " points given";
  }
  // The braces copy the word before the old vector, which `direction` refers into, is replaced.
  // "swipe left at 1100,200" ends with args holding just "left", one point and the fixed length.
  s.args = {direction};
  s.seconds = kSwipeSeconds;
  return {};
}

/// Joins args[0, end) into the one word args[0]: a key's name may hold spaces ("left shift").
void joinKeyName(ScriptStep& s, std::size_t end) {
  // Needs at least one argument and `end` of 1 or more. Words from `end` on are kept and move down
  // behind the name; with `end` 1 nothing changes.
  for (std::size_t i = 1; i < end; ++i) s.args[0] += " " + s.args[i];
  s.args.erase(s.args.begin() + 1, s.args.begin() + static_cast<std::ptrdiff_t>(end));
}

std::string checkKey(ScriptStep& s) {
  const std::size_t n = s.args.size();
  if (n >= 3 && s.args[n - 2] == "for") {
    // The length is read before its word is dropped. "left shift for 2" has n = 4, so joining the
    // first two words leaves args as "left shift" and "for", with 2 in seconds.
    std::string problem = readSeconds(s.args[n - 1], "for", s.seconds);
    s.args.pop_back();
    joinKeyName(s, n - 2);
    return problem;
  }
  if (n >= 2 && (s.args[n - 1] == "down" || s.args[n - 1] == "up")) {
    joinKeyName(s, n - 1);
    return {};
  }
  return "'key' reads 'key NAME down', 'key NAME up' or 'key NAME for SECONDS'";
}

// A frame may last 0 s: the engine steps it all the same.
std::string checkFrame(ScriptStep& s) {
  if (std::string problem = arityProblem(s, 1); !problem.empty()) return problem;
  if (!parseNumber(s.args[0], s.seconds) || s.seconds < 0 || s.seconds > kLongestRunSeconds)
    return "'" + s.args[0] + "' after 'frame' is not a length in seconds from 0 to " +
           std::to_string(static_cast<long>(kLongestRunSeconds));
  s.args.clear();
  return {};
}

std::string checkAd(ScriptStep& s) {
  if (std::string problem = arityProblem(s, 2); !problem.empty()) return problem;
  // Only the outcome is checked; the unit in the first argument passes through unread.
  const std::string& o = s.args[1];
  if (o != "loaded" && o != "failed" && o != "completed" && o != "skipped" && o != "showfailed")
    return "'ad' needs loaded, failed, completed, skipped or showfailed";
  return {};
}

std::string checkAds(ScriptStep& s) {
  static const char* syntax = "'ads' reads 'ads initfailed [ERROR]' or 'ads report REPORT'";
  if (s.args.empty()) return syntax;
  if (s.args[0] == "initfailed") {
    AdsErrorKind error;
    if (s.args.size() > 2) return syntax;
    if (s.args.size() == 2 && !parseAdsError(s.args[1], error))
      return "'" + s.args[1] + "' is no ads error (" + adsErrorNames() + ")";
    return {};
  }
  if (s.args[0] != "report") return syntax;
  std::string problem;
  // Called for its problem text alone: the parsed report is dropped and the words stay in args.
  parseAdsReport(Words(s.args.begin() + 1, s.args.end()), problem);
  return problem;
}

// Built on first use and shared from then on. click, tap and dump can ask for exactly one argument
// because parseInputScript joins the words of their path beforehand.
const std::map<std::string, Check>& commands() {
  static const std::map<std::string, Check> table = {
      {"click", fixed(1)},
      {"press", fixed(2, [](const ScriptStep& s) {
         return isNumber(s.args[0]) && isNumber(s.args[1]) ? "" : "'press' needs two numbers (x y in screen pixels)";
       })},
      {"move", fixed(2, [](const ScriptStep& s) {
         return isNumber(s.args[0]) && isNumber(s.args[1]) ? "" : "'move' needs two numbers (x y in screen pixels)";
       })},
      {"release", fixed(0)},
      {"tap", fixed(1)},
      {"drag", pointsThenSeconds(2, "over", "drag FROM TO over SECONDS")},
      {"hold", pointsThenSeconds(1, "for", "hold POINT for SECONDS")},
      {"swipe", checkSwipe},
      {"key", checkKey},
      {"axis", fixed(2, [](const ScriptStep& s) { return isNumber(s.args[1]) ? "" : "'axis' needs a number"; })},
      {"scroll", fixed(1, [](const ScriptStep& s) { return isNumber(s.args[0]) ? "" : "'scroll' needs a number (wheel steps)"; })},
      {"frame", checkFrame},
      {"net", fixed(1, [](const ScriptStep& s) {
         return s.args[0] == "online" || s.args[0] == "offline" ? "" : "'net' needs 'online' or 'offline'";
       })},
      {"ad", checkAd},
      {"ads", checkAds},
      {"dump", fixed(1)},
  };
  return table;
}

std::string checkStep(ScriptStep& s) {
  auto it = commands().find(s.command);
  if (it != commands().end()) return it->second(s);
  std::string names;
  // The map is sorted by key, so the message lists the commands alphabetically.
  for (const auto& [name, check] : commands()) names += (names.empty() ? "" : ", ") + name;
  return "unknown command '" + s.command + "' (commands: " + names + ")";
}

// click is not counted, so a script may click while a gesture is under way.
bool usesPointer(const ScriptStep& s) {
  return s.holdsPointer() || s.command == "press" || s.command == "move" || s.command == "release" || s.command == "tap";
}

// Stream formatting keeps messages short: 0.4 prints as "0.4", where std::to_string would give
// "0.400000".
std::string seconds(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}
}  // namespace

bool parseInputScript(const std::string& text, const std::string& file, std::vector<ScriptStep>& steps,
                      std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  double previous = 0;
  ScriptStep gesture;  // the latest step that holds the pointer for a while; none while its line is 0
  double frameClock = 0;  // the clock at the end of the recorded frames so far
  steps.clear();
  while (std::getline(in, line)) {
    ++number;
    // getline strips only the newline, so a file with CRLF line ends leaves this character behind.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string w; words >> w;) tokens.push_back(w);
    if (tokens.empty() || tokens[0][0] == '#') continue;
    auto fail = [&](const std::string& what) {
      error = file + ":" + std::to_string(number) + ": " + what;
      // Steps from earlier lines go too, so the caller never gets part of a script.
      steps.clear();
      return false;
    };
    // At least three words are required here, which makes reading the time and the command below
    // valid.
    if (tokens[0] != "at" || tokens.size() < 3) return fail("a step reads 'at <seconds> <command> ...'");
    ScriptStep step;
    step.line = number;
    if (!parseNumber(tokens[1], step.at) || step.at < 0 || step.at > kLongestRunSeconds)
      return fail("'" + tokens[1] + "' is not a time in seconds from 0 to " +
                  std::to_string(static_cast<long>(kLongestRunSeconds)));
    // Equal times are allowed, and such steps keep their order from the file.
    if (step.at < previous) return fail("steps must be in time order (" + tokens[1] + " comes after " + std::to_string(previous) + ")");
    previous = step.at;
    step.command = tokens[2];
    step.args.assign(tokens.begin() + 3, tokens.end());
    // An object path is the rest of the line: object names may hold spaces ("Page - 1").
    if ((step.command == "click" || step.command == "tap" || step.command == "dump") && step.args.size() > 1) {
      // Joined before checkStep, which would otherwise refuse the extra words: "click Page - 1"
      // becomes the single argument "Page - 1".
      std::string path = step.args[0];
      for (std::size_t i = 1; i < step.args.size(); ++i) path += " " + step.args[i];
      step.args = {path};
    }
    if (std::string problem = checkStep(step); !problem.empty()) return fail(problem);
    if (step.command == "frame") {
      // Two frames of 0.016 must stand at 0.016 and 0.032. The tolerance takes up the rounding
      // that builds up in the sum.
      frameClock += step.seconds;
      if (std::fabs(frameClock - step.at) > kClockTolerance)
        return fail("the frame at " + tokens[1] + " lasts " + seconds(step.seconds) + " s, so the frames so far end at " +
                    seconds(frameClock) + ": a frame's time is the sum of the frame lengths up to it");
    }
    // A drag at 1.5 over 0.4 holds the pointer until 1.9, so a release at 1.7 is refused and one
    // at 1.9 passes. Remembering the latest gesture is enough, since a new one is accepted only
    // when the one before has ended.
    if (gesture.line > 0 && usesPointer(step) && step.at < gesture.end() - kClockTolerance)
      return fail("'" + step.command + "' at " + tokens[1] + " comes while the '" + gesture.command + "' of line " +
                  std::to_string(gesture.line) + " still holds the pointer (until " + seconds(gesture.end()) + ")");
    // Copied before the step is moved into the list, as the move may leave its strings empty.
    if (step.holdsPointer()) gesture = step;
    steps.push_back(std::move(step));
  }
  // A script with nothing but blanks and comments also succeeds, with no steps; `error` is left
  // untouched.
  return true;
}

// Frames of length 0 are kept, so an index here is also the index of the engine step that replays
// it.
std::vector<double> recordedFrames(const std::vector<ScriptStep>& steps) {
  std::vector<double> frames;
  for (const ScriptStep& step : steps)
    if (step.command == "frame") frames.push_back(step.seconds);
  return frames;
}

}  // namespace fb
