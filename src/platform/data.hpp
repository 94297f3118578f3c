#pragma once
// The engine's view of authored data, independent of the file format behind it.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fb {

/// One value of authored data (scene files, settings, input scripts).
class DataNode {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };
  virtual ~DataNode() = default;
  virtual Kind kind() const = 0;
  virtual bool boolean() const = 0;
  virtual double number() const = 0;
  /// A number with no fractional part (5 or 5.0), whatever its size: range is the reader's check.
  virtual bool isInteger() const = 0;
  virtual std::string string() const = 0;
  virtual std::size_t size() const = 0;
  virtual const DataNode& at(std::size_t index) const = 0;
  virtual const DataNode* member(std::string_view key) const = 0;
  virtual std::vector<std::string> memberNames() const = 0;
  /// Short text of the value for error messages.
  virtual std::string describe() const = 0;

  bool isNull() const { return kind() == Kind::Null; }
};

/// Receives values in document order (component dumps, trace events).
class DataWriter {
 public:
  virtual ~DataWriter() = default;
  virtual void beginObject() = 0;
  virtual void endObject() = 0;
  virtual void beginArray() = 0;
  virtual void endArray() = 0;
  virtual void key(std::string_view name) = 0;
  virtual void null() = 0;
  virtual void value(bool b) = 0;
  virtual void value(double d) = 0;
  virtual void value(std::int64_t i) = 0;
  virtual void value(std::string_view s) = 0;
  void value(int i) { value(static_cast<std::int64_t>(i)); }
  void value(float f) { value(static_cast<double>(f)); }
  void value(const char* s) { value(std::string_view(s)); }
  void value(const std::string& s) { value(std::string_view(s)); }
};

/// Bad content: the message names the file, the place in it and what was expected.
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The whole text of a file; throws ContentError naming the path when it cannot be read.
std::string readTextFile(const std::string& path);

}  // namespace fb
