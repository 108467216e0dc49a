/*
 * Reaches Q_PROPERTY properties by name through the object's QMetaObject. PropertyOf resolves the
 * name, and each public function reads or writes through the QMetaProperty it returns. A null
 * object or an absent property gives a neutral answer (false, nullptr, -1) or no write at all. A
 * set is a flag property: OrdinalOf reads its value as a number, and its elements are the
 * enumerator's key names. Changes to a set are made on its comma-joined key text, which is turned
 * back into a number before the write.
 */
#include "skin/streamed_props.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <cstring>
#include <optional>

namespace kelmo::skin {

namespace {

std::optional<QMetaProperty> PropertyOf(const QObject* object, const QString& name) {
  if (!object) return std::nullopt;
  const QMetaObject* meta = object->metaObject();
  // The name is matched exactly as Latin-1 text, so letter case matters.
  const int index = meta->indexOfProperty(name.toLatin1().constData());
  if (index < 0) return std::nullopt;
  return meta->property(index);
}

// An integer, Boolean, enumeration or flag value as its number.
qint64 OrdinalOf(const QVariant& v) {
  bool ok = false;
  const qint64 n = v.toLongLong(&ok);
  if (ok) return n;
  // A flag or enumeration type Qt does not convert: its 32-bit value.
  if (v.metaType().sizeOf() == int(sizeof(std::int32_t))) {
    std::int32_t raw = 0;
    std::memcpy(&raw, v.constData(), sizeof raw);
    return raw;
  }
  return -1;
}

// The set's value and its meta enumeration; nothing when the property is
// not a set.
std::optional<std::pair<QMetaProperty, qint64>> SetOf(const QObject* object, const QString& name) {
  const auto p = PropertyOf(object, name);
  if (!p || !p->isFlagType()) return std::nullopt;
  return std::pair{*p, OrdinalOf(p->read(object))};
}

QString CommaText(const QMetaEnum& e, qint64 value) {
  // valueToKeys joins the keys with '|', for example "A|B"; the commas turn that into the comma
  // text "A,B". The value is cut to int first.
  return QString::fromLatin1(e.valueToKeys(int(value))).replace(QLatin1Char('|'), QLatin1Char(','));
}

}  // namespace

bool HasPropByName(const QObject* object, const QString& name) {
  return PropertyOf(object, name).has_value();
}

QObject* GetObjPropByName(const QObject* object, const QString& name) {
  const auto p = PropertyOf(object, name);
  return p ? p->read(object).value<QObject*>() : nullptr;
}

bool SetPropHasName(const QObject* object, const QString& setName, const QString& element) {
  const auto set = SetOf(object, setName);
  if (!set) return false;
  const QMetaEnum e = set->first.enumerator();
  for (int bit = 0; bit < 32; ++bit) {
    // Each set bit is looked up on its own, so a bit that no key names alone never matches. The
    // element name is compared with case.
    const int flag = int(1u << bit);
    if ((set->second & flag) == 0) continue;
    if (const char* key = e.valueToKey(flag); key && element == QLatin1String(key)) return true;
  }
  return false;
}

void ChangeSetPropByName(QObject* object, const QString& setName, const QString& element,
                         bool add) {
  const auto set = SetOf(object, setName);
  if (!set) return;
  const QMetaEnum e = set->first.enumerator();
  QString text = CommaText(e, set->second);
  if (add) {
    if (text.contains(element)) return;
    text += QLatin1Char(',') + element;
  } else {
    bool removed = false;
    // The three pieces are tried in order and the first one found is removed. Example: removing
    // "B" from "A,B,C" finds ",B" at index 1 and leaves "A,C"; removing "A" finds "A," and leaves
    // "B,C".
    for (const QString& piece : {QLatin1Char(',') + element, element + QLatin1Char(','), element})
      if (const qsizetype at = text.indexOf(piece); at >= 0) {
        text.remove(at, piece.size());
        removed = true;
        break;
      }
    if (!removed) return;
  }
  int value = 0;
  // The new value ORs together the values of the keys that resolve; unknown keys are skipped, and
  // an empty text gives 0.
  for (const QString& key : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int v = e.keyToValue(key.trimmed().toLatin1().constData(), &ok);
    if (ok) value |= v;
  }
  set->first.write(object, value);
}

qint64 GetOrdPropByName(const QObject* object, const QString& name) {
  const auto p = PropertyOf(object, name);
  // -1 comes both from a missing property and from a value OrdinalOf cannot read.
  return p ? OrdinalOf(p->read(object)) : -1;
}

void SetOrdPropByName(QObject* object, const QString& name, qint64 value) {
  // The value goes in as a qint64 variant, which the meta-object write converts to the property's
  // type when it can; a missing property writes nothing.
  if (const auto p = PropertyOf(object, name)) p->write(object, QVariant::fromValue(value));
}

}  // namespace kelmo::skin
