#pragma once
// Writes a player's input, as the window hands it to the engine, as an input script that the
// headless runner replays to the same outcome: each frame's length as a `frame` line, then what
// the frame received at that frame's clock. Written and flushed frame by frame, so a crash still
// leaves the recording behind.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "platform/input_events.hpp"

namespace fb {

class InputRecorder {
 public:
  /// Starts the file at `path` with each `header` line as a comment. Null with `error` naming the
  /// file when it cannot be written.
  static std::unique_ptr<InputRecorder> create(const std::string& path, const std::vector<std::string>& header,
                                               Vec2 screenSize, std::string& error);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  /// One frame the engine stepped: its length, its clock reading (the engine's real time after
  /// the step), the screen it laid out in and the events it was given. False with `error` once
  /// the file cannot be written; nothing more is written then.
  bool recordFrame(double seconds, double clock, Vec2 screenSize, const std::vector<InputEvent>& events,
                   std::string& error);

 private:
  InputRecorder(std::FILE* file, std::string path, Vec2 screenSize);
  void writeEvent(std::string_view at, const InputEvent& e, bool laterPointerThisFrame);
  bool flush(std::string& error);

  std::FILE* file_;
  std::string path_;
  Vec2 firstScreen_, lastScreen_;  // a replay lays out in the first
  Vec2 pointer_{0, 0};       // where the replay's pointer is, as the script player keeps it
  fmt::memory_buffer text_;  // kept between frames, so a steady frame allocates nothing
  bool failed_ = false;
};

}  // namespace fb
