// Workbooks: the .xlsx package's workbook, relationships, content types,
// shared strings and styles around the sheets (see workbook.h).
#include "workbook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <set>

#include "number_text.h"
#include "package_zip.h"
#include "sheet_part.h"
#include "workbook_error.h"
#include "xml_stream.h"

namespace kelmo::workbook {

namespace {

// Relationship types and content types written into the workbook's relationships and
// [Content_Types].xml when a part is added.
constexpr const char* kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kSheetType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
constexpr const char* kStringsType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
constexpr const char* kStylesType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
constexpr const char* kSheetContent =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr const char* kStringsContent =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
constexpr const char* kStylesContent =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";

// Types are matched by suffix, so any URI ending in, for example, "/worksheet" is accepted,
// whatever namespace comes before it.
bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// "xl/workbook.xml" gives "xl/"; a name without '/' gives "".
std::string Folder(const std::string& part) {
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target relative to the folder of the part that names it.
std::string ResolveTarget(const std::string& base, const std::string& target) {
  if (!target.empty() && target.front() == '/') return target.substr(1);
  std::vector<std::string> parts;
  std::string path = base + target, item;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (item == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!item.empty() && item != ".") {
        parts.push_back(item);
      }
      item.clear();
    } else {
      item += path[i];
    }
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
std::string RelsPartOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
  return folder + "_rels/" + name + ".rels";
}

// The target of a part as written in the workbook's relationships.
std::string RelativeTo(const std::string& folder, const std::string& part) {
  if (part.rfind(folder, 0) == 0) return part.substr(folder.size());
  return "/" + part;
}

std::string Dump(xmlDoc* doc) {
  return DumpWithMarks(doc, {});
}

// The first "rIdN" that no relationship uses: one pass over them.
std::string NewRelId(xmlNode* rels) {
  std::set<std::string> used;
  for (xmlNode* r : Children(rels, "Relationship")) used.insert(Attr(r, "Id"));
  for (size_t n = 1;; ++n) {
    std::string id = "rId" + std::to_string(n);
    if (!used.count(id)) return id;
  }
}

// An XML text that may declare a document type: one in UTF-8 that holds the
// declaration's keyword, or one in UTF-16, which a byte search cannot see
// into. Pictures and other binary parts begin otherwise and are copied as
// they are.
bool MayHoldDocumentType(std::string_view bytes) {
  if (bytes.size() >= 2 &&
      ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF') ||
       (bytes[0] == '<' && bytes[1] == '\0') || (bytes[0] == '\0' && bytes[1] == '<')))
    return true;
  std::string_view text = bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '<' &&
         text.find("<!DOCTYPE") != std::string_view::npos;
}

// A part name that is safe to keep and write back: relative, "/"-separated,
// without empty, "." or ".." steps, backslashes or control characters.
bool SafePartName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  size_t start = 0;
  // The pass at i == size checks the last step.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && (static_cast<unsigned char>(name[i]) < 0x20 || name[i] == '\\'))
      return false;
    if (i == name.size() || name[i] == '/') {
      const std::string_view step = name.substr(start, i - start);
      if (step.empty() || step == "." || step == "..") return false;
      start = i + 1;
    }
  }
  return true;
}

void AddRelationship(xmlNode* rels, const std::string& id, const char* type,
                     const std::string& target) {
  xmlNode* r = xmlNewChild(rels, rels->ns, BAD_CAST "Relationship", nullptr);
  xmlNewProp(r, BAD_CAST "Id", BAD_CAST id.c_str());
  xmlNewProp(r, BAD_CAST "Type", BAD_CAST type);
  xmlNewProp(r, BAD_CAST "Target", BAD_CAST target.c_str());
}

// Adds nothing when an Override with the same PartName already exists. PartName is written with a
// leading '/'.
void AddOverride(xmlNode* types, const std::string& part, const char* content) {
  for (xmlNode* o : Children(types, "Override"))
    if (Attr(o, "PartName") == "/" + part) return;
  xmlNode* o = xmlNewChild(types, types->ns, BAD_CAST "Override", nullptr);
  xmlNewProp(o, BAD_CAST "PartName", BAD_CAST("/" + part).c_str());
  xmlNewProp(o, BAD_CAST "ContentType", BAD_CAST content);
}

