// The calls of work ahead of its turn, kept and passed on at its turn (see
// run_user_relay.h).
#include "run_user_relay.h"

#include <utility>

namespace kelmo {

namespace {

// Steps kept before the user's thread is woken to pass them on.
constexpr std::int64_t kStepsAWake = 256;

}  // namespace

// After End every call is dropped. The counter of unannounced steps is reset because the wake
// below also covers the steps already kept. The notify happens outside the lock.
void RunUserRelay::Keep(Call call) {
  {
    const std::lock_guard lock(mutex_);
    if (ended_) return;
    calls_.push_back(std::move(call));
    unannouncedSteps_ = 0;
  }
  changed_.notify_all();
}

void RunUserRelay::Message(const QString& caption, const QString& text, RunMessageIcon icon) {
  Keep({Kind::Message, caption, text, icon});
}

// It always throws, so work that asks must run on the user's thread.
bool RunUserRelay::Ask(const QString&, const QString&, RunMessageIcon) {
  throw std::logic_error("a question cannot wait for the turn of the work that asks it");
}

void RunUserRelay::Beep() {
  Keep({Kind::Beep});
}

void RunUserRelay::ShowProgress() {
  Keep({Kind::ShowProgress});
}

void RunUserRelay::BeginPhase(const QString& caption, int recordCount) {
  Keep({Kind::BeginPhase, caption, {}, RunMessageIcon::None, recordCount});
}

// Stopped is checked before ended, so a step after Stop throws even when the work has ended. Steps
// in a row add to the last Steps call: three steps and then a message are kept as Steps(3),
// Message. The user's thread is woken only on the 256th step since its last wake.
void RunUserRelay::StepRecord() {
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    if (stopped_) throw Stopped();
    if (ended_) return;
    if (!calls_.empty() && calls_.back().kind == Kind::Steps)
      ++calls_.back().number;
    else
      calls_.push_back({Kind::Steps, {}, {}, RunMessageIcon::None, 1});
    wake = ++unannouncedSteps_ >= kStepsAWake;
    if (wake) unannouncedSteps_ = 0;
  }
  if (wake) changed_.notify_all();
}

void RunUserRelay::EndProgress() {
  Keep({Kind::EndProgress});
}

void RunUserRelay::MinimiseWindow() {
  Keep({Kind::Minimise});
}

void RunUserRelay::RestoreWindow() {
  Keep({Kind::Restore});
}

void RunUserRelay::ShowProtocol(bool endOfRun) {
  Keep({Kind::ShowProtocol, {}, {}, RunMessageIcon::None, endOfRun ? 1 : 0});
}

// Only the first End counts; the error of a later End is dropped.
void RunUserRelay::End(std::exception_ptr error) {
  {
    const std::lock_guard lock(mutex_);
    if (ended_) return;
    ended_ = true;
    error_ = std::move(error);
  }
  changed_.notify_all();
}

// Stop wakes nobody and only affects StepRecord; every other call is still kept.
void RunUserRelay::Stop() {
  const std::lock_guard lock(mutex_);
  stopped_ = true;
}

// The whole queue is swapped out and passed on with the lock released, so the work keeps adding
// calls meanwhile. The loop ends only when the work has ended and the queue is empty, so every
// call kept before End reaches `user`.
void RunUserRelay::Relay(RunUser& user) {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !calls_.empty() || ended_; });
    if (calls_.empty()) break;
    std::deque<Call> taken;
    taken.swap(calls_);
    unannouncedSteps_ = 0;
    lock.unlock();
    for (const Call& call : taken) {
      switch (call.kind) {
        case Kind::Message:
          user.Message(call.caption, call.text, call.icon);
          break;
        case Kind::Beep:
          user.Beep();
          break;
        case Kind::ShowProgress:
          user.ShowProgress();
          break;
        case Kind::BeginPhase:
          user.BeginPhase(call.caption, static_cast<int>(call.number));
          break;
        case Kind::Steps:
          // A kept count is replayed as that many single steps.
          for (std::int64_t step = 0; step < call.number; ++step) user.StepRecord();
          break;
        case Kind::EndProgress:
          user.EndProgress();
          break;
        case Kind::Minimise:
          user.MinimiseWindow();
          break;
        case Kind::Restore:
          user.RestoreWindow();
          break;
        case Kind::ShowProtocol:
          user.ShowProtocol(call.number != 0);
          break;
      }
    }
    lock.lock();
  }
  // The work's error is raised only after all its calls have been passed on.
  if (error_) std::rethrow_exception(error_);
}

}  // namespace kelmo
