// The general routines, the skinned message box, the start-up's version
// switch and the form-show animation.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <set>

#include "qt_test_application.h"
#include "skin/control_utils.h"
#include "skin/paint_primitives.h"
#include "skin/skin_message_box.h"
#include "skin/skin_startup.h"
#include "skin/skin_state.h"
#include "skin/skin_utils.h"
#include "skin/system_helpers.h"
#include "winshim/timers.h"

using namespace kelmo::skin;
namespace ws = kelmo::winshim;

// A run of delimiters splits only once, so "a,, b" has two words. A word past the count gives a
// null string, and the position of "b" is 1-based (index 4 gives 5).
TEST(SkinUtils, WordsIniAndPaths) {
  const QString delims = QStringLiteral(" ,");
  const QString text = QStringLiteral("a,, b");
  EXPECT_EQ(WordCountOf(text, delims), 2);
  EXPECT_EQ(NthWord(1, text, delims), QStringLiteral("a"));
  EXPECT_EQ(NthWord(2, text, delims), QStringLiteral("b"));
  EXPECT_EQ(NthWord(3, text, delims), QString());
  EXPECT_EQ(NthWordPos(2, text, delims), 5);

  // KEY=1 comes before any section and belongs to none, the ";" line is skipped, and "[" alone
  // opens no section, so Z stays in A and only one section results.
  const IniSections s = ParseIniSections({"KEY=1", "[A]", "; note", "X=0x1F", "Y=0X", "[", "Z=3"});
  ASSERT_EQ(s.size(), 1u);
  // "0x1F" is read as hex, giving 31; "0X" has no digits, so the default 7 is returned.
  EXPECT_EQ(IniSectionInt(s, "A", 7, "X"), 31);
  EXPECT_EQ(IniSectionInt(s, "A", 7, "Y"), 7);
  EXPECT_EQ(IniSectionInt(s, "A", 7, "Z"), 3);  // "[" alone starts no section
  EXPECT_EQ(IniSectionValue(s, "A", "KEY", "none"), QStringLiteral("none"));

  // A lone letter becomes a drive root, and a trailing "/" is replaced by a backslash rather than
  // doubled. Empty input stays empty.
  EXPECT_EQ(AddPathDelimiter("C"), QStringLiteral("C:\\"));
  EXPECT_EQ(AddPathDelimiter("d/skins/"), QStringLiteral("d/skins\\"));
  EXPECT_EQ(AddPathDelimiter(""), QString());
  // With bounds 10 and 3, the value 5 is below the first and gives 10, while 20 is above the
  // second and gives 3.
  EXPECT_EQ(ClampInt(5, 10, 3), 10);
  EXPECT_EQ(ClampInt(20, 10, 3), 3);
  // Rectangles that only share an edge (right 10, left 10) do not overlap, so the right and bottom
  // edges are exclusive.
  EXPECT_FALSE(RectOverlaps({0, 0, 10, 10}, {10, 0, 20, 10}));
  EXPECT_TRUE(RectOverlaps({0, 0, 10, 10}, {9, 9, 20, 20}));
}

