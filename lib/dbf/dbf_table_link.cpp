// Field names of a DBF table as named values of the expression language, and
// its record functions. Layer: between the field layer and the expressions
// and indexes.
#include "dbf_table_link.h"

#include <algorithm>
#include <cstdlib>

#include "dbf_expression_tools.h"
#include "table_encryption.h"

namespace kelmo::dbf {

namespace {

// One named value per table field, its name holding both spellings, the bare field name and the
// alias "." name, joined by ";", with the field's width as its width.
class TdfFieldVar : public TdfUserDefFieldVar {
 public:
  // Named by the field's name, and by the table's alias, "." and the name.
  TdfFieldVar(DFO_dBaseFld& table, const TdfDBFFields& field)
      : TdfUserDefFieldVar(field.name + ";" + table.Alias() + "." + field.name, field.width),
        table_(table),
        field_(field) {}

  // Converts the field's raw text from the current record buffer on every call, so the value
  // follows whichever record the table has loaded.
  void Evaluate(TdfExpVariant& value, uint8_t& type) override {
    std::string raw(table_.RawField(field_));
    switch (field_.type) {
      case 'N':
      case 'F':
      case 'I':
      case 'Y': {
        type = etNumber;
        // An 'I' field of exactly 4 raw bytes is read as a signed 32-bit integer through GetLE32;
        // any other size falls through to text parsing.
        if (field_.type == 'I' && raw.size() == 4) {
          value = static_cast<double>(
              static_cast<int32_t>(GetLE32(reinterpret_cast<const uint8_t*>(raw.data()))));
          return;
        }
        // strtod skips leading blanks and yields 0 for blank or unreadable text, so such a field
        // reads as 0 instead of raising.
        value = std::strtod(raw.c_str(), nullptr);
        return;
      }
      case 'D': {
        type = etDate;
        int32_t day = 0;
        // A date that fails to convert, or converts to day 0 or below, becomes kEmptyDate instead
        // of an error.
        try {
          day = exptools::TextToJulian(raw);
        } catch (const EDbfError&) {
          day = 0;
        }
        value = day > 0 ? static_cast<double>(day) : kEmptyDate;
        return;
      }
      case 'L': {
        type = etBoolean;
        // An empty raw field counts as a blank, and so as false.
        char c = raw.empty() ? ' ' : raw[0];
        value = c == 'T' || c == 't' || c == 'Y' || c == 'y';
        return;
      }
      case 'M':
      case 'B':
      case 'G':
        type = etMemo;
        // Memo-type fields are read by field number through the table, not from the raw record
        // text.
        value = table_.ReadMemo(field_.number);
        return;
      default:
        // Any other type, C among them, is the raw text unchanged, padding included.
        type = etText;
        value = raw;
        return;
    }
  }

 private:
  DFO_dBaseFld& table_;
  TdfDBFFields field_;
};

// The table's record functions: RECNO, DELETED, BOF and EOF of the current
// record, and TYPE, LEN and FIELDNO of the field their argument names.
class TdfRecordFunction : public TdfUserDefFunction {
 public:
  // The order of Kind must match kNames in FunctionName, which is indexed by it.
  enum Kind { kRecNo, kDeleted, kBof, kEof, kType, kLen, kFieldNo };
  TdfRecordFunction(DFO_dBaseFld& table, Kind kind) : table_(table), kind_(kind) {}
  std::string FunctionName() const override {
    static const char* const kNames[] = {"RECNO", "DELETED", "BOF",    "EOF",
                                         "TYPE",  "LEN",     "FIELDNO"};
    return kNames[kind_];
  }
  void Evaluate(TdfExpFunction& call, TdfExpVariant& value, uint8_t& type) override {
    switch (kind_) {
      case kRecNo:
        Number(value, type, table_.CurrentRecord());
        return;
      case kDeleted:
        Logical(value, type, table_.CurrentRecordDeleted());
        return;
      case kBof:
        Logical(value, type, table_.Bof());
        return;
      case kEof:
        Logical(value, type, table_.Eof());
        return;
      case kType:
        // FieldByName raises on an unknown name; the answer is the field's one-letter type code.
        value = std::string(1, table_.FieldByName(FieldNameOf(call)).type);
        type = etText;
        return;
      case kLen:
        Number(value, type, table_.FieldByName(FieldNameOf(call)).widthByte);
        return;
      case kFieldNo:
        Number(value, type, table_.FieldNumber(FieldNameOf(call)));
        return;
    }
  }

