// A component's streamed properties reached by name, as the skinning code
// reaches the properties of controls it does not link against: the
// properties an object declares to Qt's meta-object system (Q_PROPERTY).
// A set-typed property is a flag property (Q_FLAG); its elements are the
// flag's key names.
#pragma once

#include <QString>

class QObject;

namespace kelmo::skin {

bool HasPropByName(const QObject* object, const QString& name);
// The object held by the property; nullptr without the property.
QObject* GetObjPropByName(const QObject* object, const QString& name);
// The set property's value holds the element of that name (bits 0 to 31
// tested by their element names).
bool SetPropHasName(const QObject* object, const QString& setName, const QString& element);
// Adds or removes the element through the set's comma text: adding
// appends "," and the name when the text does not contain it; removing
// deletes the first of "," + name, name + "," or the name alone, and
// writes back only when something was deleted. Nothing without the
// property.
void ChangeSetPropByName(QObject* object, const QString& setName, const QString& element, bool add);
// The ordinal value (an integer, enumeration, set or Boolean property);
// -1 without the property.
qint64 GetOrdPropByName(const QObject* object, const QString& name);
void SetOrdPropByName(QObject* object, const QString& name, qint64 value);

}  // namespace kelmo::skin
