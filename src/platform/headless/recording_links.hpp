#pragma once
// App services without a window: a link opener that records, and log sinks for stderr and memory.
#include <string>
#include <vector>

#include "platform/app.hpp"

namespace fb {

/// Opens nothing; keeps every url it was handed, oldest first.
class RecordingLinkOpener final : public LinkOpener {
 public:
  void open(const std::string& url) override { opened_.push_back(url); }
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
};

/// Writes each line to stderr, followed by a newline.
class StderrLogSink final : public LogSink {
 public:
  void write(const std::string& line) override;
};

/// Drops every line.
class DiscardLogSink final : public LogSink {
 public:
  void write(const std::string&) override {}
};

/// Keeps every line written, oldest first.
class MemoryLogSink final : public LogSink {
 public:
  void write(const std::string& line) override { lines_.push_back(line); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace fb
