// The act's lines on the cases whose result of treatment a formation's
// packages carry empty.
//
// A package carries a case's and a sheet's result (RSLT) only beside its
// outcome (ISHOD), and the outcome whenever it has a code: its receiver
// refuses the whole package for an RSLT without its ISHOD, and keeps an
// outcome that comes without its result, finding the result missing on that
// case alone. A hospital's code without a federal counterpart on the
// discharge day, or a code the registry left empty, thus empties the RSLT,
// and an outcome without one empties both.
#pragma once

#include "reception/frame/reception_context.h"

namespace kelmo {

// A formation names in its act each case and sheet of the pass's reports
// that its packages carry with RSLT empty although the registry gave a code
// of the result or the outcome, with why each missing federal code is
// missing (the hospital's code has no federal counterpart on the discharge
// day, the registry left it empty, or the database holds none although the
// reference tables give one) and what the package carries: "Случай ID=1
// (…, история болезни 101), лист 2: ISHOD_LECE 7 не имеет федерального
// кода RSLT на 10.03.2024, в пакете RSLT не заполнен." where the outcome
// travels, "…, в пакете RSLT и ISHOD не заполнены." where it does not. Only
// the cases a package carries are named: those the checks have not removed,
// of a population the split exports (the insurers the run has an addressee
// for; the out-of-region cases when it has the fund).
void NoteResultCodesLeftEmpty(const ReceptionContext& ctx, Population population);

}  // namespace kelmo
