/*
 * Parses JSON text into values that nodes read, builds values from writer calls, and reports bad
 * text by file and line. A node refers to its JSON value without copying it and puts child nodes
 * in a shared arena, so both must outlive the nodes; the arena is a deque because appending to one
 * leaves references to earlier elements valid. parseJson lets the parser accept the text first and
 * then walks the raw text again, since a repeated key no longer shows in the parsed value.
 */
#include "platform/json_data.hpp"

#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace fb {

DataNode::Kind JsonNode::kind() const {
  switch (j_.type()) {
    case nlohmann::json::value_t::boolean: return Kind::Bool;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return Kind::Number;
    case nlohmann::json::value_t::string: return Kind::String;
    case nlohmann::json::value_t::array: return Kind::Array;
    case nlohmann::json::value_t::object: return Kind::Object;
    default: return Kind::Null;
  }
}

bool JsonNode::isInteger() const {
  // True for signed and unsigned integers alike. Floats follow below: 3.0 counts as an integer and
  // 3.5 does not. Size is not checked, so 1e300 passes as well.
  if (j_.is_number_integer()) return true;
  if (!j_.is_number_float()) return false;
  double d = j_.get<double>();
  return std::isfinite(d) && std::floor(d) == d;
}

const DataNode* JsonNode::member(std::string_view key) const {
  if (!j_.is_object()) return nullptr;
  auto it = j_.find(std::string(key));
  if (it == j_.end()) return nullptr;
  // Each successful lookup adds a new node, even for a key asked for before, and it stays until
  // the arena is cleared or destroyed.
  return &arena_.emplace_back(*it, arena_);
}

std::vector<std::string> JsonNode::memberNames() const {
  std::vector<std::string> names;
  // The JSON object keeps its keys sorted, so the names come in that order and not in the
  // document's.
  if (j_.is_object())
    for (auto it = j_.begin(); it != j_.end(); ++it) names.push_back(it.key());
  return names;
}

namespace {
/// `j` as JSON until `out` passes `limit`: a value of any size or depth costs about `limit` characters.
void appendShort(const nlohmann::json& j, std::string& out, std::size_t limit) {
  // Also bounds the recursion: each level adds an opening bracket, so with a limit of 60 the call
  // below the 61st nested list returns at once.
  if (out.size() > limit) return;
  const auto replace = nlohmann::json::error_handler_t::replace;
  if (j.is_string()) {
    // Cutting before dump avoids escaping a huge string in full. The cut can split a UTF-8
    // character, on which dump would throw by default; `replace` writes a substitute character
    // instead.
    out += nlohmann::json(j.get_ref<const std::string&>().substr(0, limit)).dump(-1, ' ', false, replace);
    return;
  }
  if (!j.is_structured()) {
    out += j.dump();
    return;
  }
  const bool object = j.is_object();
  out += object ? '{' : '[';
  for (auto it = j.begin(); it != j.end() && out.size() <= limit; ++it) {
    if (it != j.begin()) out += ',';
    if (object) {
      // Wrapping the key as a JSON string sends it through the branch above, so it is quoted,
      // escaped and cut like a value.
      appendShort(nlohmann::json(it.key()), out, limit);
      out += ':';
    }
    appendShort(*it, out, limit);
  }
  out += object ? '}' : ']';
}
}  // namespace

std::string JsonNode::describe() const {
  constexpr std::size_t kLimit = 60;
  std::string text;
  appendShort(j_, text, kLimit);
  // Text of 61 characters or more keeps its first 57 and gets three dots, 60 in all.
  if (text.size() > kLimit) text = text.substr(0, kLimit - 3) + "...";
  return text;
}

void JsonWriter::value(double d) {
  // Six decimals keep traces stable across platforms and free of float noise.
  if (!std::isfinite(d)) {
    // JSON has no way to write infinity or NaN.
    put(nullptr);
    return;
  }
  // The float 0.1 widened to double is 0.10000000149 and comes out as 0.1; -0.0000004 rounds to
  // negative zero, which the next line turns into plain 0.
  double rounded = std::round(d * 1e6) / 1e6;
  if (rounded == 0) rounded = 0;  // no "-0"
  put(rounded);
}

void JsonWriter::put(nlohmann::json v) {
  // With nothing open, the value is the whole document and replaces what root_ held.
  if (stack_.empty()) {
    root_ = std::move(v);
    return;
  }
  nlohmann::json& top = *stack_.back();
  if (top.is_array()) top.push_back(std::move(v));
  else top[key_] = std::move(v);
}

