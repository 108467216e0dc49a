// The blocks of the treated-patient register as its walk makes them (see
// treated_patient_blocks.h).
#include "treated_patient_blocks.h"

#include <QDate>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "domain/case_data.h"
#include "domain/common.h"
#include "firebird/fb_statement.h"
#include "register_rows.h"
#include "rows_ahead.h"

namespace kelmo::treated_patient {

namespace {

// Columns of the case statements.
enum CaseColumn {
  kIdIll,
  kFamily,
  kName,
  kFather,
  kDr,
  kNomib,
  kSeria,
  kNumber,
  kDSeria,
  kDNomber,
  kStacDiag,
  kKodMes,
  kKd,
  // Each value is the column's position, from 0, in the select that CaseSheets builds. kKd and the
  // four columns after it are the five day counts (KD to KDNOT), so the result code sits at kKd +
  // 5. Each "+ 3" below skips one kind's three concomitant columns; a change to either list must
  // be made in both.
  kResultCode = kKd + 5,
  kProfileCode,
  kAccomp1,
  kMesAcc1 = kAccomp1 + 3,
  kAccompL1 = kMesAcc1 + 3,
  kCop1Cost = kAccompL1 + 3,
  kDopCost = kCop1Cost + 3,
  kOcnCost,
  kOcnCostPoMes,
  kOcnCostSvMes,
  kNomMtl,
  kModern,
  kFfoms,
  kTfoms,
  kCostNcz,
  kSheetRepn,
  kVozrast,
};

// Where kBlockCells holds each cell.
enum BlockCell {
  kSeriaCell,
  kNomibCell,
  kNameCell,
  kDrCell,
  kFullCell,
  kNumberCell,
  kDiagnosisCell,
  kStandardCell,
  kDaysCell,
  // kDaysCell and the four indices after it are the five day counts, G to K of the block's second
  // row, which keeps kProfileCell on {1, L}.
  kProfileCell = kDaysCell + 5,
  kResultCell,
  kOcnCell,
  kPoMesCell,
  kSvMesCell,
  kModernCell,
  kFfomsCell,
  kLastCostCell,
  kDSeriaCell,
  kDopCell,
  kDNomberCell,
  // The nine concomitant indices run from 24 to 32, the last of kBlockCells' 33 entries.
  kConcomitantCells,  // diagnosis, standard and cost, three times
};

// The amount of an exact decimal as Money::OfField takes it: beyond four
// decimals rounded halves to even; nothing (0) for a null or an amount
// Money cannot hold.
Money AmountOf(const std::optional<FbDecimal>& value) {
  // A null amount reads as zero.
  if (!value) return Money();
  // FromDecimal gives no value for an amount Money cannot hold, and value_or turns that into zero
  // as well.
  return Money::FromDecimal(value->Value, value->Scale).value_or(Money());
}

// Makes the copied rows of a case statement into whole cases, on the walk's
// second thread: every text of their blocks (trimmed UTF-8 straight from the
// row, amounts from their scaled integers), their figures, and the
// children's sums.
class CaseMaker {
 public:
  // The statement, names and children are held by reference, so they must outlive the walk.
  // children_ is written on the walk's second thread.
  CaseMaker(const FbStatement& statement, const ReferenceNames& names, BlockLayout layout,
            const std::array<int, 4>& repn, ChildrenSums& children)
      : statement_(statement), names_(names), layout_(layout), repn_(repn), children_(children) {}

  // Takes a batch of rows (nullptr: the end) and hands on whole cases.
  void Take(const CopiedRows* rows, const std::function<bool(MadeCases&&)>& hand) {
    // nullptr ends the walk: the last open case is closed, and whatever remains is handed on.
    // Nothing follows, so hand's result is not needed.
    if (!rows) {
      EndCase();
      if (!made_.Cases.empty()) hand(std::move(made_));
      return;
    }
    // open_ and id_ outlast the call, so a case whose rows straddle two batches of copied rows
    // stays one case. Its rows must come one after another, as the name-then-ID_ILL order gives.
    for (size_t i = 0; i < rows->size(); ++i) {
      const char* row = (*rows)[i];
      const int id = static_cast<int>(Number(kIdIll, row));
      if (!open_ || id != id_) {
        EndCase();
        // A batch leaves once it holds enough whole cases.
        if (made_.Cases.size() >= kCasesPerBatch) {
          // A batch is handed on only at a case boundary, after EndCase, so no case is split
          // across batches. For example, the 129th id arrives once 128 cases have ended; those 128
          // leave, and the new case opens the next batch.
          if (!hand(std::move(made_))) return;
          // The moved-from batch is reset to a defined, empty state.
          made_ = MadeCases();
        }
        // StartCase runs before AddSheet so that caseTexts_ already holds the case's cells when
        // the first sheet copies them.
        StartCase(id, row);
      }
      AddSheet(row);
    }
  }

