// Named parameters of a statement text (":repn") turned into the engine's
// "?" marks. A name inside a '...' literal, a "..." identifier or a comment
// is text, not a parameter; so is every name of a statement with a PSQL body
// (EXECUTE BLOCK, CREATE, ALTER, RECREATE), whose names are its variables.
#pragma once

#include <QString>
#include <QStringList>

namespace kelmo {

struct PositionalSql {
  QString Text;       // the statement with "?" in place of each name
  QStringList Names;  // the name of each "?", in order, lower case
};

// Cost: one pass over the text.
PositionalSql ToPositional(const QString& sql);

// The distinct names of the parameters, in order of first appearance, lower
// case.
QStringList ParameterNames(const QString& sql);

}  // namespace kelmo