// The node is freed, so the caller must not use it afterwards.
void RemoveNode(xmlNode* node) {
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

}  // namespace

// The smallest package Load accepts: content types, a root relationship to the workbook, a
// workbook with one sheet, and relationships to that sheet and to the styles. No shared-strings
// part is included; Entries adds one when saving.
PackageParts NewWorkbookParts() {
  PackageParts parts;
  parts["[Content_Types].xml"] =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
      R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
      R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
      R"(</Types>)";
  parts["_rels/.rels"] =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
      R"(</Relationships>)";
  parts["xl/workbook.xml"] =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      R"(<bookViews><workbookView activeTab="0"/></bookViews>)"
      R"(<sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  parts["xl/_rels/workbook.xml.rels"] =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
      R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
      R"(</Relationships>)";
  parts["xl/styles.xml"] = CellStyles::NewPartXml();
  parts["xl/worksheets/sheet1.xml"] = NewSheetPartXml();
  return parts;
}

Workbook::~Workbook() = default;

// Sheet(index) throws for an index out of range before anything changes. The workbook's sheet
// entries are matched by the old name, not by relationship id, and the new name is not checked
// against the other sheets.
void Workbook::RenameSheet(size_t index, const std::string& name) {
  Worksheet& sheet = Sheet(index);
  xmlNode* wbRoot = xmlDocGetRootElement(workbookDoc_.get());
  for (xmlNode* s : Children(FirstChild(wbRoot, "sheets"), "sheet"))
    if (Attr(s, "name") == sheet.Name()) xmlSetProp(s, BAD_CAST "name", BAD_CAST name.c_str());
  sheet.SetName(name);
}

std::unique_ptr<Workbook> Workbook::Create() {
  auto wb = std::unique_ptr<Workbook>(new Workbook());
  // The label passed to Load appears in its error messages in place of a path.
  wb->Load(NewWorkbookParts(), "Книга");
  return wb;
}

std::unique_ptr<Workbook> Workbook::FromParts(PackageParts parts, const std::string& label) {
  auto wb = std::unique_ptr<Workbook>(new Workbook());
  wb->Load(std::move(parts), label);
  return wb;
}

namespace {

// The first bytes of the file under the name, which says what kind of
// workbook it is. The name may stand in a folder copied from anyone's medium:
// it is opened without waiting (a FIFO or a device there would keep the open
// waiting for a peer) and read only when it is a regular file.
std::string_view MagicOf(const std::string& path, char (&magic)[4]) {
  int fd = -1;
  do fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) throw WorkbookError("Файл не найден: " + path);
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ssize_t got = 0;
  if (regular) {
    do got = ::pread(fd, magic, sizeof magic, 0);
    while (got < 0 && errno == EINTR);
  }
  ::close(fd);
  if (!regular) throw WorkbookError(path + ": это не обычный файл");
  return std::string_view(magic, static_cast<size_t>(std::max<ssize_t>(got, 0)));
}

}  // namespace

std::unique_ptr<Workbook> Workbook::Open(const std::string& path) {
  char bytes[4] = {};
  const std::string_view magic = MagicOf(path, bytes);
  auto wb = std::unique_ptr<Workbook>(new Workbook());
  // A file with fewer than 4 bytes, or with other leading bytes, falls through to the error.
  if (magic == std::string_view("PK\x03\x04", 4)) {
    wb->Load(ReadZipParts(path), path);
  } else if (magic == std::string_view("\xD0\xCF\x11\xE0", 4)) {
    wb->LoadXls(path);
  } else {
    throw WorkbookError(path + ": файл не является книгой Excel");
  }
  // path_ is set only after a load succeeds.
  wb->path_ = path;
  return wb;
}

