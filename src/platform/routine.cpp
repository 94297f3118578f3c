/*
 * Runs coroutines cooperatively on the main loop: start resumes a routine up to its first wait,
 * schedule turns that wait into an earliest frame and a time, and resumeDue resumes those that
 * have reached both. A running routine may itself start or stop routines, so finished entries are
 * compacted only when no resume is on the stack. Stopping marks an entry cancelled and destroys
 * its coroutine at once unless it is executing, in which case resume destroys it after it
 * suspends.
 */
#include "platform/routine.hpp"

#include <algorithm>

#include "platform/object.hpp"
#include "platform/time.hpp"

namespace fb {

RoutineScheduler::~RoutineScheduler() { clear(); }

void RoutineScheduler::clear() {
  for (auto& e : entries_)
    if (e->handle && !e->running) e->handle.destroy();
  entries_.clear();
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
  auto entry = std::make_unique<Entry>();
  entry->id = nextId_++;
  entry->handle = routine.release();
  entry->owner = &owner;
  entry->ownerAddress = &owner;
  Entry& e = *entry;
  // The entry is on the heap, so e stays valid when nested starts make the vector grow.
  entries_.push_back(std::move(entry));
  resume(e);  // runs at once up to its first wait
  RoutineHandle handle{e.id};
  if (depth_ == 0) compact();
  // A routine that ended without waiting yields the empty handle; ids begin at 1, so 0 never names
  // an entry.
  return isRunning(handle) ? handle : RoutineHandle{};
}

void RoutineScheduler::resume(Entry& e) {
  e.running = true;
  ++depth_;
  e.handle.resume();
  --depth_;
  e.running = false;
  if (e.handle.done() || e.cancelled) {
    e.handle.destroy();
    e.handle = {};
    e.cancelled = true;
    return;
  }
  schedule(e);
}

void RoutineScheduler::schedule(Entry& e) {
  const WaitRequest& wait = e.handle.promise().wait;
  e.clock = wait.clock;
  e.notBeforeFrame = time_.frameCount() + 1;
  e.until = wait.clock == WaitClock::Scaled ? time_.time() + wait.seconds
          : wait.clock == WaitClock::Real   ? time_.realtime() + wait.seconds
                                            : 0;
}

bool RoutineScheduler::due(const Entry& e) const {
  if (time_.frameCount() < e.notBeforeFrame) return false;
  switch (e.clock) {
    // The tolerance lets a wait end on time when summed frame times fall a hair short of it.
    case WaitClock::Scaled: return time_.time() + kClockTolerance >= e.until;
    case WaitClock::Real: return time_.realtime() + kClockTolerance >= e.until;
    case WaitClock::Frame: return true;
  }
  return true;
}

void RoutineScheduler::resumeDue() {
  const std::size_t count = entries_.size();  // routines started during the phase wait a frame
  // Indexed because a resumed routine can append entries, which would invalidate iterators.
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = *entries_[i];
    if (e.cancelled || !e.handle) continue;
    if (!e.owner) {  // the owner is gone: the routine ends
      stopEntry(e);
      continue;
    }
    if (due(e)) resume(e);
  }
  compact();
}

void RoutineScheduler::stopEntry(Entry& e) {
  if (e.cancelled) return;
  e.cancelled = true;
  if (!e.running && e.handle) {
    e.handle.destroy();
    e.handle = {};
  }
}

void RoutineScheduler::stop(RoutineHandle handle) {
  for (auto& e : entries_)
    if (e->id == handle.id) stopEntry(*e);
}

void RoutineScheduler::stopAll(const Component& owner) {
  // Compares the stored address, which still matches when the owner reference has gone null.
  for (auto& e : entries_)
    if (e->ownerAddress == &owner) stopEntry(*e);
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
  for (auto& e : entries_)
    if (e->id == handle.id) return !e->cancelled && e->handle;
  return false;
}

void RoutineScheduler::compact() {
  if (depth_ > 0) return;
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->cancelled && !e->running; });
}

}  // namespace fb
