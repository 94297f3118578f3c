#pragma once
// DataNode and DataWriter over JSON. Private to the engine's .cpp files: nothing in a public
// header includes this.
#include <deque>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/data.hpp"

namespace fb {

class JsonNode final : public DataNode {
 public:
  JsonNode(const nlohmann::json& j, std::deque<JsonNode>& arena) : j_(j), arena_(arena) {}
  Kind kind() const override;
  bool boolean() const override { return j_.get<bool>(); }
  double number() const override { return j_.get<double>(); }
  bool isInteger() const override;
  std::string string() const override { return j_.get<std::string>(); }
  std::size_t size() const override { return j_.is_array() ? j_.size() : 0; }
  const DataNode& at(std::size_t index) const override { return arena_.emplace_back(j_.at(index), arena_); }
  const DataNode* member(std::string_view key) const override;
  std::vector<std::string> memberNames() const override;
  std::string describe() const override;

 private:
  const nlohmann::json& j_;
  std::deque<JsonNode>& arena_;
};

/// A JSON document with the arena its nodes live in.
class JsonDocument {
 public:
  explicit JsonDocument(nlohmann::json j) : json_(std::move(j)) {}
  using Arena = std::deque<JsonNode>;
  const DataNode& root() const { return root(arena_); }
  /// A root whose nodes live in `arena`, for a reader that keeps them while others read the document.
  const DataNode& root(Arena& arena) const { return arena.emplace_back(json_, arena); }
  const nlohmann::json& json() const { return json_; }

 private:
  nlohmann::json json_;
  mutable std::deque<JsonNode> arena_;
};

/// Builds a JSON value from DataWriter calls.
class JsonWriter final : public DataWriter {
 public:
  void beginObject() override { open(nlohmann::json::object()); }
  void endObject() override { close(); }
  void beginArray() override { open(nlohmann::json::array()); }
  void endArray() override { close(); }
  void key(std::string_view name) override { key_ = std::string(name); }
  void null() override { put(nullptr); }
  void value(bool b) override { put(b); }
  void value(double d) override;
  void value(std::int64_t i) override { put(i); }
  void value(std::string_view s) override { put(std::string(s)); }
  using DataWriter::value;
  nlohmann::json take() { return std::move(root_); }

 private:
  void put(nlohmann::json v);
  void open(nlohmann::json v);
  void close();
  nlohmann::json root_;
  std::vector<nlohmann::json*> stack_;
  std::string key_;
};

/// Parses text; throws ContentError naming `where` and the position.
nlohmann::json parseJson(const std::string& text, const std::string& where);

}  // namespace fb
