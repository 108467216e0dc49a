// A component's streamed properties reached by name: presence, object
// properties, ordinal values and the comma text of a set.
#include <gtest/gtest.h>

#include <QObject>

#include "skin/streamed_props.h"

using namespace kelmo::skin;

namespace {

// Sample gives the lookups one property of each kind they handle: a flag set, an enum, an int, a
// bool and an object pointer. Q_OBJECT needs the moc file that is included at the end.
class Sample : public QObject {
  Q_OBJECT
 public:
  // Each value is a distinct bit, so the anchors property can hold several at once; 5 is akLeft
  // plus akRight.
  enum Anchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
  Q_DECLARE_FLAGS(Anchors, Anchor)
  Q_FLAG(Anchors)
  enum Kind { kPlain, kBold, kItalic };
  Q_ENUM(Kind)
  Q_PROPERTY(Anchors anchors READ Anchorings WRITE SetAnchorings)
  Q_PROPERTY(Kind kind MEMBER kind)
  Q_PROPERTY(int tag MEMBER tag)
  Q_PROPERTY(bool flat MEMBER flat)
  Q_PROPERTY(QObject* font MEMBER font)

  Anchors Anchorings() const { return anchors; }
  void SetAnchorings(Anchors value) { anchors = value; }
  // There is no initializer because a default QFlags holds no flags, and the set test relies on
  // starting empty.
  Anchors anchors;
  Kind kind = kPlain;
  int tag = 0;
  bool flat = false;
  QObject* font = nullptr;
};

}  // namespace

TEST(StreamedProps, PresenceObjectsAndOrdinals) {
  Sample s;
  QObject font;
  s.font = &font;
  EXPECT_TRUE(HasPropByName(&s, "anchors"));
  EXPECT_FALSE(HasPropByName(&s, "missing"));
  // A null object is reported as having no properties rather than being dereferenced.
  EXPECT_FALSE(HasPropByName(nullptr, "tag"));
  EXPECT_EQ(GetObjPropByName(&s, "font"), &font);
  EXPECT_EQ(GetObjPropByName(&s, "missing"), nullptr);
  // A missing property reads as -1, which sets it apart from every ordinal written below.
  EXPECT_EQ(GetOrdPropByName(&s, "missing"), -1);
  struct Case {
    const char* name;
    qint64 value;
  };
  // Each case writes and then reads back the same ordinal: kind through its enum value, flat as 1
  // for true, anchors as 5, which is akLeft | akRight.
  for (const Case& c : {Case{"tag", 42}, {"kind", Sample::kItalic}, {"flat", 1}, {"anchors", 5}}) {
    SetOrdPropByName(&s, c.name, c.value);
    EXPECT_EQ(GetOrdPropByName(&s, c.name), c.value) << c.name;
  }
  SetOrdPropByName(&s, "missing", 3);  // nothing happens
  // tag and kind still hold their earlier values, so the write to a missing name reached no other
  // property.
  EXPECT_EQ(s.tag, 42);
  EXPECT_EQ(s.kind, Sample::kItalic);
}

// Elements are added and removed through the set's comma text.
TEST(StreamedProps, SetsByElementName) {
  Sample s;
  ChangeSetPropByName(&s, "anchors", "akTop", true);  // "" + ",akTop"
  EXPECT_EQ(s.anchors, Sample::Anchors(Sample::akTop));
  ChangeSetPropByName(&s, "anchors", "akLeft", true);
  EXPECT_TRUE(SetPropHasName(&s, "anchors", "akLeft"));
  EXPECT_TRUE(SetPropHasName(&s, "anchors", "akTop"));
  EXPECT_FALSE(SetPropHasName(&s, "anchors", "akRight"));
  ChangeSetPropByName(&s, "anchors", "akLeft", false);
  EXPECT_EQ(s.anchors, Sample::Anchors(Sample::akTop));
  ChangeSetPropByName(&s, "anchors", "akBottom", false);  // not there: nothing written
  EXPECT_EQ(s.anchors, Sample::Anchors(Sample::akTop));
  ChangeSetPropByName(&s, "anchors", "akTop", false);
  EXPECT_EQ(s.anchors, Sample::Anchors());
  // Not a set, or no such property: nothing.
  ChangeSetPropByName(&s, "tag", "akTop", true);
  EXPECT_EQ(s.tag, 0);
  EXPECT_FALSE(SetPropHasName(&s, "kind", "kPlain"));
}

#include "test_skin_props.moc"