 private:
  static constexpr size_t kCasesPerBatch = 128;

  std::string_view Text(int column, const char* row) const {
    // A null text reads as empty. The view points into the copied row, so Put must copy it before
    // the batch is reused.
    return TrimmedUtf8(statement_.CopiedText(column, row).value_or(std::string_view()));
  }
  // Reads only the unscaled integer, with null as 0. It is used for ids, day counts and report
  // numbers.
  std::int64_t Number(int column, const char* row) const {
    const std::optional<FbDecimal> value = statement_.CopiedNumber(column, row);
    return value ? value->Value : 0;
  }
  Money Amount(int column, const char* row) const {
    return AmountOf(statement_.CopiedNumber(column, row));
  }
  TextSpan Put(std::string_view text) {
    // Spans are offsets, not pointers, so they stay valid while made_.Text grows and after the
    // batch is moved to the reader.
    const TextSpan span{static_cast<quint32>(made_.Text.size()), static_cast<quint32>(text.size())};
    made_.Text += text;
    return span;
  }
  // A text made in place at the end of the batch's text.
  template <typename Append>
  TextSpan Make(Append append) {
    // The span covers exactly the bytes that append added.
    const size_t at = made_.Text.size();
    append(made_.Text);
    return {static_cast<quint32>(at), static_cast<quint32>(made_.Text.size() - at)};
  }
  TextSpan PutMoney(Money value) {
    return Make([value](std::string& out) { AppendMoneyText(out, value); });
  }
  // An amount that is not above zero leaves its cell empty.
  TextSpan PutPositive(Money value) { return value > Money() ? PutMoney(value) : TextSpan(); }
  TextSpan PutCount(qint64 count) {
    // 24 characters hold any 64-bit count: at most 19 digits and a sign.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
    return Put(std::string_view(digits, static_cast<size_t>(end - digits)));
  }
  TextSpan PutDate(const std::optional<QDate>& date) {
    if (!date) return {};
    const int year = date->year();
    // Years of four digits are formatted here. Example: 5 March 2021 gives "05.03.2021", 10
    // characters, with the terminator in the 11th. Other years go through ShortDateText.
    if (year < 1000 || year > 9999) return Put(ShortDateText(*date).toStdString());
    char text[11];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", date->day(), date->month(), year);
    return Put(std::string_view(text, 10));
  }

  void StartCase(int id, const char* row) {
    open_ = true;
    id_ = id;
    MadeCase& c = made_.Cases.emplace_back();
    // The case's sheets are the ones that AddSheet appends from this index on.
    c.FirstSheet = static_cast<quint32>(made_.Sheets.size());
    std::array<TextSpan, kBlockCells.size()>& t = caseTexts_;
    t[kSeriaCell] = Put(Text(kSeria, row));
    t[kNomibCell] = Put(Text(kNomib, row));
    c.Name = Make([&](std::string& out) {
      const auto raw = [&](int column) {
        return statement_.CopiedText(column, row).value_or(std::string_view());
      };
      // The raw, untrimmed columns are passed on.
      AppendRegisterPatientName(out, raw(kFamily), raw(kName), raw(kFather));
    });
    t[kNameCell] = c.Name;
    t[kDrCell] = PutDate(statement_.CopiedDate(kDr, row));
    const std::string_view number = Text(kNumber, row);
    t[kNumberCell] = Make([&](std::string& out) {
      // Utf8Length counts characters, not bytes, so a 16-character policy in Cyrillic is still
      // marked.
      if (layout_.MarksSingleNumbers && Utf8Length(number) == 16) out += "ЕНП:";
      out += number;
    });
    t[kDSeriaCell] = Put(Text(kDSeria, row));
    t[kDNomberCell] = Put(Text(kDNomber, row));
  }

  // Puts the open case's sheets in order of their number, one without a
  // number first.
  void EndCase() {
    // EndCase is called at every new id and at the end, including before the first case, when
    // nothing is open.
    if (!open_) return;
    open_ = false;
    MadeCase& c = made_.Cases.back();
    c.SheetCount = static_cast<quint32>(made_.Sheets.size()) - c.FirstSheet;
    std::stable_sort(made_.Sheets.begin() + c.FirstSheet, made_.Sheets.end(),
                     [](const MadeSheet& a, const MadeSheet& b) {
                       // Sheets without a number come first, numbered ones follow in ascending
                       // order, and stable_sort keeps the statement's order among ties. Example:
                       // numbers 3, none, 1 become none, 1, 3.
                       return !a.Numbered ? b.Numbered : b.Numbered && a.Number < b.Number;
                     });
  }