void JsonWriter::open(nlohmann::json v) {
  if (stack_.empty()) {
    root_ = std::move(v);
    stack_.push_back(&root_);
    return;
  }
  nlohmann::json& top = *stack_.back();
  if (top.is_array()) {
    top.push_back(std::move(v));
    // The stack points into the parent's own storage, which growing the parent could move. That
    // cannot happen while this child is open, because new values go to the top of the stack alone.
    stack_.push_back(&top.back());
  } else {
    top[key_] = std::move(v);
    stack_.push_back(&top[key_]);
  }
}

void JsonWriter::close() {
  // An extra close is ignored, and the kind of container is not compared with the call.
  if (!stack_.empty()) stack_.pop_back();
}

namespace {
std::size_t lineAt(const std::string& text, std::size_t byte) {
  std::size_t line = 1;
  // Lines count from 1; a position past the end gives the last line.
  for (std::size_t i = 0; i < byte && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

constexpr std::size_t kMaxValueDepth = 256;

std::size_t nextNonSpace(const std::string& text, std::size_t i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  return i;
}

/// Walks a text the parser accepted, for what the parser lets through: nesting deeper than reading,
/// copying and writing a value can recurse, and a key twice in one object (the parser keeps the last).
void checkStructure(const std::string& text, const std::string& where) {
  std::vector<std::optional<std::set<std::string>>> open;  // per open list or object: an object's keys
  auto at = [&](std::size_t byte) { return where + ":" + std::to_string(lineAt(text, byte)) + ": "; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t start = i;
      // Skips the whole string so that brackets inside it are not counted. A backslash also skips
      // the character after it, so an escaped quote does not end the string.
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      if (i >= text.size()) break;
      const std::size_t after = nextNonSpace(text, i + 1);
      // A string is a key when the innermost container is an object and a colon follows; other
      // strings are values.
      if (open.empty() || !open.back() || after == text.size() || text[after] != ':') continue;
      const std::string key = nlohmann::json::parse(text.substr(start, i + 1 - start)).get<std::string>();
      if (!open.back()->insert(key).second)
        throw ContentError(at(start) + "the key \"" + key + "\" appears twice in one object");
    } else if (c == '[' || c == '{') {
      // Checked before the push: 256 open levels pass and the 257th is refused.
      if (open.size() == kMaxValueDepth)
        throw ContentError(at(i) + "lists and objects nest deeper than " + std::to_string(kMaxValueDepth) + " levels");
      open.push_back(c == '{' ? std::optional<std::set<std::string>>(std::in_place) : std::nullopt);
    } else if (c == ']' || c == '}') {
      // Cannot run on an empty list, because the parser has already matched the brackets.
      open.pop_back();
    }
  }
}

/// Reads a document only to learn where reading stopped: the parser's exception for a number
/// beyond a double's range carries no position.
class StopLocator final : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::size_t position = 0;
  std::string token;
  // Returning true tells the parser to read on; the values themselves are dropped.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t at, const std::string& last, const nlohmann::json::exception&) override {
    position = at;
    token = last;
    // Returning false stops the reading, with the place and the offending token kept above.
    return false;
  }
};
}  // namespace

nlohmann::json parseJson(const std::string& text, const std::string& where) {
  // The parser takes a NUL byte for the end of the text and would accept what comes before it.
  if (std::size_t nul = text.find('\0'); nul != std::string::npos)
    throw ContentError(where + ":" + std::to_string(lineAt(text, nul)) + ": not valid JSON: a NUL byte at byte " +
                       std::to_string(nul + 1));
  try {
    nlohmann::json j = nlohmann::json::parse(text);
    checkStructure(text, where);
    return j;
  } catch (const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    // Drops the library's own prefix and position, since the message already starts with the file
    // and line.
    auto pos = what.find("syntax error");
    throw ContentError(where + ":" + std::to_string(lineAt(text, e.byte)) + ": not valid JSON: " +
                       (pos == std::string::npos ? what : what.substr(pos)));
  } catch (const nlohmann::json::out_of_range&) {
    StopLocator locator;
    // Reads the text a second time, on this failure alone, to find the number that did not fit.
    nlohmann::json::sax_parse(text, &locator);
    throw ContentError(where + ":" + std::to_string(lineAt(text, locator.position)) + ": the number " +
                       locator.token + " is too large (numbers stay within about 1.8e308 either way)");
  }
}

std::string readTextFile(const std::string& path) {
  // Binary mode keeps line endings as they are in the file, so byte positions in messages match
  // it.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(path + ": cannot be read (missing or no permission)");
  std::ostringstream out;
  // For an empty file this sets the fail bit on `out`, which does no harm: str() still returns an
  // empty string.
  out << in.rdbuf();
  return out.str();
}

}  // namespace fb
