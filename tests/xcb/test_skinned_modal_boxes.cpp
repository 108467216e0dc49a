// Under a skin, on a real X display, the boxes the program opens modally
// (a question, the folder chooser) wait for their answer: each comes up
// skinned, is still on the screen with its asking unreturned seconds
// later, and the asking returns the answer a synthesized click then gives.
// A question asked while another skinned box is open is skinned too.
// Without a window manager and with one.
//
// A box whose loop ends on its own (Qt ends a dialog's loop when the dialog
// is hidden) returns from its asking only once its loop runs again. A
// watcher that waits by running the events itself, from inside the box's
// loop, holds that return back until it is done, clicks the box meanwhile,
// and the box returns the clicked answer as though it had waited for it.
// So each box is asked from a queued call that records when it returned,
// and the watcher is a chain of timers, each step giving the box's loop
// back at once: when the watch is over, a box that answered itself has
// returned from its asking; the click comes from a timer of its own, after
// the waits on the screen (and a further box) have given the loop back.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "interact/interaction.h"
#include "skin/skin_messages.h"
#include "skinned_program.h"
#include "skinwnd/dialog_wnd.h"
#include "window_manager.h"

using namespace kelmo;
namespace ws = kelmo::winshim;

namespace kelmo {
// An answer in a failure's message by its name.
void PrintTo(MessageAnswer answer, std::ostream* os) {
  static constexpr const char* kNames[] = {"Ok", "Cancel", "Yes", "No"};
  *os << kNames[static_cast<int>(answer)];
}
}  // namespace kelmo

