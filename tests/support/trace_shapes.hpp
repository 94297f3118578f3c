#pragma once
// The trace's documented kinds and fields (docs/architecture.md "The trace"), and a check of one
// parsed line against them.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fb::test {

enum class Kind { String, Number, Bool, Object };

struct Field {
  const char* name;
  Kind kind;
};

/// Who writes a kind: the engine and the runner (a fixture run makes every one of them), or the
/// repair interactions (written as shipped levels are played).
enum class EventSource { Engine, Repair };

struct EventShape {
  const char* event;
  std::vector<Field> fields;  // all present
  std::vector<Field> oneOf;   // exactly one of these besides (empty: none)
  std::vector<Field> optional = {};
  EventSource source = EventSource::Engine;
};

const std::vector<EventShape>& documentedShapes();
/// What is wrong with one line against its documented shape; empty when nothing is.
std::string problemsWith(const nlohmann::json& line);

}  // namespace fb::test