// Order matters. Unsafe part names are dropped first. Parts with a document type are re-dumped.
// Then the content types, the root relationships and the workbook and its relationships are
// parsed. Styles are ensured, and shared strings are moved into the pool. Styles, shared strings
// and worksheet parts are then removed from parts_, because saving writes them anew. Every other
// part is kept as bytes and written back unchanged.
void Workbook::Load(PackageParts parts, const std::string& label) {
  parts_ = std::move(parts);
  // Entries whose names climb out of the package or are not plain paths are
  // neither read nor written back.
  std::erase_if(parts_, [](const auto& part) { return !SafePartName(part.first); });
  // A kept XML part with a document type is read (entity declarations refuse
  // the workbook) and kept without it; a part in UTF-16 is kept re-written.
  for (auto& [name, bytes] : parts_)
    if (MayHoldDocumentType(bytes)) bytes = Dump(ParseXmlPart(bytes, label, name).get());
  auto need = [&](const std::string& part) -> const std::string& {
    const auto it = parts_.find(part);
    if (it == parts_.end()) throw WorkbookError(label + ": отсутствует часть " + part);
    return it->second;
  };
  typesDoc_ = ParseXmlPart(need("[Content_Types].xml"), label, "[Content_Types].xml");
  XmlDocPtr rootRels = ParseXmlPart(need("_rels/.rels"), label, "_rels/.rels");
  // When several relationships have the officeDocument type, the last one wins.
  for (xmlNode* r : Children(xmlDocGetRootElement(rootRels.get()), "Relationship"))
    if (EndsWith(Attr(r, "Type"), "/officeDocument"))
      workbookPart_ = ResolveTarget("", Attr(r, "Target"));
  workbookDoc_ = ParseXmlPart(need(workbookPart_), label, workbookPart_);
  const std::string relsPart = RelsPartOf(workbookPart_);
  workbookRelsDoc_ = ParseXmlPart(need(relsPart), label, relsPart);

  const std::string folder = Folder(workbookPart_);
  std::map<std::string, std::pair<std::string, std::string>> rels;  // id -> type, part
  for (xmlNode* r : Children(xmlDocGetRootElement(workbookRelsDoc_.get()), "Relationship")) {
    const std::string type = Attr(r, "Type");
    // External targets are addresses outside the package, so they are not resolved as parts.
    if (Attr(r, "TargetMode") == "External") continue;
    const std::string part = ResolveTarget(folder, Attr(r, "Target"));
    // rels maps a relationship id to its type and resolved part name.
    rels[Attr(r, "Id")] = {type, part};
    if (EndsWith(type, "/sharedStrings")) stringsPart_ = part;
    if (EndsWith(type, "/styles")) stylesPart_ = part;
  }
  xmlNode* types = xmlDocGetRootElement(typesDoc_.get());
  xmlNode* relsRoot = xmlDocGetRootElement(workbookRelsDoc_.get());
  if (stylesPart_.empty() || !parts_.count(stylesPart_)) {
    // A package without styles gets the plain ones.
    stylesPart_ = folder + "styles.xml";
    parts_[stylesPart_] = CellStyles::NewPartXml();
    AddRelationship(relsRoot, NewRelId(relsRoot), kStylesType, RelativeTo(folder, stylesPart_));
    AddOverride(types, stylesPart_, kStylesContent);
  }
  // parts_ holds the styles part here, either the package's own or the one added at 957.
  stylesDoc_ = ParseXmlPart(parts_[stylesPart_], label, stylesPart_);
  try {
    styles_.Load(stylesDoc_.get());
  } catch (const WorkbookError&) {
    throw WorkbookError(label + ": повреждена часть " + stylesPart_);
  }

  // shared[i] is the pool index for the part's i-th string, which is how ReadSheetPart maps "s"
  // cells.
  std::vector<uint32_t> shared;
  if (!stringsPart_.empty()) {
    std::vector<std::string> texts;
    if (!ReadSharedStrings(need(stringsPart_), texts))
      throw WorkbookError(label + ": повреждена часть " + stringsPart_);
    shared.reserve(texts.size());
    for (const auto& t : texts) shared.push_back(strings_.Intern(t));
    // Written anew from the cells at every save.
    parts_.erase(stringsPart_);
  }
  parts_.erase(stylesPart_);

  xmlNode* wbRoot = xmlDocGetRootElement(workbookDoc_.get());
  for (xmlNode* s : Children(FirstChild(wbRoot, "sheets"), "sheet")) {
    std::string id;
    // The sheet's id is taken by the relationships namespace URI rather than by prefix, so any
    // prefix bound to that URI works.
    for (xmlAttr* a = s->properties; a; a = a->next)
      if (std::string_view(reinterpret_cast<const char*>(a->name)) == "id" && a->ns &&
          std::string_view(reinterpret_cast<const char*>(a->ns->href)) == kRelNs)
        id = Attr(s, "id");
    const auto rel = rels.find(id);
    if (rel == rels.end())
      throw WorkbookError(label + ": отсутствует часть листа " + Attr(s, "name"));
    // Entries that are not worksheets stay in parts_ and are written back unchanged.
    if (!EndsWith(rel->second.first, "/worksheet")) continue;  // chart sheets are left alone
    const std::string& part = rel->second.second;
    auto sheet = std::make_unique<Worksheet>(Attr(s, "name"), strings_, styles_);
    ReadSheetPart(*sheet, need(part), shared, label, part);
    parts_.erase(part);  // written anew from the cells at every save
    sheets_.push_back({std::move(sheet), part});
  }
  // A package with no worksheet is refused, even when it has other sheets.
  if (sheets_.empty()) throw WorkbookError(label + ": в книге нет листов");
  for (xmlNode* d : Children(FirstChild(wbRoot, "definedNames"), "definedName"))
    definedNames_.emplace(Attr(d, "name"), Text(d));
  if (xmlNode* view = FirstChild(FirstChild(wbRoot, "bookViews"), "workbookView")) {
    const std::string tab = Attr(view, "activeTab");
    // A non-numeric tab reads as 0, and the value is capped at the last worksheet: "7" with 3
    // sheets gives 2.
    active_ = std::min<size_t>(std::strtoul(tab.c_str(), nullptr, 10), sheets_.size() - 1);
  }
}