  void AddSheet(const char* row) {
    MadeSheet& sheet = made_.Sheets.emplace_back();
    // The case's cells come first; the sheet's own cells below overwrite their indices.
    sheet.Texts = caseTexts_;
    const std::optional<FbDecimal> number = statement_.CopiedNumber(kNomMtl, row);
    sheet.Numbered = number.has_value();
    sheet.Number = number ? static_cast<int>(number->Value) : 0;
    SheetValues& v = sheet.Values;
    for (int i = 0; i < 5; ++i) v.Days[i] = Number(kKd + i, row);
    v.Ncz = Amount(kCostNcz, row);
    // cost_ncz equals OCNCOST when DOPFOND is 1, else 0. Example: OCNCOST 1500.00 with DOPFOND 1
    // gives Ncz 1500.00 and Ocn 0.00.
    v.Ocn = Amount(kOcnCost, row) - v.Ncz;
    v.Dop = Amount(kDopCost, row);
    // Rounding comes before Full so that Full is the sum of the rounded parts.
    if (layout_.RoundToKopecks) {
      v.Ocn = v.Ocn.RoundToKopecks();
      v.Dop = v.Dop.RoundToKopecks();
    }
    v.Full = v.Ocn + v.Dop;
    v.PoMes = Amount(kOcnCostPoMes, row) - v.Ncz;
    v.SvMes = Amount(kOcnCostSvMes, row);
    v.Modern = Amount(kModern, row);
    v.Ffoms = Amount(kFfoms, row);
    v.Dorer = Amount(kTfoms, row);

    auto& t = sheet.Texts;
    t[kFullCell] = PutMoney(v.Full);
    t[kDiagnosisCell] = Put(Text(kStacDiag, row));
    t[kStandardCell] = Put(Text(kKodMes, row));
    for (int i = 0; i < 5; ++i) t[kDaysCell + i] = PutCount(v.Days[i]);
    t[kProfileCell] = Put(names_.Profile(statement_.CopiedNumber(kProfileCode, row)));
    t[kResultCell] = Put(names_.Result(statement_.CopiedNumber(kResultCode, row)));
    t[kOcnCell] = PutMoney(v.Ocn);
    t[kPoMesCell] = PutMoney(v.PoMes);
    t[kSvMesCell] = PutMoney(v.SvMes);
    t[kModernCell] = PutPositive(v.Modern);
    t[kFfomsCell] = PutPositive(v.Ffoms);
    // The choice between these two amounts comes from LayoutOf.
    t[kLastCostCell] = PutPositive(layout_.ShowsNczCost ? v.Ncz : v.Dorer);
    t[kDopCell] = PutMoney(Amount(kDopCost, row));
    for (int k = 0; k < 3; ++k) {
      const int cell = kConcomitantCells + 3 * k;
      const std::string_view diagnosis = Text(kAccomp1 + k, row);
      const std::string_view standard = Text(kMesAcc1 + k, row);
      // ConcomitantDiagnosis: all of it empty unless the diagnosis, a
      // standard other than "0" and a stage are given.
      QString stage;
      // A stage is looked up only for a diagnosis with a standard other than "0" and a non-null
      // stage mask.
      if (!diagnosis.empty() && !standard.empty() && standard != "0")
        if (const std::optional<FbDecimal> mask = statement_.CopiedNumber(kAccompL1 + k, row))
          stage = StageMaskText(QString::number(mask->Value));
      // Both cells are empty unless a non-empty stage text results. The cost cell is written
      // either way.
      t[cell] = t[cell + 1] = TextSpan();
      if (!stage.isEmpty()) {
        t[cell] = Put(diagnosis);
        t[cell + 1] = Make([&](std::string& out) {
          out += standard;
          out += stage.toStdString();
        });
      }
      t[cell + 2] = PutMoney(Amount(kCop1Cost + k, row));
    }
    AddChild(row);
  }

  void AddChild(const char* row) {
    // A null REPN reads as 0, so it matches the zeros in repn.
    const std::int64_t repn = Number(kSheetRepn, row);
    if (std::find(repn_.begin(), repn_.end(), repn) == repn_.end()) return;
    // Every sheet of the listed reports is counted, whatever the age, so that Children can compare
    // the count with the statement's count of sheets. Only patients with a known age under 18 add
    // to the sums.
    ++children_.SheetsOfReports;
    const std::optional<FbDecimal> age = statement_.CopiedNumber(kVozrast, row);
    if (!age || age->Value >= 18) return;
    for (int i = 0; i < 5; ++i) children_.Days[i] += Number(kKd + i, row);
    children_.CostNcz += Amount(kCostNcz, row);
    children_.OcnCost += Amount(kOcnCost, row);
    children_.PoMes += Amount(kOcnCostPoMes, row);
    children_.SvMes += Amount(kOcnCostSvMes, row);
    const std::optional<FbDecimal> ffoms = statement_.CopiedNumber(kFfoms, row);
    const std::optional<FbDecimal> tfoms = statement_.CopiedNumber(kTfoms, row);
    // A sum of the two is null when either is.
    if (ffoms && tfoms) children_.Modern += AmountOf(ffoms) + AmountOf(tfoms);
    children_.Ffoms += AmountOf(ffoms);
    children_.Tfoms += AmountOf(tfoms);
  }

