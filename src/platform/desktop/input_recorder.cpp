#include "platform/desktop/input_recorder.hpp"

#include <cerrno>
#include <cstring>
#include <iterator>

namespace fb {

namespace {
using Kind = InputEvent::Kind;

bool isPointer(Kind kind) { return kind == Kind::PointerDown || kind == Kind::PointerMove || kind == Kind::PointerUp; }

// Positions are floats: written as the doubles they are, they read back as the same floats.
double exact(float value) { return static_cast<double>(value); }
}  // namespace

std::unique_ptr<InputRecorder> InputRecorder::create(const std::string& path, const std::vector<std::string>& header,
                                                     Vec2 screenSize, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "--record " + path + ": cannot be written (" + std::strerror(errno) + ")";
    return nullptr;
  }
  std::unique_ptr<InputRecorder> recorder(new InputRecorder(file, path, screenSize));
  for (const std::string& line : header) fmt::format_to(std::back_inserter(recorder->text_), "# {}\n", line);
  if (!recorder->flush(error)) return nullptr;
  return recorder;
}

InputRecorder::InputRecorder(std::FILE* file, std::string path, Vec2 screenSize)
    : file_(file), path_(std::move(path)), firstScreen_(screenSize), lastScreen_(screenSize) {}

InputRecorder::~InputRecorder() { std::fclose(file_); }

bool InputRecorder::recordFrame(double seconds, double clock, Vec2 screenSize, const std::vector<InputEvent>& events,
                                std::string& error) {
  if (failed_) return false;
  text_.clear();
  char buffer[40];  // "at " and a double's shortest form
  const auto written = fmt::format_to_n(buffer, sizeof buffer, "at {}", clock);
  const std::string_view at(buffer, written.size);
  fmt::format_to(std::back_inserter(text_), "{} frame {}\n", at, seconds);
  if (screenSize != lastScreen_)
    fmt::format_to(std::back_inserter(text_), "# at {} the screen became {}x{}; a replay keeps {}x{}\n", clock,
                   screenSize.x, screenSize.y, firstScreen_.x, firstScreen_.y);
  lastScreen_ = screenSize;
  std::size_t lastPointer = 0;
  for (std::size_t i = 0; i < events.size(); ++i)
    if (isPointer(events[i].kind)) lastPointer = i;
  for (std::size_t i = 0; i < events.size(); ++i) writeEvent(at, events[i], i < lastPointer);
  return flush(error);
}

// The engine reads the pointer as state once a frame, so a move that another pointer event of the
// same frame follows changes nothing and is left out: a mouse sends many a frame.
void InputRecorder::writeEvent(std::string_view at, const InputEvent& e, bool laterPointerThisFrame) {
  auto out = std::back_inserter(text_);
  auto moveTo = [&](Vec2 p) {
    fmt::format_to(out, "{} move {} {}\n", at, exact(p.x), exact(p.y));
    pointer_ = p;
  };
  switch (e.kind) {
    case Kind::PointerDown:
      fmt::format_to(out, "{} press {} {}\n", at, exact(e.position.x), exact(e.position.y));
      pointer_ = e.position;
      break;
    case Kind::PointerMove:
      if (!laterPointerThisFrame) moveTo(e.position);
      break;
    case Kind::PointerUp:
      // The script's release lets go where the pointer is.
      if (e.position != pointer_) moveTo(e.position);
      fmt::format_to(out, "{} release\n", at);
      break;
    case Kind::KeyDown:
    case Kind::KeyUp:
      fmt::format_to(out, "{} key {} {}\n", at, e.name, e.kind == Kind::KeyDown ? "down" : "up");
      break;
    case Kind::Scroll:
      fmt::format_to(out, "{} scroll {}\n", at, exact(e.value));
      break;
    // Touches arrive with the primary pointer that the first finger also drives; a second finger,
    // focus and quit have no script verb (docs/decisions.md).
    case Kind::TouchBegin:
    case Kind::TouchMove:
    case Kind::TouchEnd:
    case Kind::Axis:
    case Kind::Focus:
    case Kind::Quit:
      break;
  }
}

bool InputRecorder::flush(std::string& error) {
  if (std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size() || std::fflush(file_) != 0) {
    failed_ = true;
    error = "--record " + path_ + ": cannot be written (" + std::strerror(errno) + "); the recording stops here";
    return false;
  }
  text_.clear();
  return true;
}

}  // namespace fb
