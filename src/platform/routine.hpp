#pragma once
// Routines: operations that wait and resume on the main loop, written as C++20 coroutines.
//
//   Routine Blink() {
//     co_await WaitRealtime(0.5);   // real time: runs on at time scale 0
//     co_await WaitSeconds(1);      // scaled time: stands still at time scale 0
//     co_await NextFrame();         // the next frame, never the current one
//   }
//   startRoutine(Blink());
//
// A routine runs at once up to its first wait. Waits are resumed in the frame's routine phase;
// a wait of zero resumes on a later frame. Routines end with their component's object becoming
// inactive or destroyed, or when stopped by handle.
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "platform/coroutine.hpp"
#include "platform/handle.hpp"

namespace fb {

class Component;

enum class WaitClock : std::uint8_t { Scaled, Real, Frame };

struct WaitRequest {
  WaitClock clock = WaitClock::Frame;
  double seconds = 0;
};

class Routine {
 public:
  struct promise_type {
    WaitRequest wait;
    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = other.handle_;
      other.handle_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

struct WaitAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = request; }
  void await_resume() const noexcept {}
};

inline WaitAwaiter WaitSeconds(double s) { return {{WaitClock::Scaled, s}}; }
inline WaitAwaiter WaitRealtime(double s) { return {{WaitClock::Real, s}}; }
inline WaitAwaiter NextFrame() { return {{WaitClock::Frame, 0}}; }

struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

class Time;

/// Owns every running routine and resumes them in the frame's routine phase.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();

  RoutineHandle start(Component& owner, Routine routine);
  void stop(RoutineHandle handle);
  void stopAll(const Component& owner);
  bool isRunning(RoutineHandle handle) const;
  /// Resumes every routine whose wait is over; routines started during the phase wait for the
  /// next one.
  void resumeDue();
  std::size_t count() const { return entries_.size(); }
  void clear();

 private:
  struct Entry {
    std::uint64_t id;
    Routine::Handle handle;
    Ref<Component> owner;
    const Component* ownerAddress;
    double until;
    std::int64_t notBeforeFrame;
    WaitClock clock;
    bool cancelled = false;
    bool running = false;
  };
  void schedule(Entry& entry);
  bool due(const Entry& entry) const;
  void resume(Entry& entry);
  void stopEntry(Entry& entry);
  void compact();

  const Time& time_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::uint64_t nextId_ = 1;
  int depth_ = 0;  // resume nesting; compaction waits for the outermost
};

}  // namespace fb
