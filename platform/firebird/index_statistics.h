// The figures the engine plans a statement with: the selectivity of each
// index, counted when the index is made and not again. A database made from
// the schema scripts makes its indexes on empty tables, so without a recount
// the engine never learns how much a report's number or a person selects:
// it then walks the whole sheet table in a join of a report's cases with
// their sheets, and every earlier month the database holds makes such a
// statement slower. A recount at the start of a reception keeps the plans
// what the database holds calls for.
//
// Cost: one walk of every index of the persistent user tables, each in its
// own short transaction; the records themselves are not read.
// Errors: DatabaseError when the catalogue cannot be read. An index that
// cannot be recounted (a user without the right to alter it) keeps its old
// figure and the others are recounted all the same.
#pragma once

namespace kelmo {

class FbDatabase;

// Returns how many indexes were recounted.
int RecountIndexStatistics(FbDatabase& db);

}  // namespace kelmo
