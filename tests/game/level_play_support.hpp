#pragma once
// Helpers shared by the level play tests: reading the trace and finding scene objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/world.hpp"

namespace game::test {

/// The value of a string field in one trace line ("" when absent).
inline std::string traceField(const std::string& line, const std::string& key) {
  const std::string marker = "\"" + key + "\":\"";
  const auto start = line.find(marker);
  if (start == std::string::npos) return {};
  const auto from = start + marker.size();
  return line.substr(from, line.find('"', from) - from);
}

/// "event subject" for every trace line from `offset` on, where the subject is the line's
/// object, text, kind or key: "activated Levels/Effects/Case", "haptic Failure".
inline std::vector<std::string> traceEvents(const std::string& trace, std::size_t offset = 0) {
  std::vector<std::string> events;
  std::size_t begin = offset;
  while (begin < trace.size()) {
    std::size_t end = trace.find('\n', begin);
    if (end == std::string::npos) end = trace.size();
    const std::string line = trace.substr(begin, end - begin);
    std::string subject;
    for (const char* key : {"object", "text", "kind", "key"})
      if (subject.empty()) subject = traceField(line, key);
    events.push_back(traceField(line, "event") + " " + subject);
    begin = end + 1;
  }
  return events;
}

inline int countOf(const std::vector<std::string>& events, const std::string& event) {
  int n = 0;
  for (const auto& e : events) n += e == event;
  return n;
}

/// Position of `event` in `events`, or -1.
inline int indexOf(const std::vector<std::string>& events, const std::string& event) {
  for (std::size_t i = 0; i < events.size(); ++i)
    if (events[i] == event) return static_cast<int>(i);
  return -1;
}

inline fb::GameObject* findObject(fb::World& world, const std::string& path) {
  fb::GameObject* object = world.find(path);
  if (!object) ADD_FAILURE() << "no object at " << path;
  return object;
}

}  // namespace game::test
