// The blocking-errors section of a pass's act.
#include "reception/checks/blocking_errors_section.h"

#include <utility>

#include "domain/common.h"

namespace kelmo {
namespace {

constexpr int kNomibWidth = 15;
constexpr int kFamilyWidth = 20;
constexpr int kAmountWidth = 10;
constexpr int kTextWidth = 65;
constexpr int kRuleLength = 115;
constexpr int kShortRuleLength = 49;

QString Blank(int width) {
  return QString(width, QLatin1Char(' '));
}

QString InsurerLine() {
  return QStringLiteral("В базе присутствуют СМО, не действующие на территории Толвенской области");
}

QString RefusedHeading(Population pass) {
  return pass == Population::Local
             ? QStringLiteral(
                   "Обнаружены ошибки, по которым прием реестра пролеченных больных "
                   "по местному населению не возможен:")
             : QStringLiteral(
                   "Обнаружены ошибки, по которым прием реестра пролеченных больных "
                   "по иногороднему населению не возможен:");
}

QString SanctionHeading(Population pass) {
  return pass == Population::Local
             ? QStringLiteral(
                   "Обнаружены ошибки по местному населению, на которые были наложены санкции МЭК:")
             : QStringLiteral(
                   "Обнаружены ошибки по иногороднему населению, на которые были "
                   "наложены санкции МЭК:");
}

QString XmlOnlyHeading(Population pass) {
  return pass == Population::Local ? SanctionHeading(pass)
                                   : QStringLiteral("Обнаружены ошибки по иногороднему населению:");
}

QString NothingListedLine(Population pass) {
  return pass == Population::Local
             ? QStringLiteral(
                   "Ошибки, по которым прием реестра пролеченных больных по местному "
                   "населению не возможен не обнаружены.")
             : QStringLiteral(
                   "Ошибки, по которым прием реестра пролеченных больных по "
                   "иногороднему населению не возможен не обнаружены.");
}

// The first three cells of a row, each right-aligned in its width; blank
// cells start a continuation line.
QString Columns(const QString& nomib, const QString& family, const QString& amount) {
  return QLatin1Char('|') + RightAligned(nomib, kNomibWidth) + QLatin1Char('|') +
         RightAligned(family, kFamilyWidth) + QLatin1Char('|') +
         RightAligned(amount, kAmountWidth) + QLatin1Char('|');
}

}  // namespace

std::optional<Money> SectionAmount(const QString& text) {
  // A number a workbook writes in the exponent form ("1.5e+05") is read as
  // the amount nearest to it.
  return Money::FromField(QVariant(TrimText(text)));
}

BlockingErrorsSection::BlockingErrorsSection(ActFile& act, Population pass, bool fund,
                                             XmlLoadErrorList& xmlErrors, CaseRemover remover)
    : act_(act), pass_(pass), fund_(fund), xmlErrors_(xmlErrors), remover_(std::move(remover)) {}

QString BlockingErrorsSection::Head() {
  return QLatin1Char('|') + RightAligned(QStringLiteral("Ист.бол."), kNomibWidth) +
         QLatin1Char('|') + RightAligned(QStringLiteral("Фамилия"), kFamilyWidth) +
         QLatin1Char('|') + RightAligned(QStringLiteral("Сумма"), kAmountWidth) +
         QStringLiteral("|Ошибка:") + Blank(58) + QLatin1Char('|');
}

QString BlockingErrorsSection::NextSheetLine() {
  return Columns({}, {}, {}) + QStringLiteral("Следующий МТЛ:") + Blank(51) + QLatin1Char('|');
}

QString BlockingErrorsSection::TotalLine(Money sum) {
  return QLatin1Char('|') + RightAligned(QStringLiteral("ИТОГО СУММА "), 36) + QLatin1Char('|') +
         RightAligned(MoneyText(sum), kAmountWidth) + QLatin1Char('|');
}

QStringList BlockingErrorsSection::TextLines(const QString& nomib, const QString& family,
                                             const QString& amount, const QString& text) {
  QStringList lines;
  QString columns = Columns(nomib, family, amount);
  for (const QString& piece : ColumnPieces(text, kTextWidth)) {
    lines << columns + piece.leftJustified(kTextWidth, QLatin1Char(' ')) + QLatin1Char('|');
    columns = Columns({}, {}, {});
  }
  return lines;
}

void BlockingErrorsSection::StartSection(bool refused) {
  sectionStarted_ = true;
  act_.WriteLine(refused ? RefusedHeading(pass_) : SanctionHeading(pass_));
  act_.WriteLines(
      {RuleLine(QLatin1Char('-'), kRuleLength), Head(), RuleLine(QLatin1Char('-'), kRuleLength)});
}

bool BlockingErrorsSection::LocalFundSuppressed(const ListedRow& row) const {
  // The fund lists in the local pass only the stays that meet another one,
  // and every case the run refuses: a case must never leave the registry
  // without the act saying so.
  return pass_ == Population::Local && fund_ && !row.SumMekMinusOne && !row.Refused;
}

void BlockingErrorsSection::Write(const ListedRow& row, bool refused, const QStringList& lines) {
  if (!sectionStarted_) {
    if (pass_ == Population::Local && row.NoInsurer) act_.WriteLine(InsurerLine());
    StartSection(refused);
  }
  act_.WriteLines(heldLines_ + lines);
  heldLines_.clear();
}

void BlockingErrorsSection::ListRow(ListedRow& row) {
  const bool sameCase = row.IdIll == lastListedCaseId_;
  if (!sameCase) heldLines_.clear();
  if (sameCase && listedCaseRefused_) row.Refused = true;
  if (!row.ErrorText.isEmpty()) {
    // The heading is chosen by the row as it came: a refusal of its own or
    // of its case.
    const bool cameRefused = row.Refused;
    QStringList lines;
    if (!sameCase || !listedCaseRefused_) {
      lines = TextLines(row.Nomib, row.Family.trimmed(), row.AmountText.trimmed(), row.ErrorText);
      if (!row.AmountText.trimmed().isEmpty()) {
        const std::optional<Money> amount = SectionAmount(row.AmountText);
        if (!amount)
          throw std::runtime_error(
              (QStringLiteral("Сумма случая не является числом: ") + row.AmountText).toStdString());
        sum_ += *amount;
      }
    } else {
      lines << NextSheetLine() << TextLines(QString(), QString(), QString(), row.ErrorText);
    }
    // A case is refused once one of its rows refuses it, and also when a
    // further sheet has findings after the case was listed with sanctions:
    // findings on two sheets make the case unacceptable.
    if (sameCase) {
      listedCaseRefused_ = true;
      row.Refused = true;
    } else {
      lastListedCaseId_ = row.IdIll;
      listedCaseRefused_ = row.Refused;
    }
    // A row the fund does not list waits with its case's until the case is
    // refused after all.
    if (LocalFundSuppressed(row))
      heldLines_ += lines;
    else
      Write(row, cameRefused || !heldLines_.isEmpty(), lines);
  }
  if (row.Refused) remover_(row.IdIll);
}

Money BlockingErrorsSection::End(bool lastRowRefused) {
  if (!xmlErrors_.isEmpty()) {
    if (!sectionStarted_) {
      sectionStarted_ = true;
      act_.WriteLine(lastRowRefused ? RefusedHeading(pass_) : XmlOnlyHeading(pass_));
      act_.WriteLines({RuleLine(QLatin1Char('-'), kRuleLength), Head(),
                       RuleLine(QLatin1Char('-'), kRuleLength)});
    }
    // A finding's text stands right-aligned in its column; a longer one (a
    // database's refusal, say) goes on in lines of its own below.
    for (const XmlLoadError& error : xmlErrors_) {
      const QStringList pieces = ColumnPieces(error.Text, kTextWidth);
      act_.WriteLine(Columns(error.Nomib, error.Family, {}) +
                     RightAligned(pieces.first(), kTextWidth) + QLatin1Char('|'));
      for (const QString& piece : pieces.mid(1))
        act_.WriteLine(Columns({}, {}, {}) + piece.leftJustified(kTextWidth, QLatin1Char(' ')) +
                       QLatin1Char('|'));
    }
    xmlErrors_.clear();
  }
  if (sectionStarted_)
    act_.WriteLines({RuleLine(QLatin1Char('-'), kRuleLength), TotalLine(sum_),
                     RuleLine(QLatin1Char('-'), kShortRuleLength)});
  else
    act_.WriteLine(NothingListedLine(pass_));
  const Money total = sum_;
  sum_ = Money();
  sectionStarted_ = false;
  return total;
}

}  // namespace kelmo