Worksheet& Workbook::Sheet(size_t index) {
  // The index is zero-based; the message shows it as one-based.
  if (index >= sheets_.size())
    throw WorkbookError("Нет листа " + std::to_string(index + 1) + " в книге " + path_);
  return *sheets_[index].sheet;
}

Worksheet* Workbook::FindSheet(const std::string& name) {
  for (auto& s : sheets_)
    if (s.sheet->Name() == name) return s.sheet.get();
  return nullptr;
}

Worksheet& Workbook::Sheet(const std::string& name) {
  Worksheet* s = FindSheet(name);
  if (!s) throw WorkbookError("Нет листа " + name + " в книге " + path_);
  return *s;
}

void Workbook::SetActiveSheet(size_t index) {
  Sheet(index);
  active_ = index;
}

// The part name is the first worksheets/sheetN.xml in the workbook's folder that is used neither
// by a kept part nor by a sheet. The sheets' parts left parts_ at load time, so they are checked
// separately: with sheet1 and sheet2, this gives sheet3. The relationship, the content-type
// override and the sheet entry are added, and the sheet is read from a new empty part.
Worksheet& Workbook::AddSheet(const std::string& name) {
  if (FindSheet(name)) throw WorkbookError("Лист " + name + " уже есть в книге " + path_);
  const std::string folder = Folder(workbookPart_);
  std::set<std::string> taken;
  for (const auto& s : sheets_) taken.insert(s.part);
  int n = 1;
  std::string part;
  do part = folder + "worksheets/sheet" + std::to_string(n++) + ".xml";
  while (parts_.count(part) || taken.count(part));
  xmlNode* relsRoot = xmlDocGetRootElement(workbookRelsDoc_.get());
  const std::string id = NewRelId(relsRoot);
  AddRelationship(relsRoot, id, kSheetType, RelativeTo(folder, part));
  AddOverride(xmlDocGetRootElement(typesDoc_.get()), part, kSheetContent);
  xmlNode* wbRoot = xmlDocGetRootElement(workbookDoc_.get());
  xmlNode* sheets = FirstChild(wbRoot, "sheets");
  int sheetId = 0;
  for (xmlNode* s : Children(sheets, "sheet"))
    sheetId = std::max(sheetId, static_cast<int>(ReadIndex(Attr(s, "sheetId"), 65535).value_or(0)));
  xmlNode* s = xmlNewChild(sheets, sheets->ns, BAD_CAST "sheet", nullptr);
  xmlNewProp(s, BAD_CAST "name", BAD_CAST name.c_str());
  xmlNewProp(s, BAD_CAST "sheetId", BAD_CAST std::to_string(sheetId + 1).c_str());
  // The r:id attribute uses any namespace already bound to the relationships URI, or declares "r"
  // on the root.
  xmlNs* r = xmlSearchNsByHref(workbookDoc_.get(), wbRoot, BAD_CAST kRelNs);
  if (!r) r = xmlNewNs(wbRoot, BAD_CAST kRelNs, BAD_CAST "r");
  xmlNewNsProp(s, r, BAD_CAST "id", BAD_CAST id.c_str());
  auto sheet = std::make_unique<Worksheet>(name, strings_, styles_);
  ReadSheetPart(*sheet, NewSheetPartXml(), {}, name, part);
  sheets_.push_back({std::move(sheet), part});
  return *sheets_.back().sheet;
}

