// Work on a thread of its own, ahead of its turn: its calls reach the user at
// the turn, in order and each step counted, its error after them; a stop
// ends the work at its next step.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "domain/run_user_relay.h"
#include "recording_run_user.h"

using namespace kelmo;

namespace {

// Records every call in order, with its count, so that the order of phases
// and steps shows.
class OrderUser : public test::RecordingRunUser {
 public:
  void Message(const QString& caption, const QString& text, RunMessageIcon icon) override {
    calls << QStringLiteral("message %1: %2").arg(caption, text);
    RecordingRunUser::Message(caption, text, icon);
  }
  void BeginPhase(const QString& caption, int count) override {
    calls << QStringLiteral("phase %1 %2").arg(caption).arg(count);
  }
  void StepRecord() override {
    if (++steps == failAtStep) throw std::runtime_error("cancelled");
    if (!calls.isEmpty() && calls.back().startsWith(QStringLiteral("steps ")))
      calls.back() = QStringLiteral("steps %1").arg(calls.back().mid(6).toInt() + 1);
    else
      calls << QStringLiteral("steps 1");
  }
  void ShowProtocol(bool endOfRun) override {
    calls << QStringLiteral("protocol %1").arg(endOfRun);
  }

  QStringList calls;
  int failAtStep = -1;
};

}  // namespace

TEST(RunUserRelay, TheWorksCallsReachTheUserInOrderThenItsError) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    RunUserRelay relay;
    std::thread work([&] {
      relay.BeginPhase(QStringLiteral("Первая"), 1000);
      for (int i = 0; i < 1000; ++i) relay.StepRecord();
      relay.Message(QStringLiteral("Заголовок"), QStringLiteral("Текст"), RunMessageIcon::Warning);
      relay.BeginPhase(QStringLiteral("Вторая"), 3);
      for (int i = 0; i < 3; ++i) relay.StepRecord();
      relay.ShowProtocol(true);
      relay.End(fails ? std::make_exception_ptr(std::runtime_error("no template")) : nullptr);
      // After its end nothing the work calls reaches the user.
      relay.BeginPhase(QStringLiteral("Поздняя"), 1);
      relay.StepRecord();
    });
    OrderUser user;
    if (fails)
      EXPECT_THROW(relay.Relay(user), std::runtime_error);
    else
      relay.Relay(user);
    work.join();
    // The steps in a row are counted together however the relay woke.
    QStringList merged;
    for (const QString& call : user.calls)
      if (call.startsWith(QStringLiteral("steps ")) && !merged.isEmpty() &&
          merged.back().startsWith(QStringLiteral("steps ")))
        merged.back() =
            QStringLiteral("steps %1").arg(merged.back().mid(6).toInt() + call.mid(6).toInt());
      else
        merged << call;
    EXPECT_EQ(
        merged,
        QStringList({QStringLiteral("phase Первая 1000"), QStringLiteral("steps 1000"),
                     QStringLiteral("message Заголовок: Текст"), QStringLiteral("phase Вторая 3"),
                     QStringLiteral("steps 3"), QStringLiteral("protocol 1")}));
    EXPECT_EQ(user.steps, 1003);
  }
}

TEST(RunUserRelay, AStopEndsTheWorkAtItsNextStepAndAQuestionCannotWait) {
  RunUserRelay relay;
  EXPECT_THROW(relay.Ask(QStringLiteral("Вопрос"), QStringLiteral("Да?"), RunMessageIcon::Question),
               std::logic_error);
  relay.StepRecord();
  relay.Stop();
  EXPECT_THROW(relay.StepRecord(), RunUserRelay::Stopped);
}

TEST(RunUserRelay, WhatTheUserRaisesStopsTheRelay) {
  RunUserRelay relay;
  std::thread work([&] {
    relay.BeginPhase(QStringLiteral("Фаза"), 100);
    try {
      for (;;) relay.StepRecord();
    } catch (const RunUserRelay::Stopped&) {
      relay.End(std::current_exception());
    }
  });
  OrderUser user;
  user.failAtStep = 10;
  EXPECT_THROW(relay.Relay(user), std::runtime_error);
  // The user's side stops the work, as the owner of work whose turn failed
  // does.
  relay.Stop();
  work.join();
  EXPECT_EQ(user.steps, 10);
}
