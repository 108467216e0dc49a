// The reference files of a package: employees, departments, holdings.
#include "reference_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>

#include "domain/folder_archive.h"
#include "domain/package_files.h"
#include "filenames/file_lookup.h"
#include "firebird/fb_database.h"
#include "firebird/fb_statement.h"
#include "reference_elements.h"

namespace kelmo {
namespace {

// A column list without values. Prepare passes it through InsertWithValues, and the same text
// heads the message of a refused insert, so the parameter names below must match these columns.
const QString kEmployeeInsert = QStringLiteral(
    "insert into vrachi (emp_id, spec_code, md_code, surname, name, patr_name, birth_dt, "
    "start_date, end_date, mcod, category_code)");

// Used the same way as kEmployeeInsert through InsertWithValues, and the department parameters are
// bound under these column names.
const QString kDepartmentInsert =
    QStringLiteral("insert into departament (dep_code, name, from_dt, to_dt, mcod, type, address)");

// Ends the step of a file after its failure was shown.
struct StepEnded {};

// A date parameter of a DD.MM.YYYY text: null when empty; a text that is no
// date fails the statement it is bound to.
QVariant DateParam(const QString& text) {
  // An empty text binds null, so an absent date is stored as null rather than failing.
  if (text.isEmpty()) return {};
  const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
  if (!date.isValid()) throw XmlValueError(("'" + text + "' is not a valid date").toStdString());
  // A valid date is bound as a timestamp at midnight, which StoredDate reads back as the same
  // DD.MM.YYYY text.
  return QDateTime(date, QTime(0, 0));
}

QVariant NullIfEmpty(const QString& text) {
  return text.isEmpty() ? QVariant() : QVariant(text);
}

// Stored values as the comparisons read them: a null number is 0, a null
// text or date the empty text; dates as DD.MM.YYYY.
int StoredInt(const QVariant& v) {
  return v.isNull() ? 0 : v.toInt();
}
QString StoredText(const QVariant& v) {
  return v.isNull() ? QString() : v.toString();
}
QString StoredDate(const QVariant& v) {
  return v.isNull() ? QString() : v.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
}

// The key of an employee: its EMP_ID as a number.
qlonglong EmployeeKey(const QString& empId) {
  bool ok = false;
  const qlonglong key = empId.toLongLong(&ok);
  // A text that is no integer fails the employee before any statement is run. Walk catches this
  // and ends the employees.
  if (!ok) throw XmlValueError(("'" + empId + "' is not a valid integer value").toStdString());
  return key;
}

// An insert's values as the message of a refused insert shows them.
QString ShownValues(const QVariantList& values) {
  // Null shows as null, a text is quoted, and anything else goes through toString. The values {12,
  // "A", null} show as "values(12, 'A', null)".
  QStringList shown;
  for (const QVariant& v : values) {
    if (v.isNull())
      shown << QStringLiteral("null");
    else if (v.typeId() == QMetaType::QString)
      shown << QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    else
      shown << v.toString();
  }
  return QStringLiteral("values(") + shown.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The reference files' names for the sender: "EMP_LIST_<n>.XML",
// "DEP_LIST_<n>.XML", "HOLDING.XML", and the element each holds per record.
struct ReferenceNames {
  QString Employees, Departments, Holdings;
};

ReferenceNames NamesOf(const rSender& sender) {
  // Sender number 7 gives "EMP_LIST_7.XML" and "DEP_LIST_7.XML". The holdings name does not depend
  // on the sender.
  const QString n = QString::number(sender.Number);
  return {QStringLiteral("EMP_LIST_") + n + QStringLiteral(".XML"),
          QStringLiteral("DEP_LIST_") + n + QStringLiteral(".XML"), QStringLiteral("HOLDING.XML")};
}

// Run drives the whole load: it finds the package folder, then walks employees and departments
// element by element and writes the holdings. The inputs, the services and the tag reader are held
// by reference, so they must outlive the loader.
class ReferenceLoader {
 public:
  ReferenceLoader(const XmlLoadInputs& in, const XmlLoadServices& sv, const TagReader& tags,
                  int adresat)
      : in_(in), sv_(sv), tags_(tags), adresat_(adresat) {}

  void Run();

 private:
  // The number of elements of the name: the whole file is read once before
  // anything of it is written, so a damaged file writes nothing.
  int Count(const QString& path, const char* name) const;
  // Streams the elements of the name into `store`, with the progress of
  // `caption`. A failure at an element is shown (`messageHead`, the
  // element's key, a line break and its position from 0) and ends the walk:
  // false. A refused file raises.
  bool Walk(const QString& path, const char* name, const QString& caption,
            const QString& messageHead, const std::function<void(const XmlNode&)>& store);
  void StoreEmployee(const Employee& e);
  void StoreDepartment(const Department& d);
  void Holdings(const QString& path);
  // Copies the file into the registry folder's "temp" unless a file of that
  // name is there, then deletes it. Failures are passed over.
  void MoveToTemp(const QString& path, const QString& name) const;
  // Messages go out with an empty title and no icon, and never stop the load themselves.
  void Show(const QString& text) const { sv_.User.Message(QString(), text, RunMessageIcon::None); }

  const XmlLoadInputs& in_;
  const XmlLoadServices& sv_;
  const TagReader& tags_;
  const int adresat_;
  // Set by Run before any file is walked; MoveToTemp needs it.
  QString temp_;
};

int ReferenceLoader::Count(const QString& path, const char* name) const {
  int count = 0;
  // Streams the whole file once and counts only elements of the name. A refused file raises here,
  // before any element is stored.
  StreamXmlFile(path, {name}, [&count](XmlNode&&) { ++count; });
  return count;
}

void ReferenceLoader::MoveToTemp(const QString& path, const QString& name) const {
  const QString target = temp_ + QLatin1Char('/') + name;
  // Only the package's own regular file is copied, never through a link nor
  // waiting on what was put under its name since.
  if (!QFileInfo::exists(target) && IsPlainFile(path)) CopyWhole(path, target);
  // The package's file is removed whether or not it was copied, so a copy already in temp keeps
  // the older content.
  QFile::remove(path);
}

void ReferenceLoader::Run() {
  const PackageLists& lists = sv_.Lists;
  // With no sender, an addressee out of range or an addressee without files, nothing is read and
  // no folder is made.
  if (lists.SenderList.isEmpty()) return;
  const rSender& sender = lists.SenderList.first();
  if (adresat_ < 0 || adresat_ >= sender.Adresats.size()) return;
  const rAdresat& a = sender.Adresats[adresat_];
  if (a.Files.isEmpty()) return;
  temp_ = in_.RegistryFolder + QStringLiteral("/temp");
  // A formation keeps the insurer export's folder of the addressee.
  if (!in_.Receiving) {
    // A fund gets a fixed folder name. An insurer found by its package code gets its
    // WhoDetailCode. Any other addressee gets no folder.
    QString word;
    if (a.Kind == PartyKind::Fund)
      word = QStringLiteral("Иногородние");
    else if (const Insurer* insurer = InsurerOfPackageCode(a.Code))
      word = QString::number(insurer->WhoDetailCode);
    if (!word.isEmpty()) QDir().mkpath(temp_ + QLatin1Char('/') + word);
  }
  // The package's own folder is named after the SourceName of the addressee's first file.
  const QString folder = temp_ + QLatin1Char('/') + a.Files.first().SourceName;
  const ReferenceNames names = NamesOf(sender);
  // References into `names`, which lives until the end of Run.
  const QString& employees = names.Employees;
  const QString& departments = names.Departments;
  const QString& holdings = names.Holdings;
  if (const QString path = FindFileNoCase(folder, employees); !path.isEmpty()) {
    // The file moves only when every employee was read.
    if (Walk(path, "EMPLOYEE", QStringLiteral("Загрузка справочника врачей..."), QString(),
             [this](const XmlNode& node) { StoreEmployee(ReadEmployee(node, tags_)); }))
      MoveToTemp(path, employees);
  }
  if (const QString path = FindFileNoCase(folder, departments); !path.isEmpty()) {
    // The result of Walk is not used here, so the department file moves even when a department
    // failed. A failure at the third department, with code 5, shows "dep\r5\r2".
    Walk(path, "DEPARTMENT", QStringLiteral("Загрузка справочника отделений.."),
         QStringLiteral("dep\r"),
         [this](const XmlNode& node) { StoreDepartment(ReadDepartment(node, tags_)); });
    MoveToTemp(path, departments);
  }
  if (const QString path = FindFileNoCase(folder, holdings); !path.isEmpty()) {
    // Holdings have no Walk, so any failure leaves Run at once. The holding file, the package's
    // registry files and the folder then stay.
    Holdings(path);
    MoveToTemp(path, holdings);
  }
  // Reached only when nothing above raised.
  DeleteFirstPackageXml(lists, folder, adresat_);
  // The folder stays when a file is left in it.
  QDir().rmdir(folder);
}

bool ReferenceLoader::Walk(const QString& path, const char* name, const QString& caption,
                           const QString& messageHead,
                           const std::function<void(const XmlNode&)>& store) {
  // Count both gives the progress total and reads the whole file first, so a refused file raises
  // before anything of it is written.
  sv_.User.BeginPhase(caption, Count(path, name));
  int position = 0;
  QString current;
  try {
    StreamXmlFile(path, {name}, [&](XmlNode&& node) {
      // The key is taken before storing, so a failure names the element being stored. `position`
      // counts only stored elements, so it is that element's place from 0.
      current = KeyTextOf(node);
      store(node);
      sv_.User.StepRecord();
      ++position;
    });
  } catch (const XmlFileRefused&) {
    // A refused file goes on to the caller unchanged. Every other std::exception is shown and ends
    // the walk.
    throw;
  } catch (const std::exception&) {
    Show(messageHead + current + QLatin1Char('\r') + QString::number(position));
    return false;
  }
  return true;
}

void ReferenceLoader::StoreEmployee(const Employee& e) {
  // A non-numeric EMP_ID raises here. Walk catches it and ends the employees, so their file stays.
  const qlonglong key = EmployeeKey(e.EmpId);
  FbStatement find(sv_.Db, &sv_.Tr);
  find.Prepare(QStringLiteral(
      "select v.emp_id, v.md_code, v.surname, v.name, v.patr_name, v.mcod, v.spec_code, "
      "v.category_code, v.birth_dt, v.start_date from vrachi v where v.emp_id=:id"));
  find.Set(QStringLiteral("id"), key);
  find.Exec();
  // A null EMP_ID from the look-up is taken as no stored employee.
  if (find.Value(QStringLiteral("EMP_ID")).isNull()) {
    // The values are kept apart from the statement so the message of a refused insert can show
    // them. The dates in them are still texts.
    const QVariantList values{key,
                              e.SpecCode,
                              e.MdCode,
                              e.Surname,
                              e.Name,
                              e.PatrName,
                              NullIfEmpty(e.BirthDt),
                              NullIfEmpty(e.StartDate),
                              NullIfEmpty(e.EndDate),
                              e.Mcod,
                              e.CategoryCode};
    // A refused insert is shown and the employees go on.
    try {
      FbStatement insert(sv_.Db, &sv_.Tr);
      insert.Prepare(InsertWithValues(kEmployeeInsert));
      const char* columns[] = {"emp_id",   "spec_code", "md_code",      "surname",
                               "name",     "patr_name", "birth_dt",     "start_date",
                               "end_date", "mcod",      "category_code"};
      // Indexes 6 to 8 are birth_dt, start_date and end_date. Their texts go through DateParam
      // inside the try, so a bad date is shown like a refused insert and the walk goes on.
      for (int i = 0; i < 11; ++i) {
        const bool date = i >= 6 && i <= 8;
        insert.Set(QString::fromLatin1(columns[i]),
                   date ? DateParam(StoredText(values[i])) : values[i]);
      }
      insert.Exec();
    } catch (const std::exception& error) {
      Show(kEmployeeInsert + QLatin1Char('\r') + ShownValues(values) + QLatin1Char('\r') +
           QString::fromUtf8(error.what()));
    }
    // A new employee ends here. The comparison below applies only to a stored one.
    return;
  }
  auto stored = [&find](const char* column) { return find.Value(QString::fromLatin1(column)); };
  // Stored values are converted to the same form as the file's. End date is not compared, because
  // of the rule below.
  const bool same =
      StoredInt(stored("MD_CODE")) == e.MdCode && StoredText(stored("SURNAME")) == e.Surname &&
      StoredText(stored("NAME")) == e.Name && StoredText(stored("PATR_NAME")) == e.PatrName &&
      StoredInt(stored("MCOD")) == e.Mcod && StoredInt(stored("SPEC_CODE")) == e.SpecCode &&
      StoredInt(stored("CATEGORY_CODE")) == e.CategoryCode &&
      StoredDate(stored("BIRTH_DT")) == e.BirthDt &&
      StoredDate(stored("START_DATE")) == e.StartDate;
  // An employee who left is written every time a package brings him.
  if (e.EndDate.isEmpty() && same) return;
  FbStatement update(sv_.Db, &sv_.Tr);
  update.Prepare(QStringLiteral(
      "update vrachi v set v.end_date=:end_date, v.spec_code=:spec_code, v.MD_CODE=:md_code, "
      "v.SURNAME=:surname, v.NAME=:name, v.PATR_NAME=:patr_name, v.MCOD=:mcod, "
      "v.CATEGORY_CODE=:category_code, v.BIRTH_DT=:birth_dt, v.START_DATE=:start_date "
      "where v.emp_id=:id"));
  // Neither DateParam nor Exec is caught here. A bad date or a refused update ends the employees
  // through Walk.
  update.Set(QStringLiteral("end_date"), DateParam(e.EndDate));
  // The update binds SpecCodeOnUpdate, while the insert and the comparison use SpecCode.
  update.Set(QStringLiteral("spec_code"), e.SpecCodeOnUpdate);
  update.Set(QStringLiteral("md_code"), e.MdCode);
  update.Set(QStringLiteral("surname"), e.Surname);
  update.Set(QStringLiteral("name"), e.Name);
  update.Set(QStringLiteral("patr_name"), e.PatrName);
  update.Set(QStringLiteral("mcod"), e.Mcod);
  update.Set(QStringLiteral("category_code"), e.CategoryCode);
  update.Set(QStringLiteral("birth_dt"), DateParam(e.BirthDt));
  update.Set(QStringLiteral("start_date"), DateParam(e.StartDate));
  update.Set(QStringLiteral("id"), key);
  update.Exec();
}

void ReferenceLoader::StoreDepartment(const Department& d) {
  FbStatement find(sv_.Db, &sv_.Tr);
  find.Prepare(
      QStringLiteral("select d.dep_code, d.name, d.from_dt, d.to_dt, d.mcod, d.type, d.address "
                     "from departament d where d.dep_code=:dep"));
  find.Set(QStringLiteral("dep"), d.DepCode);
  find.Exec();
  // The insert is not wrapped in a try, so a refused department goes to Walk and ends the
  // departments.
  if (find.Value(QStringLiteral("DEP_CODE")).isNull()) {
    FbStatement insert(sv_.Db, &sv_.Tr);
    insert.Prepare(InsertWithValues(kDepartmentInsert));
    insert.Set(QStringLiteral("dep_code"), d.DepCode);
    insert.Set(QStringLiteral("name"), d.Name);
    insert.Set(QStringLiteral("from_dt"), DateParam(d.FromDt));
    insert.Set(QStringLiteral("to_dt"), DateParam(d.ToDt));
    insert.Set(QStringLiteral("mcod"), d.Mcod);
    insert.Set(QStringLiteral("type"), d.Type);
    // An empty address is stored as null on insert. StoredText reads null back as empty, so the
    // next load finds it unchanged.
    insert.Set(QStringLiteral("address"), NullIfEmpty(d.Address));
    insert.Exec();
  } else {
    auto stored = [&find](const char* column) { return find.Value(QString::fromLatin1(column)); };
    // Dates are compared for presence only: two given dates never differ.
    const bool changed =
        stored("FROM_DT").isNull() != d.FromDt.isEmpty() ||
        stored("TO_DT").isNull() != d.ToDt.isEmpty() || StoredInt(stored("MCOD")) != d.Mcod ||
        StoredInt(stored("TYPE")) != d.Type || StoredText(stored("NAME")) != d.Name ||
        StoredText(stored("ADDRESS")) != d.Address;
    // Nothing is written for a department that matches what is stored.
    if (changed) {
      FbStatement update(sv_.Db, &sv_.Tr);
      update.Prepare(QStringLiteral(
          "update departament d set d.name=:name, d.from_dt=:from_dt, d.to_dt=:to_dt, "
          "d.mcod=:mcod, d.type=:type, d.address=:adr\rwhere d.dep_code=:dep"));
      update.Set(QStringLiteral("name"), d.Name);
      update.Set(QStringLiteral("from_dt"), DateParam(d.FromDt));
      update.Set(QStringLiteral("to_dt"), DateParam(d.ToDt));
      update.Set(QStringLiteral("mcod"), d.Mcod);
      update.Set(QStringLiteral("type"), d.Type);
      // On update the address is bound as given, with no null for an empty text.
      update.Set(QStringLiteral("adr"), d.Address);
      update.Set(QStringLiteral("dep"), d.DepCode);
      update.Exec();
    }
  }
  // A department without profiles keeps its stored ones.
  if (d.Profiles.empty()) return;
  // Reads the stored profiles once, inserts those of the file that are not stored, and then
  // deletes the stored ones the file lacks. Stored {1, 2} against file {2, 3} inserts 3 and
  // deletes 1.
  std::vector<int> stored;
  FbStatement profiles(sv_.Db, &sv_.Tr);
  profiles.Prepare(QStringLiteral("select pl.profile from profile_list pl where pl.dep_code=:dep"));
  profiles.Set(QStringLiteral("dep"), d.DepCode);
  profiles.ExecRows([&stored](const FbRow& row) { stored.push_back(row.Value(0).toInt()); });
  // Prepared once and rebound for each profile. The same holds for the delete below.
  FbStatement insert(sv_.Db, &sv_.Tr);
  insert.Prepare(
      QStringLiteral("insert into profile_list (profile, dep_code) values(:profile, :dep)"));
  for (const int profile : d.Profiles) {
    if (std::find(stored.begin(), stored.end(), profile) != stored.end()) continue;
    insert.Set(QStringLiteral("profile"), profile);
    insert.Set(QStringLiteral("dep"), d.DepCode);
    insert.Exec();
  }
  FbStatement remove(sv_.Db, &sv_.Tr);
  remove.Prepare(
      QStringLiteral("delete from profile_list p where p.dep_code=:dep and p.profile=:profile"));
  for (const int profile : stored) {
    if (std::find(d.Profiles.begin(), d.Profiles.end(), profile) != d.Profiles.end()) continue;
    remove.Set(QStringLiteral("dep"), d.DepCode);
    remove.Set(QStringLiteral("profile"), profile);
    remove.Exec();
  }
}

void ReferenceLoader::Holdings(const QString& path) {
  // The count itself is discarded. The call reads the whole file first, so a refused file raises
  // before any holding is written.
  Count(path, "HOLDING");
  FbStatement drugs(sv_.Db, &sv_.Tr);
  // The statement matches on ID, so a holding already stored is overwritten without comparison and
  // a new one is inserted.
  drugs.Prepare(
      QStringLiteral("UPDATE OR INSERT INTO SPR_LEKAR_TRN (ID, NAME_RUS, NAME_LATIN, INN_ID)\r"
                     "VALUES (:ID, :NAME_RUS, :NAME_LATIN, :INN_ID)\rMATCHING (ID)"));
  StreamXmlFile(path, {"HOLDING"}, [&drugs](XmlNode&& node) {
    // A failure here is not caught, so it leaves Run through Holdings. This matches the raising
    // failures of holdings.
    const Holding h = ReadHolding(node);
    drugs.Set(QStringLiteral("ID"), h.Id);
    drugs.Set(QStringLiteral("NAME_RUS"), h.NameRus);
    drugs.Set(QStringLiteral("NAME_LATIN"), h.NameLatin);
    drugs.Set(QStringLiteral("INN_ID"), h.InnId);
    drugs.Exec();
  });
}

}  // namespace

// Checks the same folder that Run uses, but creates no folder and moves nothing. Each file found
// is streamed whole with an empty callback, so only a refused file raises. Paths come back in the
// order employees, departments, holdings.
QStringList CheckReferenceFiles(const XmlLoadInputs& in, const PackageLists& lists, int adresat) {
  QStringList checked;
  if (lists.SenderList.isEmpty()) return checked;
  const rSender& sender = lists.SenderList.first();
  if (adresat < 0 || adresat >= sender.Adresats.size()) return checked;
  const rAdresat& a = sender.Adresats[adresat];
  if (a.Files.isEmpty()) return checked;
  const QString folder = in.RegistryFolder + QStringLiteral("/temp/") + a.Files.first().SourceName;
  const ReferenceNames names = NamesOf(sender);
  const std::pair<const QString&, const char*> files[] = {{names.Employees, "EMPLOYEE"},
                                                          {names.Departments, "DEPARTMENT"},
                                                          {names.Holdings, "HOLDING"}};
  for (const auto& [name, element] : files) {
    const QString path = FindFileNoCase(folder, name);
    if (path.isEmpty()) continue;
    // The callback is empty. The stream serves only to read the file through, so a refused file
    // raises here.
    StreamXmlFile(path, {element}, [](XmlNode&&) {});
    checked << path;
  }
  return checked;
}

void LoadReferenceFiles(const XmlLoadInputs& in, const XmlLoadServices& services,
                        const TagReader& tags, int adresat) {
  // A temporary loader that lives for this one Run only.
  ReferenceLoader(in, services, tags, adresat).Run();
}

}  // namespace kelmo
