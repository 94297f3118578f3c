#include "platform/trace.hpp"

#include "platform/json_data.hpp"
#include "platform/time.hpp"

namespace fb {

namespace {
nlohmann::json header(std::string_view event, const Time& time) {
  JsonWriter w;
  w.value(time.realtime());
  nlohmann::json line = nlohmann::json::object();
  line["t"] = w.take();
  line["frame"] = time.frameCount();
  line["event"] = std::string(event);
  return line;
}

// Text from scripts, file names and logs may hold bytes that are not UTF-8: each such byte becomes
// U+FFFD so the line stays valid JSON and the run goes on.
void writeLine(std::ostream& out, const nlohmann::json& line) {
  out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}
}  // namespace

void Trace::record(std::string_view event, std::initializer_list<std::pair<std::string_view, TraceValue>> fields) {
  nlohmann::json line = header(event, time_);
  for (auto& [key, value] : fields) {
    JsonWriter w;
    std::visit([&](const auto& v) {
      using V = std::decay_t<decltype(v)>;
      if constexpr (std::is_same_v<V, std::string>) w.value(std::string_view(v));
      else w.value(v);
    }, value);
    line[std::string(key)] = w.take();
  }
  writeLine(out_, line);
}

void Trace::recordState(std::string_view event, std::string_view path, const std::function<void(DataWriter&)>& body) {
  nlohmann::json line = header(event, time_);
  line["object"] = std::string(path);
  JsonWriter w;
  body(w);
  line["state"] = w.take();
  writeLine(out_, line);
}

}  // namespace fb
