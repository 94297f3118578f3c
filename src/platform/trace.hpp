#pragma once
// The run's trace: one JSON line per event with the virtual time and the frame number.
// Same scene, script and seed give the same trace byte for byte.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace fb {

class DataWriter;
class Time;

using TraceValue = std::variant<std::int64_t, double, bool, std::string>;

class Trace {
 public:
  Trace(std::ostream& out, const Time& time) : out_(out), time_(time) {}
  void record(std::string_view event, std::initializer_list<std::pair<std::string_view, TraceValue>> fields = {});
  /// An event with a structured body written by `body` under the key "state".
  void recordState(std::string_view event, std::string_view path, const std::function<void(DataWriter&)>& body);

 private:
  std::ostream& out_;
  const Time& time_;
};

}  // namespace fb
