/*
 * Checks parsed trace lines against a table of event shapes. The line's event name picks a shape,
 * which says which fields must be present, which group must supply exactly one field, and which
 * may be left out. Faults are collected into one string instead of stopping at the first, except
 * where the event name is missing or unknown and there is no shape to go on with. Number precision
 * is checked over the whole line, whatever the event.
 */
#include "support/trace_shapes.hpp"

#include <cmath>
#include <set>

namespace fb::test {

using nlohmann::json;

// The kinds and fields docs/architecture.md lists under "The trace".
const std::vector<EventShape>& documentedShapes() {
  constexpr EventSource R = EventSource::Repair;
  // Built once and kept, so references and pointers into the table stay valid. A row gives the
  // name, the required fields, the group of alternatives, the optional fields and the source; rows
  // ending in R spell out empty lists only to reach that last place.
  static const std::vector<EventShape> shapes = {
      {"sceneLoaded", {{"scene", Kind::String}}, {}},
      {"activated", {{"object", Kind::String}}, {}},
      {"deactivated", {{"object", Kind::String}}, {}},
      {"sound", {{"clip", Kind::String}, {"object", Kind::String}, {"volume", Kind::Number}}, {}},
      {"haptic", {{"kind", Kind::String}}, {}},
      {"store", {{"key", Kind::String}}, {{"int", Kind::Number}, {"float", Kind::Number}, {"deleted", Kind::Bool}},
       {{"saved", Kind::Bool}}},
      {"timeScale", {{"scale", Kind::Number}}, {}},
      {"link", {{"url", Kind::String}}, {}},
      {"log", {{"text", Kind::String}}, {}},
      {"adsCall", {{"call", Kind::String}}, {}},
      {"adsReport", {{"report", Kind::String}}, {}},
      {"dump", {{"object", Kind::String}, {"state", Kind::Object}}, {}},
      {"animatorState", {{"object", Kind::String}, {"clip", Kind::String}}, {}},
      {"soundStopped", {{"object", Kind::String}, {"clip", Kind::String}}, {}},
      {"itemPicked", {{"object", Kind::String}}, {}, {}, R},
      {"itemDropped", {{"object", Kind::String}}, {}, {}, R},
      {"itemLanded", {{"object", Kind::String}}, {}, {}, R},
      {"cameraTravelStarted", {{"object", Kind::String}, {"target", Kind::String}, {"seconds", Kind::Number}}, {}, {}, R},
      {"cameraTravelEnded", {{"object", Kind::String}, {"target", Kind::String}}, {}, {}, R},
      {"partSnapped", {{"object", Kind::String}, {"target", Kind::String}}, {}, {}, R},
      {"partSeated", {{"object", Kind::String}}, {}, {}, R},
      {"partReleasedShort", {{"object", Kind::String}, {"returned", Kind::Bool}}, {}, {}, R},
      {"blowing", {{"object", Kind::String}, {"on", Kind::Bool}}, {}, {}, R},
      {"screwDriven", {{"object", Kind::String}, {"screw", Kind::Number}}, {}, {}, R},
      {"handButtonArmed", {{"object", Kind::String}}, {}, {}, R},
      {"handButtonTapped", {{"object", Kind::String}, {"parameter", Kind::String}, {"value", Kind::Bool}}, {}, {}, R},
      {"partFreed", {{"object", Kind::String}}, {}, {}, R},
      {"progress", {{"object", Kind::String}, {"value", Kind::Number}}, {}, {}, R},
      {"deviceScreenOpened", {{"object", Kind::String}, {"screen", Kind::String}}, {}, {}, R},
      {"deviceScreenFinished", {{"object", Kind::String}, {"screen", Kind::String}, {"result", Kind::String}}, {}, {}, R},
      {"glow", {{"object", Kind::String}, {"on", Kind::Bool}, {"materials", Kind::Number}}, {}, {}, R},
      {"materialChanged", {{"object", Kind::String}}, {}, {}, R},
      {"coinPicked", {{"object", Kind::String}, {"collected", Kind::Number}}, {}, {}, R},
      {"swiped", {{"object", Kind::String}, {"direction", Kind::String}}, {}, {}, R},
  };
  return shapes;
}

namespace {

bool isKind(const json& value, Kind kind) {
  switch (kind) {
    case Kind::String: return value.is_string();
    case Kind::Number: return value.is_number();
    case Kind::Bool: return value.is_boolean();
    case Kind::Object: return value.is_object();
  }
  // Reached only by a value that matches none of the cases, which then counts as a mismatch.
  return false;
}

// Exact comparison works because the division gives back the double nearest to the six-decimal
// number. 0.123457 returns unchanged, while 0.1234567 comes back as 0.123457 and fails.
bool hasSixDecimalsAtMost(double value) { return std::round(value * 1e6) / 1e6 == value; }

/// Every number in `value`, also inside objects and arrays, is rounded to six decimals.
bool numbersRounded(const json& value) {
  // Integers need no check and fall through to the final true, as do strings, booleans and null.
  if (value.is_number_float()) return hasSixDecimalsAtMost(value.get<double>());
  if (value.is_structured())
    for (const json& item : value)
      if (!numbersRounded(item)) return false;
  return true;
}

}  // namespace

/// What is wrong with one line against its documented shape; empty when nothing is.
std::string problemsWith(const json& line) {
  std::string problems;
  auto problem = [&](const std::string& what) { problems += what + "; "; };
  // contains() has to come first: on a const json value, operator[] with an absent key is
  // undefined behaviour.
  if (!line.contains("t") || !line["t"].is_number()) problem("no number t");
  // The integer test comes before get<long>(), so a fractional or textual frame is reported and
  // never converted.
  if (!line.contains("frame") || !line["frame"].is_number_integer() || line["frame"].get<long>() < 0)
    problem("no frame number");
  // Returns what was found so far, since nothing below can be checked without a name.
  if (!line.contains("event") || !line["event"].is_string()) return problems + "no event name";
  if (!numbersRounded(line)) problem("a number with more than six decimals");

  const std::string event = line["event"].get<std::string>();
  const EventShape* shape = nullptr;
  for (const EventShape& s : documentedShapes())
    if (event == s.event) shape = &s;
  if (!shape) return problems + "undocumented event '" + event + "'";

  // Grows while the three lists are walked, so the search for undocumented fields has to come
  // last.
  std::set<std::string> allowed = {"t", "frame", "event"};
  for (const Field& f : shape->fields) {
    allowed.insert(f.name);
    if (!line.contains(f.name)) problem(std::string("no '") + f.name + "'");
    else if (!isKind(line[f.name], f.kind)) problem(std::string("'") + f.name + "' of the wrong type");
  }
  // Counts how many of the group are present. A store line with only "int" gives 1 and passes; one
  // with both "int" and "deleted" gives 2 and is reported, as is one with neither.
  int alternatives = 0;
  for (const Field& f : shape->oneOf) {
    allowed.insert(f.name);
    if (line.contains(f.name)) {
      ++alternatives;
      if (!isKind(line[f.name], f.kind)) problem(std::string("'") + f.name + "' of the wrong type");
    }
  }
  // Most events have no such group, and for them a count of zero is right.
  if (!shape->oneOf.empty() && alternatives != 1) problem("not exactly one value field");
  // Absence is no fault here; the type matters only when the field is there.
  for (const Field& f : shape->optional) {
    allowed.insert(f.name);
    if (line.contains(f.name) && !isKind(line[f.name], f.kind)) problem(std::string("'") + f.name + "' of the wrong type");
  }
  for (const auto& [key, value] : line.items())
    if (!allowed.count(key)) problem("undocumented field '" + key + "'");
  return problems;
}

}  // namespace fb::test
