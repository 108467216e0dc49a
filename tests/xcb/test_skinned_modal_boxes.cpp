// Under a skin, on a real X display, the boxes the program opens modally
// (a question, the folder chooser) wait for their answer: each is skinned,
// stays on the screen until a synthesized click answers it, and gives the
// answer clicked. A question asked while another skinned box is open is
// skinned too. Without a window manager and with one.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "interact/interaction.h"
#include "skin/skin_messages.h"
#include "skinned_program.h"
#include "skinwnd/dialog_wnd.h"
#include "window_manager.h"

using namespace kelmo;
namespace ws = kelmo::winshim;

namespace {

// How long a box is watched before it is answered: one that answers
// itself is gone long before.
constexpr int kWatchMs = 700;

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

// Opens a box with `open`, which returns when the box is answered; from
// the box's own loop, once the box is on the screen, skinned and has
// stayed there, `answer` clicks its answer (it may open a further box
// first). Returns what `open` returned.
template <typename Box, typename Result>
Result Ask(const std::function<Result()>& open, const std::function<void(Box*)>& answer,
           const QString& name) {
  auto asking = std::make_shared<bool>(true);
  bool answered = false;
  QTimer::singleShot(0, [asking, &answered, answer, name] {
    Box* box = nullptr;
    if (!test::WaitUntil([&] { return !*asking || (box = OpenBox<Box>()) != nullptr; }) ||
        !*asking) {
      ADD_FAILURE() << name.toStdString() << ": the box was never open to be answered";
      // Whatever is open is closed, so that the asking ends.
      if (QWidget* open = QApplication::activeModalWidget()) open->close();
      return;
    }
    EXPECT_TRUE(test::WaitUntil([&] { return Skinned(box); }))
        << name.toStdString() << " is not skinned";
    const QDeadlineTimer watch(kWatchMs);
    EXPECT_TRUE(test::WaitUntil([&] { return watch.hasExpired() || !*asking; }) && *asking &&
                box->isVisible())
        << name.toStdString() << " closed before it was answered";
    if (!*asking) return;
    test::ExpectScreenShows(box, name);
    // For review by eye.
    test::Xvfb().Screen().save(name + QStringLiteral(".png"));
    answer(box);
    answered = true;
  });
  const Result result = open();
  *asking = false;
  EXPECT_TRUE(answered) << name.toStdString() << " answered itself";
  return result;
}

void Click(QAbstractButton* button) {
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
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
      [](QMessageBox* box) { Click(box->button(QMessageBox::Yes)); },
      under + QStringLiteral("_question"));
  EXPECT_EQ(yes, MessageAnswer::Yes);

  // The folder chooser, answered with the folder it shows.
  QTemporaryDir folder;
  const QString chosen = Ask<QFileDialog, QString>(
      [&] { return Interact().ChooseFolder(&w, QStringLiteral("Найти папку"), folder.path()); },
      [](QFileDialog* box) {
        auto* buttons = box->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        Click(buttons->button(QDialogButtonBox::Open));
      },
      under + QStringLiteral("_folder"));
  EXPECT_EQ(chosen, folder.path());

  // A question asked from a box that is open: both are skinned; the inner
  // one answered "No", the outer one "Yes".
  MessageAnswer inner = MessageAnswer::Cancel;
  const MessageAnswer outer = Ask<QMessageBox, MessageAnswer>(
      [&] { return Question(&w, QStringLiteral("Принять реестр?")); },
      [&](QMessageBox* first) {
        inner = Ask<QMessageBox, MessageAnswer>(
            [&] { return Question(first, QStringLiteral("Заменить акт?")); },
            [](QMessageBox* box) { Click(box->button(QMessageBox::No)); },
            under + QStringLiteral("_second_question"));
        EXPECT_TRUE(Skinned(first));
        Click(first->button(QMessageBox::Yes));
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
