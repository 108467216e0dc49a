// The act's lines on the cases whose result and outcome of treatment a
// formation's packages carry empty.
//
// A package carries a case's and a sheet's result (RSLT) and outcome
// (ISHOD) of treatment together or not at all (the export leaves both
// empty where either is missing): its receiver refuses the whole package
// for an RSLT without its ISHOD, and finds a missing pair on that case
// alone. A hospital's code without a federal counterpart on the discharge
// day, or a code the registry left empty, thus empties both.
#pragma once

#include "reception/frame/reception_context.h"

namespace kelmo {

// A formation names in its act each case and sheet of the pass's reports
// that its packages carry with RSLT and ISHOD empty although the registry
// gave a code of the result or the outcome, with the codes that have no
// federal counterpart on the discharge day and the codes left empty:
// "Случай ID=1 (…, история болезни 101), лист 2: RES_LECHEN 6 не имеет
// федерального кода ISHOD на 10.03.2024, в пакете RSLT и ISHOD не
// заполнены." Only the cases a package carries are named: those the checks
// have not removed, of a population the split exports (the insurers the run
// has an addressee for; the out-of-region cases when it has the fund).
void NoteResultCodesLeftEmpty(const ReceptionContext& ctx, Population population);

}  // namespace kelmo