TEST(SkinUtils, NumbersRectanglesAndTexts) {
  ws::Rect r;
  MakeRect(1, 2, 3, 4, r);
  EXPECT_EQ(r, (ws::Rect{1, 2, 3, 4}));
  struct IntCase {
    int got, want;
  };
  // RectWidth and RectHeight subtract the two edges and may go negative, e.g. 2 - 5 = -3. A true
  // second argument clamps the result at 0.
  const IntCase ints[] = {{ChooseInt(true, 1, 2), 1},
                          {ChooseInt(false, 1, 2), 2},
                          {MaxOf(-3, 2), 2},
                          {MinOf(-3, 2), -3},
                          {ClampByte(300), 255},
                          {ClampByte(-4), 0},
                          {RectWidth({5, 0, 2, 1}), -3},
                          {RectWidth({5, 0, 2, 1}, true), 0},
                          {RectHeight({0, 2, 1, 9}), 7},
                          {RectHeight({0, 9, 1, 2}, true), 0},
                          {NthWordStart(2, "a,, b", " ,"), 5},
                          {CountWords(" x  y z ", " "), 3}};
  for (std::size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(ints[i].got, ints[i].want) << i;
  EXPECT_TRUE(ValueInRange(3, 3, 5));
  EXPECT_FALSE(ValueInRange(6, 3, 5));
  EXPECT_EQ(ChooseStr(false, "a", "b"), QStringLiteral("b"));
  // The common part takes the larger left and top and the smaller right and bottom: left
  // max(0,20)=20, top max(0,5)=5, right min(10,30)=10, bottom min(10,8)=8. Disjoint inputs
  // therefore give an inverted rectangle.
  EXPECT_EQ(CommonRect({0, 0, 10, 10}, {20, 5, 30, 8}), (ws::Rect{20, 5, 10, 8}));  // inverted
  EXPECT_TRUE(InCharSet(',', " ,"));
  EXPECT_FALSE(InCharSet('a', " ,"));
  struct TextCase {
    const char *text, *from, *to, *want;
  };
  // The "&&" loses both ampersands, giving "File Open". An empty search text leaves the input
  // unchanged.
  const TextCase texts[] = {{"&File &&Open", "&", "", "File Open"},
                            {"aaa", "a", "aa", "aaaaaa"},  // inserted text is not rescanned
                            {"abc", "", "x", "abc"},
                            {"a-b-c", "-", "+-", "a+-b+-c"}};
  for (const TextCase& c : texts)
    EXPECT_EQ(ReplaceSubstr(c.text, c.from, c.to), QLatin1String(c.want)) << c.text;
  EXPECT_EQ(DelChars("&a&b", '&'), QStringLiteral("ab"));
}

// The file search finds files always, folders and hidden entries only when
// asked, matches its pattern ignoring case, and says when nothing is left.
TEST(SkinUtils, FileSearch) {
  QTemporaryDir dir;
  QDir d(dir.path());
  d.mkdir("Blue");
  // Every file holds four bytes, which lets the search check rec.Size. The dot-leading name counts
  // as hidden.
  for (const char* file : {"a.SKZ", "b.skz", "notes.txt", ".hidden.skz", "plain"}) {
    QFile f(d.filePath(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1234");
  }
  // The loop runs while the result is 0. After the last entry, FindNextEntry keeps returning
  // kErrorNoMoreFiles, and EndFindEntries then releases the search.
  auto names = [&](const QString& pattern, int attributes) {
    std::set<QString> out;
    TSearchRec rec;
    for (int r = FindFirstEntry(dir.path() + pattern, attributes, rec); r == 0;
         r = FindNextEntry(rec)) {
      out.insert(rec.Name);
      if (rec.Name == "Blue") EXPECT_TRUE(rec.Attr & faDirectory);
      if (rec.Name == "plain") EXPECT_EQ(rec.Size, 4);
    }
    EXPECT_EQ(FindNextEntry(rec), kErrorNoMoreFiles);
    EndFindEntries(rec);
    return out;
  };
  // "*.skz" matches "a.SKZ" regardless of case. Hidden files and folders are left out unless their
  // attribute is asked for.
  EXPECT_EQ(names("/*.skz", 0), (std::set<QString>{"a.SKZ", "b.skz"}));
  EXPECT_EQ(names("/*.skz", faHidden), (std::set<QString>{"a.SKZ", "b.skz", ".hidden.skz"}));
  // "*.*" also matches "plain", which has no dot. The "." and ".." entries are not listed.
  EXPECT_EQ(names("/*.*", faDirectory),
            (std::set<QString>{"Blue", "a.SKZ", "b.skz", "notes.txt", "plain"}));
  TSearchRec rec;
  // A pattern with no match and a folder that does not exist both give kErrorFileNotFound.
  EXPECT_EQ(FindFirstEntry(dir.path() + "/*.bmp", 0, rec), kErrorFileNotFound);
  EXPECT_EQ(FindFirstEntry(dir.path() + "/none/*.*", 0, rec), kErrorFileNotFound);
}

TEST(SkinUtils, DesktopHelpers) {
  // The caption font: its height as a character height, and a font of it.
  const int height = CaptionFontHeight();
  // The height is negative, the LOGFONT way of giving a character height rather than a cell
  // height. The created font carries that same value.
  EXPECT_LT(height, 0);
  EXPECT_EQ(ws::GetLogFont(CreateCaptionFont()).height, height);

  // The wait lets queued events run, at least once, for as long as asked.
  auto clock = std::make_shared<ws::ManualClock>();
  // The manual clock makes the wait advance time by exactly the amount asked, with no real
  // sleeping. The previous clock is restored afterwards.
  auto previous = ws::SetClock(clock);
  int ran = 0;
  QTimer::singleShot(0, [&] { ++ran; });
  // Even a zero wait runs queued events once, so the zero-delay timer fires.
  WaitWithMessages(0);
  EXPECT_EQ(ran, 1);
  WaitWithMessages(25);
  EXPECT_EQ(clock->Now(), 25);
  ws::SetClock(previous);

  // A shell icon: none for a missing file; for a file, when the desktop
  // gives one, at the metrics' size with a mask of the same size.
  EXPECT_FALSE(GetFileShellIcon("/no/such/file", SHGFI_SMALLICON));
  QTemporaryDir dir;
  QFile f(dir.filePath("x.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  for (unsigned flags : {unsigned(SHGFI_SMALLICON), unsigned(SHGFI_LARGEICON)})
    if (const auto icon = GetFileShellIcon(f.fileName(), flags)) {
      // The expected sides, 16 for small and 32 for large, are the icon metrics the helper scales
      // to.
      const int side = flags == SHGFI_SMALLICON ? 16 : 32;
      EXPECT_EQ(icon->color.size(), QSize(side, side));
      EXPECT_EQ(icon->mask.size(), icon->color.size());
    }
}

TEST(SkinMessageBox, StylesCaptionsAndPlace) {
  struct Case {
    int kind;
    unsigned buttons;
    unsigned style;
  };
  const unsigned base = MB_SETFOREGROUND | MB_TOPMOST;
  // Kind 0 to 3 picks the warning, error, information and question icons, and kind 4 picks none.
  // Every style also carries foreground and topmost. No buttons gives MB_OK, and combinations map
  // to the nearest standard button set.
  const Case cases[] = {
      {2, 0, base | MB_ICONINFORMATION | MB_OK},
      {3, mbYes | mbNo | mbCancel, base | MB_ICONQUESTION | MB_YESNOCANCEL},
      {0, mbOK | mbCancel, base | MB_ICONWARNING | MB_OKCANCEL},
      {1, mbOK | mbYes, base | MB_ICONERROR | MB_OK},
      {4, mbAbort, base | MB_ABORTRETRYIGNORE},
      {4, mbRetry | mbHelp, base | MB_RETRYCANCEL | MB_HELP},
      {4, mbYes | mbNo, base | MB_YESNO},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageBoxStyle(c.kind, c.buttons), c.style) << c.kind;

  MessageBoxRequest seen;
  int placeX = 0;
  // The presenter replaces the real box, so nothing is shown. It records the request and the X
  // position in force while the box is up.
  auto previous = SetMessageBoxPresenter([&](const MessageBoxRequest& r) {
    seen = r;
    placeX = MessageBoxX();
    return IDNO;
  });
  // The simple form takes its caption from the kind (2 gives "Information") and leaves the
  // position at -1, the default.
  EXPECT_EQ(SkinMessageBoxSimple("text", 2, 0, 0), IDNO);
  EXPECT_EQ(seen.caption, QStringLiteral("Information"));
  EXPECT_EQ(placeX, -1);
  EXPECT_EQ(SkinMessageBox("Own", "text", 1, mbOK, 0, 40, 50), IDNO);
  EXPECT_EQ(seen.caption, QStringLiteral("Own"));
  EXPECT_EQ(placeX, 40);
  // Both coordinates are back to -1 after the call, so a given position applies only to that one
  // box.
  EXPECT_EQ(MessageBoxX(), -1);
  EXPECT_EQ(MessageBoxY(), -1);
  ShowAdapterError("broken");
  EXPECT_EQ(seen.caption, QStringLiteral("Error"));

  // "/kaver", in any case, shows the version box; a longer switch does not.
  seen = {};
  // The switch must match "/kaver" exactly, ignoring case; "/kaverx" does not count.
  EXPECT_FALSE(ShowVersionOnSwitch({"/kaverx", "user"}));
  EXPECT_TRUE(ShowVersionOnSwitch({"x", "/KAVER"}));
  EXPECT_EQ(seen.text, SkinLibraryVersionText());
  EXPECT_TRUE(seen.text.contains(QStringLiteral("6.44")));
  // Start-up returns true when the switch made it show the version box.
  EXPECT_TRUE(StartSkinModules({"/kaver"}));
  EXPECT_FALSE(StartSkinModules({"/kaver"}));  // once per process
  SetMessageBoxPresenter(previous);
}

TEST(FormShowAnimation, FramesAndEveryWayOut) {
  auto clock = std::make_shared<ws::ManualClock>();
  auto previous = ws::SetClock(clock);
  QWidget form;
  form.setGeometry(50, 50, 60, 40);
  form.setAutoFillBackground(true);
  form.setPalette(QPalette(Qt::green));
  form.show();
  QImage screen(60, 40, QImage::Format_RGB888);
  screen.fill(Qt::black);
  // Drawing is turned off first, and the animation must turn it back on whatever way it ends.
  ws::SendMessage(ws::HandleOf(&form), ws::WM_SETREDRAW, 0);
  // A 7 ms animation shows no frames and returns at once. 8 ms gives 2 frames and advances the
  // clock by exactly 8, and 40 ms gives 6 frames.
  EXPECT_EQ(AnimShowForm(&form, 7, &screen), 0);
  EXPECT_FALSE(FormAnimating());
  EXPECT_TRUE(form.updatesEnabled());
  const auto before = clock->Now();
  EXPECT_EQ(AnimShowForm(&form, 8, &screen), 2);
  EXPECT_EQ(clock->Now() - before, 8);
  EXPECT_EQ(AnimShowForm(&form, 40, &screen), 6);
  // No picture of the screen: the animation ends at once, and still the
  // flag is cleared and the form draws again.
  ws::SendMessage(ws::HandleOf(&form), ws::WM_SETREDRAW, 0);
  const QImage none;
  EXPECT_EQ(AnimShowForm(&form, 40, &none), 0);
  EXPECT_FALSE(FormAnimating());
  EXPECT_TRUE(form.updatesEnabled());
  ws::SetClock(previous);
}

TEST(FormBroadcasts, ProviderListAndControls) {
  QWidget a, b, c;
  RegisterProvider(&a);
  RegisterProvider(&b);
  RegisterProvider(&c);
  QWidget stranger;
  // A widget that was never registered is ignored.
  UnregisterProvider(&stranger);
  EXPECT_EQ(ProviderList().size(), 3u);
  // Removal swaps in the last entry, so c moves to index 0.
  UnregisterProvider(&a);  // the last takes its place
  ASSERT_EQ(ProviderList().size(), 2u);
  EXPECT_EQ(ProviderList()[0], &c);
  UnregisterProvider(&b);
  UnregisterProvider(&c);
  EXPECT_TRUE(ProviderList().empty());

  // Child windows: direct children only.
  QWidget parent;
  auto* child = new QWidget(&parent);
  auto* grandchild = new QWidget(child);
  int heard = 0;
  for (QWidget* w : {child, grandchild})
    ws::Subclass(ws::HandleOf(w), [&](ws::HWND, ws::Msg& m, const ws::NextHandler& next) {
      if (m.msg == ws::WM_USER) ++heard;
      next(m);
    });
  BroadcastToChildWindows(ws::HandleOf(&parent), ws::Msg{ws::WM_USER});
  EXPECT_EQ(heard, 1);
  // The owner form is the top parent of a widget, or the widget itself when it has no parent.
  EXPECT_EQ(OwnerFormOf(grandchild), &parent);
  EXPECT_EQ(OwnerFormOf(&parent), &parent);
  EXPECT_EQ(TopParentWnd(ws::HandleOf(grandchild)), ws::HandleOf(&parent));
}