std::optional<std::string> Workbook::DefinedName(const std::string& name) const {
  const auto it = definedNames_.find(name);
  if (it == definedNames_.end()) return std::nullopt;
  return it->second;
}

std::pair<Worksheet*, CellRange> Workbook::ResolveRange(const std::string& nameOrAddress,
                                                        Worksheet& current) {
  std::string text = nameOrAddress;
  // A defined name is replaced by its text once; the result is not looked up again.
  if (auto named = DefinedName(nameOrAddress)) text = *named;
  const auto [sheetName, local] = SplitSheetPrefix(text);
  // Without a sheet prefix the range is on `current`; an unknown sheet name throws from Sheet.
  Worksheet* sheet = sheetName.empty() ? &current : &Sheet(sheetName);
  return {sheet, ParseRange(local)};
}

PackageParts Workbook::ToParts() {
  PackageParts out;
  // Runs every producer to the end, holding the whole package in memory.
  for (PackageEntry& e : Entries()) out[e.name] = WholeText(e.produce);
  return out;
}

// Updates the kept documents, then lists the package's entries sorted by name. Sheets come as
// producers; every other part comes as whole text. The calculation chain is dropped for good: from
// parts_, the relationships and the overrides. The shared strings are rebuilt from the cells, and
// each sheet's producer receives the map from pool index to shared-string position.
std::vector<PackageEntry> Workbook::Entries() {
  xmlNode* types = xmlDocGetRootElement(typesDoc_.get());
  xmlNode* relsRoot = xmlDocGetRootElement(workbookRelsDoc_.get());
  const std::string folder = Folder(workbookPart_);
  PackageParts out = parts_;  // the parts kept as they were
  // The cached calculation chain would not match the changed cells.
  std::set<std::string> chains;
  for (xmlNode* r : Children(relsRoot, "Relationship")) {
    if (!EndsWith(Attr(r, "Type"), "/calcChain")) continue;
    const std::string part = ResolveTarget(folder, Attr(r, "Target"));
    out.erase(part);
    parts_.erase(part);
    chains.insert("/" + part);
    RemoveNode(r);
  }
  if (!chains.empty())
    for (xmlNode* o : Children(types, "Override"))
      if (chains.count(Attr(o, "PartName"))) RemoveNode(o);
  if (stringsPart_.empty()) {
    stringsPart_ = folder + "sharedStrings.xml";
    AddRelationship(relsRoot, NewRelId(relsRoot), kStringsType, RelativeTo(folder, stringsPart_));
    AddOverride(types, stringsPart_, kStringsContent);
  }
  // Shared strings: the texts that cells hold, in order of first use.
  std::vector<int32_t> sstIndex(strings_.Size(), -1);
  std::vector<uint32_t> order;
  const auto use = [&sstIndex, &order](uint32_t text) {
    if (sstIndex[text] >= 0) return;
    sstIndex[text] = static_cast<int32_t>(order.size());
    order.push_back(text);
  };
  for (auto& s : sheets_) {
    const Worksheet& sheet = *s.sheet;
    const auto& rows = sheet.Rows();
    // When r reaches the first written-out row, that range's recorded texts are used all at once,
    // and r jumps to its last row, so the loop goes on after it. With rows 1 to 1000 written out,
    // r goes from 1 to 1001.
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
      // The written-out rows' texts are listed in the order they first use
      // them.
      if (r == sheet.WrittenOutFirst() && sheet.WrittenOutLast() >= r) {
        for (uint32_t text : sheet.WrittenOutTexts()) use(text);
        r = sheet.WrittenOutLast();
        continue;
      }
      for (const auto& c : rows[r - 1].cells)
        if (c.type == CellType::Text && !c.formula) use(c.text);
    }
  }
  // Each text is listed once, so count and uniqueCount are the same number.
  std::string sst =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
      std::to_string(order.size()) + "\" uniqueCount=\"" + std::to_string(order.size()) + "\">";
  for (uint32_t id : order) {
    const std::string& t = strings_.At(id);
    // Leading or trailing spaces and newlines are marked to be preserved, so that readers keep
    // them.
    const bool keepSpace =
        !t.empty() && (t.front() == ' ' || t.back() == ' ' || t.find('\n') != std::string::npos);
    sst += keepSpace ? "<si><t xml:space=\"preserve\">" : "<si><t>";
    AppendEscaped(sst, t);
    sst += "</t></si>";
  }
  sst += "</sst>";
  out[stringsPart_] = std::move(sst);
  out[stylesPart_] = DumpWithMarks(stylesDoc_.get(), styles_.Texts(RootPrefix(stylesDoc_.get())));
  xmlNode* wbRoot = xmlDocGetRootElement(workbookDoc_.get());
  if (xmlNode* view = FirstChild(FirstChild(wbRoot, "bookViews"), "workbookView"))
    xmlSetProp(view, BAD_CAST "activeTab", BAD_CAST std::to_string(active_).c_str());
  out[workbookPart_] = Dump(workbookDoc_.get());
  out[RelsPartOf(workbookPart_)] = Dump(workbookRelsDoc_.get());
  out["[Content_Types].xml"] = Dump(typesDoc_.get());
  // The sheets are produced while they are written, a batch of rows at a time.
  const auto index = std::make_shared<const std::vector<int32_t>>(std::move(sstIndex));
  std::map<std::string, PartProducer> sheets;
  for (auto& s : sheets_) sheets[s.part] = SheetPartProducer(*s.sheet, index);
  std::vector<PackageEntry> entries;
  // The test keeps a name from appearing both as whole text and as a producer.
  for (auto& [name, text] : out)
    if (!sheets.count(name)) entries.push_back({name, WholePart(std::move(text))});
  for (auto& [name, produce] : sheets) entries.push_back({name, std::move(produce)});
  std::sort(entries.begin(), entries.end(),
            [](const PackageEntry& a, const PackageEntry& b) { return a.name < b.name; });
  return entries;
}

namespace {

// Total time spent in SaveAs across every workbook in the process. It is atomic so that saves on
// several threads can add to it.
std::atomic<std::int64_t> savingNanoseconds{0};

}  // namespace

void Workbook::SaveAs(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  // If WritePackage throws, neither path_ nor the total changes.
  WritePackage(path, Entries());
  path_ = path;
  savingNanoseconds +=
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count();
}

// Covers every finished SaveAs of every workbook since the program started.
double Workbook::SecondsSaving() {
  return static_cast<double>(savingNanoseconds.load()) * 1e-9;
}

}  // namespace kelmo::workbook
