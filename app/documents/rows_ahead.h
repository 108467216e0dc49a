// A select walked on threads of its own, a few batches of rows ahead of its
// reader: a large register spends about as long in the engine's statement as
// in writing its cells, and the two then overlap. One thread fetches the rows
// and copies them out, another makes them into values (each about as long as
// the other). The rows reach `use` on the caller's thread in the
// statement's order, each as the values of its columns. The caller leaves
// the database alone until the walk returns.
//
// Errors: the statement's DatabaseError, and whatever `use` raises, stop the
// walk (its cursor closed) and are raised to the caller.
// Cost: one cursor; about two thousand rows held at a time.
#pragma once

#include <QVariant>
#include <functional>
#include <vector>

namespace kelmo {

class FbStatement;

using RowValues = std::vector<QVariant>;

void ForEachRowAhead(FbStatement& statement, const std::function<void(const RowValues&)>& use);

}  // namespace kelmo