namespace {

// How long a box is watched, once it is on the screen and skinned, before
// it is answered: one that answers itself does so when it is skinned (its
// loop ends with the hiding that changes its frame), within a fraction of
// a second, long before.
constexpr int kWatchMs = 2000;
// How often the watcher looks for the box to come up, and how long it
// gives it to come up skinned on a loaded machine.
constexpr int kLookMs = 20;
constexpr int kComeUpMs = 30000;
// The pause before the click: the box's loop runs again in between, so a
// loop ended during the screen's waits (or a further box) has returned.
constexpr int kBeforeClickMs = 100;

bool Skinned(QWidget* box) {
  const ws::HWND h = ws::HandleOf(box);
  return skinwnd::DialogWndOf(h) != nullptr && skin::SendSkinCommand(h, skin::scIsSkinned, 0) != 0;
}

// The modal box of the class on the screen, or nullptr.
template <typename Box>
Box* OpenBox() {
  auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
  return box && box->isVisible() ? box : nullptr;
}

void Click(QAbstractButton* button) {
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// One asking as the test sees it: when the box came up skinned, when it
// was clicked, and when the call that opened it returned (ms since it was
// asked; -1 while not yet).
struct Asking {
  QElapsedTimer since;
  qint64 skinnedMs = -1;
  qint64 clickedMs = -1;
  qint64 returnedMs = -1;
  // The watcher failed it and closed whatever was open.
  bool givenUp = false;
  bool Returned() const { return returnedMs >= 0; }
};

// Answers one box from timers of the loop that runs while it is open, the
// box's own; no step runs the events itself before the watch is over.
template <typename Box>
class Answerer {
 public:
  using Answer = std::function<QAbstractButton*(Box*)>;

  Answerer(Asking& asking, QWidget* before, Answer answer, QString name)
      : asking_(asking), before_(before), answer_(std::move(answer)), name_(std::move(name)) {
    QObject::connect(&look_, &QTimer::timeout, [this] { Look(); });
    look_.start(kLookMs);
  }

 private:
  std::string What() const { return name_.toStdString(); }

  // Whatever is open is closed, so that the asking ends.
  void GiveUp() {
    asking_.givenUp = true;
    if (QWidget* open = QApplication::activeModalWidget()) open->close();
  }

  void Look() {
    if (asking_.Returned()) {
      look_.stop();
      return;
    }
    Box* box = OpenBox<Box>();
    if (box && box != before_ && Skinned(box)) {
      look_.stop();
      box_ = box;
      asking_.skinnedMs = asking_.since.elapsed();
      QTimer::singleShot(kWatchMs, &look_, [this] { Watched(); });
    } else if (comeUp_.hasExpired()) {
      look_.stop();
      ADD_FAILURE() << What() << " never came up skinned to be answered ("
                    << (box && box != before_ ? "it is open, not skinned" : "no box open") << ")";
      GiveUp();
    }
  }

  // The watch is over; a box that answered itself has returned by now.
  void Watched() {
    if (asking_.Returned()) return;
    if (!box_ || !box_->isVisible()) {
      ADD_FAILURE() << What() << " closed before it was answered, its asking not returned";
      return GiveUp();
    }
    test::ExpectScreenShows(box_, name_);
    // For review by eye.
    test::Xvfb().Screen().save(name_ + QStringLiteral(".png"));
    button_ = answer_(box_);
    QTimer::singleShot(kBeforeClickMs, &look_, [this] { ClickAnswer(); });
  }

  void ClickAnswer() {
    if (asking_.Returned()) return;
    if (!box_ || !box_->isVisible()) {
      ADD_FAILURE() << What() << " closed before it was answered, its asking not returned";
      return GiveUp();
    }
    if (!button_) {
      ADD_FAILURE() << What() << " has no button to answer with";
      return GiveUp();
    }
    asking_.clickedMs = asking_.since.elapsed();
    Click(button_);
  }

  Asking& asking_;
  QWidget* const before_;
  const Answer answer_;
  const QString name_;
  QTimer look_;
  const QDeadlineTimer comeUp_{kComeUpMs};
  QPointer<Box> box_;
  QPointer<QAbstractButton> button_;
};

// Opens a box with `open`, which returns when the box is answered, from a
// queued call, and waits in this loop, outside the box's, until it has
// returned. Once the box is on the screen, skinned, and has stayed there
// unreturned through the watch, `answer` gives the button that answers it
// (it may ask a further box first), which is then clicked. Returns what
// `open` returned.
template <typename Box, typename Result>
Result Ask(const std::function<Result()>& open, const typename Answerer<Box>::Answer& answer,
           const QString& name) {
  Asking asking;
  std::optional<Result> result;
  // A box of another asking still open is not this asking's box.
  QWidget* const before = QApplication::activeModalWidget();
  asking.since.start();
  {
    // Its timers end with it, should the asking end unanswered.
    Answerer<Box> answerer(asking, before, answer, name);
    QObject asker;
    QTimer::singleShot(0, &asker, [&] {
      result = open();
      asking.returnedMs = asking.since.elapsed();
    });
    // `open` runs as one of this loop's events, the box's loop (and the
    // watcher's timers) inside it; this loop looks again once it returned.
    EXPECT_TRUE(test::WaitUntil([&] { return asking.Returned(); }, kComeUpMs))
        << name.toStdString() << " was never asked";
  }
  if (asking.Returned()) {
    EXPECT_TRUE(asking.clickedMs >= 0 || asking.givenUp)
        << name.toStdString() << " answered itself: its asking returned " << asking.returnedMs
        << " ms after it was asked, unclicked"
        << (asking.skinnedMs >= 0 ? ", " + std::to_string(asking.returnedMs - asking.skinnedMs) +
                                        " ms after it was seen skinned"
                                  : std::string(", before it was seen skinned"));
  }
  return result.value_or(Result{});
}

MessageAnswer Question(QWidget* parent, const QString& text) {
  return Interact().Message(parent, QStringLiteral("Вопрос"), text, MessageIcon::Question,
                            MessageButtons::YesNo);
}

void AnswerEveryBox(const QString& under) {
  test::SkinnedProgram program;
  program.ShowMain();
  TfmKelmo& w = program.Main();

  // A question, answered "Yes".
  const MessageAnswer yes = Ask<QMessageBox, MessageAnswer>(
      [&] { return Question(&w, QStringLiteral("Продолжить прием?")); },
      [](QMessageBox* box) { return box->button(QMessageBox::Yes); },
      under + QStringLiteral("_question"));
  EXPECT_EQ(yes, MessageAnswer::Yes);

  // The folder chooser, answered with the folder it shows.
  QTemporaryDir folder;
  const QString chosen = Ask<QFileDialog, QString>(
      [&] { return Interact().ChooseFolder(&w, QStringLiteral("Найти папку"), folder.path()); },
      [](QFileDialog* box) -> QAbstractButton* {
        auto* buttons = box->findChild<QDialogButtonBox*>();
        EXPECT_NE(buttons, nullptr);
        return buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
      },
      under + QStringLiteral("_folder"));
  EXPECT_EQ(chosen.toStdString(), folder.path().toStdString());

  // A question asked from a box that is open: both are skinned; the inner
  // one answered "No", the outer one "Yes".
  MessageAnswer inner = MessageAnswer::Cancel;
  const MessageAnswer outer = Ask<QMessageBox, MessageAnswer>(
      [&] { return Question(&w, QStringLiteral("Принять реестр?")); },
      [&](QMessageBox* first) {
        inner = Ask<QMessageBox, MessageAnswer>(
            [&] { return Question(first, QStringLiteral("Заменить акт?")); },
            [](QMessageBox* box) { return box->button(QMessageBox::No); },
            under + QStringLiteral("_second_question"));
        EXPECT_TRUE(Skinned(first));
        return first->button(QMessageBox::Yes);
      },
      under + QStringLiteral("_first_question"));
  EXPECT_EQ(outer, MessageAnswer::Yes);
  EXPECT_EQ(inner, MessageAnswer::No);
}

}  // namespace

TEST(SkinnedModalBoxes, WaitForTheirAnswerWithoutAWindowManager) {
  AnswerEveryBox(QStringLiteral("bare"));
}

TEST(SkinnedModalBoxes, WaitForTheirAnswerUnderAWindowManager) {
  test::WindowManager manager;
  ASSERT_TRUE(manager.Running()) << manager.Error();
  AnswerEveryBox(QStringLiteral("managed"));
  EXPECT_TRUE(manager.Running()) << "the window manager ended on the way";
}
