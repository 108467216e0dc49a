// The tables of the domain codes.
#include "domain_codes.h"

namespace kelmo {

namespace {

struct PayKindRow {
  PayKind kind;
  const char* listText;
  const char* folderWord;  // empty: not taken by the reception run
};

// The rows are in the payment list's order. The list texts and folder words come out in this
// order, while RowOf finds a row by kind, whatever its position.
constexpr PayKindRow kPayKinds[] = {
    {PayKind::Oms, "ОМС", "ОМС"},
    {PayKind::Budget, "бюджет", ""},
    {PayKind::PaidServices, "платные услуги", ""},
    {PayKind::Dms, "ДМС", ""},
    {PayKind::Other, "другое", ""},
    {PayKind::Vmp, "ВМП", "ВМП"},
    {PayKind::Rehabilitation, "Реабилитация", "Реабилитация"},
};

// A linear search over the seven rows. None has no row, so it yields null, and PayFolderWordOf
// turns that into an empty string.
const PayKindRow* RowOf(PayKind kind) {
  for (const PayKindRow& row : kPayKinds)
    if (row.kind == kind) return &row;
  return nullptr;
}

struct StacTypeRow {
  const char* actPrefix;
  const char* headLine;
  const char* folderWord;
  const char* careKind;
};

// Indexed by type number minus one, so the rows must stay in the order of StacType's numbers 1..4.
constexpr StacTypeRow kStacTypes[] = {
    {"Кр", "Тип стационара: круглосуточный.", "Стационар", "стационарная медицинская помощь"},
    {"ДнПол", "Тип стационара: дневной при поликлинике.", "СтДнПол",
     "дневной стационар при поликлинике"},
    {"Дом", "Тип стационара: на дому.", "СтДом", "дневной стационар на дому"},
    {"ДнСт", "Тип стационара: дневной при стационаре.", "СтДнСт",
     "дневной стационар при стационаре"},
};

const StacTypeRow& RowOf(StacType type) {
  const int n = Number(type);
  // A number outside 1..4 falls back to the first row, round-the-clock: 7 gives index 0, and 2
  // gives index 1.
  return kStacTypes[(n >= 1 && n <= 4 ? n : 1) - 1];
}

// Each row's values follow Insurer's fields in order: Who_Detail code, exchange code, package
// code, number, then the five names.
constexpr std::array<Insurer, 2> kInsurers{{
    {2778, 45001, "S45001", 1, "Бервинта", "Бервинта-Кредо", "Бервинта", "Бервинта-Кредо",
     "Бервинта Кредо"},
    {2779, 45002, "S45002", 2, "ЗНТ", "Зентария медицина", "Тальви", "ЗНТ-Медицина",
     "ООО \"Зентариямедицина\""},
}};

constexpr HomeRegion kHomeRegion{"T45", 45, "ТТФОМС", "ТФОМС (иногородние)", "1137"};

}  // namespace

QString PassWord(Population population) {
  return population == Population::Local ? QStringLiteral("(мест.)") : QStringLiteral("(иног.)");
}

PayKind PayKindOfCode(int code) {
  // The cast is taken only for 1..7, the enum's own values. 0, 8 or a negative number gives None.
  return code >= 1 && code <= 7 ? static_cast<PayKind>(code) : PayKind::None;
}

int ListIndexOf(PayKind kind) {
  // The index is the code minus one, so Oms 1 gives 0 and None gives -1.
  return Code(kind) - 1;
}

PayKind PayKindOfListIndex(int index) {
  // -1 maps to code 0, and any index past 6 to a code above 7, so both give None.
  return PayKindOfCode(index + 1);
}

QStringList PayKindListTexts() {
  QStringList texts;
  for (const PayKindRow& row : kPayKinds) texts.append(QString::fromUtf8(row.listText));
  return texts;
}

QString PayFolderWordOf(PayKind kind) {
  const PayKindRow* row = RowOf(kind);
  return row ? QString::fromUtf8(row->folderWord) : QString();
}

QStringList PayFolderWords() {
  QStringList words;
  for (const PayKindRow& row : kPayKinds)
    if (*row.folderWord != '\0') words.append(QString::fromUtf8(row.folderWord));
  return words;
}

bool TakenByReceptionRun(PayKind kind) {
  // Follows the table alone: a kind is taken exactly when its row has a folder word.
  return !PayFolderWordOf(kind).isEmpty();
}

QString ActPrefix(StacType type) {
  return QString::fromUtf8(RowOf(type).actPrefix);
}

QString StacTypeLine(StacType type) {
  return QString::fromUtf8(RowOf(type).headLine);
}

QString StacFolderWordOf(StacType type) {
  return QString::fromUtf8(RowOf(type).folderWord);
}

QString CareKindOf(StacType type) {
  return QString::fromUtf8(RowOf(type).careKind);
}

QString DayUnitTextOf(StacType type) {
  return type == StacType::RoundTheClock ? QStringLiteral("к/дн.") : QStringLiteral("п/дн.");
}

const std::array<Insurer, 2>& Insurers() {
  return kInsurers;
}

const Insurer* InsurerOfWhoDetail(int whoDetailCode) {
  for (const Insurer& insurer : kInsurers)
    if (insurer.WhoDetailCode == whoDetailCode) return &insurer;
  return nullptr;
}

const Insurer* InsurerOfPackageCode(const QString& packageCode) {
  for (const Insurer& insurer : kInsurers)
    if (packageCode == QLatin1String(insurer.PackageCode)) return &insurer;
  return nullptr;
}

const Insurer* InsurerOfPolicyCode(const QString& policyCode) {
  const QString code = policyCode.trimmed();
  // The trimmed text is compared with the code's decimal text. " 2778 " matches, but "02778" or
  // "2778.0" does not.
  for (const Insurer& insurer : kInsurers)
    if (code == QString::number(insurer.WhoDetailCode)) return &insurer;
  return nullptr;
}

const HomeRegion& TheHomeRegion() {
  return kHomeRegion;
}

int WhoDetail::OwnSmoCode() const {
  const Insurer* insurer = InsurerEntry();
  // 0 when Who_Detail names no insurer, such as 1 for an institution or 2 for the fund.
  return insurer ? insurer->ExchangeCode : 0;
}

}  // namespace kelmo
