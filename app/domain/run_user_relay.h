// The user of work that runs on a thread of its own ahead of its turn (a
// document made while the set writes the ones before it): the work's calls
// are kept, in the order made, and reach the real user on the user's thread
// when the work's turn comes (Relay), so that the user sees what the work
// would have shown had it run then. A question cannot wait for its turn:
// Ask raises std::logic_error, and work that asks stays on the user's thread.
//
// Stop, from the user's side, makes the work's next step raise
// RunUserRelay::Stopped, so that work whose turn will not come (its set
// stopped before it) ends soon.
//
// Cost: steps in a row are kept as one count; the user's thread wakes every
// 256 steps and at every other call, not at each step.
#pragma once

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>

#include "run_user.h"

namespace kelmo {

class RunUserRelay : public RunUser {
 public:
  // Raised in the work by its next step after Stop.
  class Stopped : public std::runtime_error {
   public:
    Stopped() : std::runtime_error("the work was stopped before its turn") {}
  };

  // The work's side (its own thread).
  void Message(const QString& caption, const QString& text, RunMessageIcon icon) override;
  bool Ask(const QString& caption, const QString& text, RunMessageIcon icon) override;
  void Beep() override;
  void ShowProgress() override;
  void BeginPhase(const QString& caption, int recordCount) override;
  void StepRecord() override;
  void EndProgress() override;
  void MinimiseWindow() override;
  void RestoreWindow() override;
  void ShowProtocol(bool endOfRun) override;
  // The work's end, with its error (none: it ran through). Nothing the work
  // calls after it reaches the user.
  void End(std::exception_ptr error);

  // The user's side. Passes the work's calls on to `user` as they come,
  // until the work has ended, then raises the work's error if it had one.
  // Whatever `user` raises stops the relay.
  void Relay(RunUser& user);
  // The work's next step raises Stopped.
  void Stop();

 private:
  enum class Kind {
    Message,
    Beep,
    ShowProgress,
    BeginPhase,
    Steps,
    EndProgress,
    Minimise,
    Restore,
    ShowProtocol
  };
  struct Call {
    Kind kind;
    QString caption{}, text{};
    RunMessageIcon icon = RunMessageIcon::None;
    std::int64_t number = 0;  // the record count, the steps, the end-of-run flag
  };
  void Keep(Call call);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Call> calls_;
  std::int64_t unannouncedSteps_ = 0;  // steps kept since the user's thread was last woken
  bool ended_ = false, stopped_ = false;
  std::exception_ptr error_;
};

}  // namespace kelmo