 private:
  // The first argument's text, upper-cased: the name of a field.
  static std::string FieldNameOf(TdfExpFunction& call) {
    TdfExpVariant name;
    // etAny accepts an argument of any type; it is turned into text and upper-cased, so the lookup
    // sees the name upper-cased whatever case the expression wrote.
    call.Arg(0, etAny, name);
    return exptools::UpperText(VariantToText(name));
  }
  static void Number(TdfExpVariant& value, uint8_t& type, double v) {
    value = v;
    type = etNumber;
  }
  static void Logical(TdfExpVariant& value, uint8_t& type, bool v) {
    value = v;
    type = etBoolean;
  }

  DFO_dBaseFld& table_;
  Kind kind_;
};

}  // namespace

TdfTableExpLink::TdfTableExpLink(DFO_dBaseFld& table) : table_(table) {
  // Registers the seven record functions, then one field variable per field in the table's field
  // list as it stands at construction.
  for (const auto kind :
       {TdfRecordFunction::kRecNo, TdfRecordFunction::kDeleted, TdfRecordFunction::kBof,
        TdfRecordFunction::kEof, TdfRecordFunction::kType, TdfRecordFunction::kLen,
        TdfRecordFunction::kFieldNo})
    AddFunction(std::make_unique<TdfRecordFunction>(table, kind));
  for (const TdfDBFFields& field : table.Fields()) {
    AddFieldVars(std::make_shared<TdfFieldVar>(table, field));
  }
}

bool TdfTableExpLink::LoadRecord(int32_t record) {
  // Record numbers start at 1; an out-of-range number answers false without moving the table.
  if (record < 1 || record > table_.RecordCount()) return false;
  // Calls the base class's GoTo directly, bypassing any override, and reports success only if the
  // table actually landed on that record.
  table_.DFO_dBaseFld::GoTo(record);
  return table_.CurrentRecord() == record;
}

bool TdfTableExpLink::UseSavedRecord(bool saved) {
  // A repeated call with the same flag changes nothing and answers that flag.
  if (saved == usingSaved_) return saved;
  if (saved) {
    const std::vector<uint8_t>& s = table_.SavedRecord();
    // Without a saved image or a current record the switch is refused and the live buffer stays in
    // place.
    if (s.empty() || table_.CurrentRecord() < 1) return false;
    // The saved image is copied so the table's own saved record can change without moving the
    // buffer in use; previous_ keeps the live buffer for UseSavedRecord(false) to restore.
    savedCopy_ = s;
    previous_ = table_.RecordBuffer();
    table_.SetRecordBuffer(savedCopy_.data());
  } else {
    table_.SetRecordBuffer(previous_);
  }
  usingSaved_ = saved;
  return saved;
}

void TdfTableExpLink::CipherPage(uint8_t* buffer, int32_t count, bool encode) {
  if (!table_.IsEncrypted()) return;
  const std::string& password = encode ? table_.WritePassword() : table_.ReadPassword();
  // Works in 512-byte blocks, the last one shorter: a count of 1300 gives blocks of 512, 512 and
  // 276, each handled with the write password when encoding and the read password when decoding.
  for (int32_t at = 0; at < count; at += 512) {
    EncryptTableBuffer(password, buffer + at, buffer + at, std::min(512, count - at), encode);
  }
}

void TdfTableExpLink::ReCipherPage(uint8_t* buffer, int32_t count) {
  for (int32_t at = 0; at < count; at += 512) {
    int32_t n = std::min(512, count - at);
    // Each block is deciphered with the read password and then enciphered with the write password,
    // moving the page from one password to the other.
    EncryptTableBuffer(table_.ReadPassword(), buffer + at, buffer + at, n, false);
    EncryptTableBuffer(table_.WritePassword(), buffer + at, buffer + at, n, true);
  }
}

bool TdfTableExpLink::FieldLayout(const std::string& name, int& length, int& decimals) {
  int number = 0;
  // An unknown field answers false and leaves length and decimals untouched.
  if (!table_.FindField(name, number)) return false;
  length = table_.FieldWidth(number);
  decimals = table_.FieldDecimals(number);
  return true;
}

}  // namespace kelmo::dbf