  const FbStatement& statement_;
  const ReferenceNames& names_;
  const BlockLayout layout_;
  const std::array<int, 4> repn_;
  ChildrenSums& children_;
  MadeCases made_;
  bool open_ = false;
  int id_ = 0;
  std::array<TextSpan, kBlockCells.size()> caseTexts_;
};

}  // namespace

QString CaseSheets(const QString& condition, const QString& order) {
  // The condition and order apply inside the derived table of cases. The outer oplat filter drops
  // the cases whose left join found no sheet. The caller sets :oplat and every parameter the
  // condition names.
  return QStringLiteral(
             "select k.ID_ILL, k.FAMILY, k.NAME, k.FATHER, cast(k.DR as date), k.NOMIB, k.SERIA, "
             "k.NUMBER, k.D_SERIA, k.D_NOMBER, m.STAC_DIAG, m.KOD_MES, m.KD, m.KDOMS, m.KDMES, "
             "m.KDSVMES, m.KDNOT, m.RES_LECHEN, m.PROFIL_BED, m.ACCOMP1, m.ACCOMP2, "
             "m.ACCOMP3, m.MES_ACC1, m.MES_ACC2, m.MES_ACC3, m.ACCOMP_L1, m.ACCOMP_L2, "
             "m.ACCOMP_L3, "
             "m.COP1COST, m.COP2COST, m.COP3COST, m.DOPCOST, m.OCNCOST, m.OCNCOSTPOMES, "
             "m.OCNCOSTSVMES, m.NOM_MTL, cast(m.mod_ffoms_cost+m.mod_tfoms_cost as "
             "numeric(15,2)) modern,m.mod_ffoms_cost ffoms, m.mod_tfoms_cost tfoms, "
             "iif(k.dopfond=1,m.ocncost,0) cost_ncz, m.REPN, k.VOZRAST from (select s.ID_ILL, "
             "s.FAMILY, s.NAME, s.FATHER, s.DR, s.NOMIB, s.SERIA, s.NUMBER, s.D_SERIA, "
             "s.D_NOMBER, s.DOPFOND, s.VOZRAST from stacion s ") +
         condition + order +
         QStringLiteral(") k left join mtl m on m.id_ill=k.id_ill where (m.oplat=:oplat)");
}

ReferenceNames::Names ReferenceNames::Read(FbDatabase& db, FbTransaction& tr, const QString& sql) {
  Names names;
  FbStatement select(db, &tr);
  select.Prepare(sql);
  select.ExecRows([&names](const FbRow& q) {
    // Rows with a null code are skipped, and a repeated code keeps its last name. left(8) counts
    // characters before the conversion to UTF-8.
    if (!q.Value(0).isNull())
      names[q.Value(0).toLongLong()] = TrimText(q.Value(1).toString()).left(8).toStdString();
  });
  return names;
}

BlockLayout LayoutOf(RegisterVariant variant) {
  const bool flat = variant == RegisterVariant::Local || variant == RegisterVariant::Closing;
  // The fields in declaration order: RoundToKopecks, MarksSingleNumbers, ShowsNczCost. Closing,
  // for example, gives {false, true, true}.
  return {variant == RegisterVariant::OutOfRegion, flat,
          variant == RegisterVariant::Closing || variant == RegisterVariant::Insurer};
}

// Runs a case statement and hands every whole case to `onCase` on this
// thread, while the walk's threads fetch and make the next ones.
void ForEachCase(FbStatement& statement, const ReferenceNames& names, BlockLayout layout,
                 const std::array<int, 4>& repn, ChildrenSums& children,
                 const std::function<void(const MadeCases&, const MadeCase&)>& onCase) {
  // Both lambdas capture by reference. This is sound because ForEachMadeAhead returns only once
  // the walk has ended, after which children holds the walk's sums.
  CaseMaker maker(statement, names, layout, repn, children);
  ForEachMadeAhead<MadeCases>(
      statement,
      [&maker](const CopiedRows* rows, const std::function<bool(MadeCases &&)>& hand) {
        maker.Take(rows, hand);
      },
      [&onCase](MadeCases& made) {
        // onCase receives the whole batch so that it can resolve each case's spans through
        // made.At.
        for (const MadeCase& c : made.Cases) onCase(made, c);
      });
}

}  // namespace kelmo::treated_patient
