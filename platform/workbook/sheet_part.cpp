// Worksheet parts of .xlsx packages (see sheet_part.h).
#include "sheet_part.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "number_text.h"
#include "row_text.h"
#include "workbook_error.h"
#include "xml_stream.h"

namespace kelmo::workbook {

namespace {

// Elements that the schema puts between the sheet data and the merges.
const std::set<std::string_view> kBeforeMerges = {
    "sheetData",  "sheetCalcPr", "sheetProtection", "protectedRanges", "scenarios",
    "autoFilter", "sortState",   "dataConsolidate", "customSheetViews"};

// Only the exact texts "1" and "true" count as set; "0", "false", any other text and an absent
// attribute (read as empty) all give false.
bool Truthy(const std::string& v) {
  return v == "1" || v == "true";
}

// Replaces every selection child of the first sheetView with a single selection whose activeCell
// and sqref are both the cell that FormatCell makes from the sheet's Selection. It returns without
// change when the sheet has no selection or no sheetView is found. The new node is appended after
// any other children of the view.
void ApplySelection(Worksheet& sheet) {
  const auto sel = sheet.Selection();
  if (!sel) return;
  xmlNode* root = xmlDocGetRootElement(sheet.Part());
  xmlNode* views = FirstChild(root, "sheetViews");
  xmlNode* view = FirstChild(views, "sheetView");
  if (!view) return;
  // Children hands back a vector of nodes (as at 309), so unlinking and freeing each node does not
  // disturb the iteration.
  for (xmlNode* s : Children(view, "selection")) {
    xmlUnlinkNode(s);
    xmlFreeNode(s);
  }
  const std::string ref = FormatCell(sel->row, sel->column);
  xmlNode* s = xmlNewChild(view, view->ns, BAD_CAST "selection", nullptr);
  xmlNewProp(s, BAD_CAST "activeCell", BAD_CAST ref.c_str());
  xmlNewProp(s, BAD_CAST "sqref", BAD_CAST ref.c_str());
}

}  // namespace

namespace {

// Where the sheet data element lies in a part's text.
struct SheetDataSpan {
  // start is at the '<' of the start tag and end is one past the '>' of the end tag. For a
  // self-closing element, contentStart, contentEnd and end are all the same offset.
  size_t start = 0, end = 0;                // the whole element
  size_t contentStart = 0, contentEnd = 0;  // its children
  // The tag name as written, prefix included (for example "x:sheetData"), so that the search for
  // the end tag matches the same spelling.
  std::string qname;
};

// Characters accepted in a namespace prefix while scanning back from its ':'. Bytes of non-ASCII
// letters do not pass isalnum here.
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// The end of a start tag: its '>' outside quoted attribute values.
size_t TagEnd(const std::string& text, size_t from) {
  // quote holds the quote character of the attribute value being read, or 0 outside one. With
  // a="x>y", the inner '>' is passed over.
  char quote = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string::npos;
}

// Finds the sheet data by searching the raw text rather than parsing it, so the cells are never
// built into a tree. Each hit of "sheetData" must be the name of a start tag: either "<" comes
// right before it, or "<prefix:" does. The character after it must be whitespace, '/' or '>'. For
// example, in "<x:sheetData>" at offset 10, the hit is at 13; k steps back over ':' and 'x' to 11,
// and text[10] is '<', so start is 10 and qname is "x:sheetData".
std::optional<SheetDataSpan> FindSheetData(const std::string& text) {
  for (size_t pos = text.find("sheetData"); pos != std::string::npos;
       pos = text.find("sheetData", pos + 9)) {
    size_t k = pos;
    if (k > 0 && text[k - 1] == ':') {
      --k;
      while (k > 0 && IsNameChar(text[k - 1])) --k;
    }
    // End tags such as "</sheetData>" are rejected here, because '/' rather than '<' comes before
    // the name.
    if (k == 0 || text[k - 1] != '<') continue;
    const size_t after = pos + 9;
    // Rejects longer names such as "sheetDataX", and a hit at the very end of the text.
    if (after >= text.size() || !(std::isspace(static_cast<unsigned char>(text[after])) ||
                                  text[after] == '/' || text[after] == '>'))
      continue;
    SheetDataSpan span;
    span.start = k - 1;
    span.qname = text.substr(k, after - k);
    const size_t gt = TagEnd(text, after);
    // A start tag with no closing '>' leaves nothing to cut out; the caller reports the part as
    // damaged.
    if (gt == std::string::npos) return std::nullopt;
    // A '/' just before the '>' marks "<sheetData/>", which has no children.
    if (text[gt - 1] == '/') {
      span.contentStart = span.contentEnd = gt + 1;
      span.end = gt + 1;
      return span;
    }
    span.contentStart = gt + 1;
    // Takes the first end tag with the same prefix and name after the content; cells hold no
    // nested sheetData.
    const size_t close = text.find("</" + span.qname, span.contentStart);
    if (close == std::string::npos) return std::nullopt;
    const size_t closeEnd = text.find('>', close);
    if (closeEnd == std::string::npos) return std::nullopt;
    span.contentEnd = close;
    span.end = closeEnd + 1;
    return span;
  }
  return std::nullopt;
}

// The namespace declarations of the part's root element, for the wrapper
// that the sheet data is streamed in.
std::string RootNamespaces(const std::string& text) {
  // Finds the root element's start tag by skipping every "<?" and "<!" (the XML declaration,
  // comments, a document type). The streamed cells are wrapped in a new element, so any prefix
  // they use must be declared on that wrapper. For example, the root <worksheet xmlns="A"
  // xmlns:r="B"> gives ` xmlns="A" xmlns:r="B"`.
  size_t lt = 0;
  while ((lt = text.find('<', lt)) != std::string::npos) {
    if (lt + 1 < text.size() && (text[lt + 1] == '?' || text[lt + 1] == '!')) {
      ++lt;
      continue;
    }
    break;
  }
  if (lt == std::string::npos) return {};
  const size_t gt = TagEnd(text, lt);
  if (gt == std::string::npos) return {};
  const std::string tag = text.substr(lt, gt - lt);
  std::string out;
  for (size_t pos = tag.find("xmlns"); pos != std::string::npos; pos = tag.find("xmlns", pos + 5)) {
    // "xmlns" counts only as the start of an attribute, that is, after whitespace; other
    // occurrences are skipped.
    if (pos == 0 || !std::isspace(static_cast<unsigned char>(tag[pos - 1]))) continue;
    const size_t eq = tag.find('=', pos);
    if (eq == std::string::npos) break;
    size_t q = eq + 1;
    while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
    // A declaration without a quoted value is passed over rather than copied.
    if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) continue;
    const size_t qe = tag.find(tag[q], q + 1);
    if (qe == std::string::npos) break;
    // Copies the attribute as written, from "xmlns" through its closing quote, with one leading
    // space.
    out += ' ' + tag.substr(pos, qe + 1 - pos);
  }
  return out;
}

// Style indexes that a part may give a cell or a row; the style table itself
// is far smaller, but an index is copied as read.
constexpr uint32_t kMaxStyleIndex = 65535;

template <typename T>
T Required(const std::optional<T>& value, const std::string& where) {
  // An empty optional means a value that the number reader refused. It is reported as damage to
  // the part named in `where`.
  if (!value) throw WorkbookError(where);
  return *value;
}

// One cell being read: its attributes and the texts of its children.
struct CellReading {
  // hasValue is set as soon as a <v> element opens, even an empty one, so that <v/> can be told
  // apart from a cell with no <v>.
  std::string ref, style, type, value, formula, inlineText;
  bool hasValue = false;
};

// Turns one gathered cell into a Worksheet::Cell and appends it to the row. The column is taken
// from the "r" reference; without one, it is the previous column plus one (column starts at 0 for
// each row, so the first is 1). The value is read according to the "t" type. Columns must strictly
// rise within a row: A1, then a cell with no "r" (2), then C1 gives 1, 2, 3, and a following "B1"
// throws because 2 <= 3.
void FinishCell(Worksheet& sheet, Worksheet::Row& row, int& column, const CellReading& c,
                const std::vector<uint32_t>& sharedStrings, const std::string& where) {
  // Only the column of the reference is used; its row part does not move the cell to another row.
  column = c.ref.empty() ? column + 1 : ParseCell(c.ref).column;
  if (column < 1 || column > kMaxColumns) throw WorkbookError(where);
  Worksheet::Cell cell;
  cell.column = static_cast<uint32_t>(column);
  cell.style = c.style.empty() ? 0 : Required(ReadIndex(c.style, kMaxStyleIndex), where);
  // A shared formula's followers carry no text; they keep their value only.
  if (!c.formula.empty()) cell.formula = sheet.Strings().Intern(c.formula) + 1;
  const std::string& t = c.type;
  if (t == "s") {
    if (c.hasValue) {
      // The index is read with the widest bound and then checked against the part's own
      // shared-string list.
      const uint32_t k = Required(ReadIndex(c.value, UINT32_MAX), where);
      if (k >= sharedStrings.size()) throw WorkbookError(where);
      cell.type = CellType::Text;
      // sharedStrings maps a position in the part's shared-string list to an index in the
      // workbook's pool.
      cell.text = sharedStrings[k];
    }
  } else if (t == "inlineStr") {
    if (!c.inlineText.empty()) {
      cell.type = CellType::Text;
      cell.text = sheet.Strings().Intern(c.inlineText);
    }
  } else if (t == "str" || t == "e" || t == "d") {
    if (c.hasValue) {
      cell.type = t == "e" ? CellType::Error : CellType::Text;
      cell.text = sheet.Strings().Intern(c.value);
    }
  } else if (t == "b") {
    if (c.hasValue) {
      cell.type = CellType::Boolean;
      // Only "1" or "true" gives 1; any other value gives 0.
      cell.number = Truthy(c.value) ? 1 : 0;
    }
  } else if (c.hasValue && !c.value.empty()) {
    // An empty value (a formula not yet computed) reads as an empty cell.
    cell.type = CellType::Number;
    // A value that ReadFinite refuses makes the part damaged.
    cell.number = Required(ReadFinite(c.value), where);
  }
  // A duplicate or backward column throws rather than overwriting a cell.
  if (!row.cells.empty() && row.cells.back().column >= cell.column) throw WorkbookError(where);
  row.cells.push_back(cell);
}

// Streams the rows with an xmlTextReader over three pieces: a made-up wrapper element carrying the
// root's namespace declarations, the sheet data's children, and the wrapper's end tag. The loop is
// a small state machine. row points at the current row (null outside one). inCell and inInline
// track the open c and is elements. capture points at the string that receives text. skipDepth,
// when 0 or more, drops every node until the end of the element at that depth.
void StreamSheetData(Worksheet& sheet, std::string_view content, const std::string& namespaces,
                     const std::vector<uint32_t>& sharedStrings, const std::string& where) {
  const std::string open = "<kelmoRows" + namespaces + ">";
  const std::string close = "</kelmoRows>";
  PieceSource source({open, content, close});
  XmlReaderPtr reader = source.Open("sheetData");
  if (!reader) throw WorkbookError(where);
  xmlTextReader* r = reader.get();
  auto& rows = sheet.MutableRows();
  int rowNumber = 0, column = 0;
  Worksheet::Row* row = nullptr;
  CellReading cell;
  bool inCell = false, inInline = false;
  std::string* capture = nullptr;
  int skipDepth = -1;
  int rc;
  while ((rc = xmlTextReaderRead(r)) == 1) {
    const int type = xmlTextReaderNodeType(r);
    if (skipDepth >= 0) {
      if (type == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(r) == skipDepth) skipDepth = -1;
      continue;
    }
    if (type == XML_READER_TYPE_ELEMENT) {
      const std::string_view name = ReaderLocalName(r);
      const bool empty = xmlTextReaderIsEmptyElement(r);
      if (name == "row") {
        const std::string rn = ReaderAttr(r, "r");
        // A row without "r" follows the previous one. Numbers must rise strictly and stay within
        // kMaxRows: r=2, then no "r", gives 3; a later r=3 then throws.
        const int next =
            rn.empty() ? rowNumber + 1 : static_cast<int>(Required(ReadIndex(rn, kMaxRows), where));
        if (next <= rowNumber || next > kMaxRows) throw WorkbookError(where);
        rowNumber = next;
        // Rows skipped in the part remain as default rows in the vector.
        if (rowNumber > static_cast<int>(rows.size())) rows.resize(rowNumber);
        // The pointer is taken only after the resize, because resizing may move the rows.
        row = &rows[rowNumber - 1];
        const std::string ht = ReaderAttr(r, "ht");
        if (!ht.empty()) {
          row->height = Required(ReadFinite(ht), where);
          // A negative height makes the part damaged.
          if (row->height < 0) throw WorkbookError(where);
        }
        row->customHeight = Truthy(ReaderAttr(r, "customHeight"));
        row->hidden = Truthy(ReaderAttr(r, "hidden"));
        row->customFormat = Truthy(ReaderAttr(r, "customFormat"));
        const std::string rowStyle = ReaderAttr(r, "s");
        // A row's "s" is read only when customFormat is set; otherwise it is ignored.
        if (row->customFormat && !rowStyle.empty())
          row->style = Required(ReadIndex(rowStyle, kMaxStyleIndex), where);
        // Restarts the column count, so that cells without "r" begin at column 1.
        column = 0;
      } else if (name == "c" && row) {
        cell = CellReading();
        cell.ref = ReaderAttr(r, "r");
        cell.style = ReaderAttr(r, "s");
        cell.type = ReaderAttr(r, "t");
        inCell = true;
        // The reader gives no end-element event for an empty element, so an empty <c/> is finished
        // here.
        if (empty) {
          FinishCell(sheet, *row, column, cell, sharedStrings, where);
          inCell = false;
        }
      } else if (inCell && name == "v") {
        cell.hasValue = true;
        // An empty <v/> still marks a value, which is empty: as a number it reads as an empty
        // cell, and as "str" it becomes empty text.
        capture = empty ? nullptr : &cell.value;
      } else if (inCell && name == "f") {
        // The followers of a shared formula are empty <f/> elements, so they leave formula empty.
        capture = empty ? nullptr : &cell.formula;
      } else if (inCell && name == "is") {
        inInline = !empty;
      } else if (inInline && name == "rPh" && !empty) {
        // Phonetic runs inside an inline string are skipped whole, so their <t> text is not added
        // to the cell's text.
        skipDepth = xmlTextReaderDepth(r);
      } else if (inInline && name == "t") {
        // Every <t> within <is>, whether plain or inside rich-text runs, appends to the same
        // string, so the runs join into one text.
        capture = empty ? nullptr : &cell.inlineText;
      }
    } else if (type == XML_READER_TYPE_END_ELEMENT) {
      const std::string_view name = ReaderLocalName(r);
      if (name == "v" || name == "f" || name == "t") {
        capture = nullptr;
      } else if (name == "is") {
        inInline = false;
      } else if (name == "c" && inCell && row) {
        FinishCell(sheet, *row, column, cell, sharedStrings, where);
        inCell = false;
      } else if (name == "row") {
        // Cells between this row's end and the next row's start are then ignored by the row test
        // at 246.
        row = nullptr;
      }
    } else if (capture && (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
                           type == XML_READER_TYPE_WHITESPACE ||
                           type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE)) {
      const xmlChar* v = xmlTextReaderConstValue(r);
      if (v) *capture += reinterpret_cast<const char*>(v);
    }
  }
  // xmlTextReaderRead returns 0 at the end and -1 on malformed XML; only 0 is accepted.
  if (rc != 0) throw WorkbookError(where);
}

}  // namespace

// Cuts the sheet data out of the text and puts an empty "<qname/>" in its place, then parses the
// rest as a tree: "<a><sheetData>…</sheetData><b/></a>" becomes "<a><sheetData/><b/></a>". The
// cells are then streamed from the original bytes. The merges are moved into the sheet, and the
// sheet data, the merges and the dimension are replaced by marks, so that writing puts the sheet's
// current contents there.
void ReadSheetPart(Worksheet& sheet, const std::string& bytes,
                   const std::vector<uint32_t>& sharedStrings, const std::string& file,
                   const std::string& part) {
  const std::string where = file + ": повреждена часть " + part;
  const std::optional<SheetDataSpan> span = FindSheetData(bytes);
  if (!span) throw WorkbookError(where);
  // The tree keeps everything but the cells, which are streamed.
  std::string rest;
  // The reserved size is the bytes less the cut span, plus "<", the name and "/>", which is the
  // qname's size plus 3.
  rest.reserve(bytes.size() - (span->end - span->start) + span->qname.size() + 3);
  rest.append(bytes, 0, span->start);
  rest += "<" + span->qname + "/>";
  rest.append(bytes, span->end, std::string::npos);
  XmlDocPtr doc = ParseXmlPart(rest, file, part);
  xmlNode* root = xmlDocGetRootElement(doc.get());
  if (LocalName(root) != "worksheet") throw WorkbookError(where);
  // One sheet data, the one taken out for streaming: a second would be
  // written back beside the cells.
  const std::vector<xmlNode*> datas = Children(root, "sheetData");
  // The single sheetData must also be empty, that is, be the placeholder put in at 302.
  if (datas.size() != 1 || datas.front()->children) throw WorkbookError(where);
  xmlNode* data = datas.front();
  // Errors from streaming and from ParseRange are rethrown as damage to this part.
  try {
    StreamSheetData(
        sheet,
        std::string_view(bytes).substr(span->contentStart, span->contentEnd - span->contentStart),
        RootNamespaces(bytes), sharedStrings, where);
    xmlNode* merges = FirstChild(root, "mergeCells");
    if (merges) {
      for (xmlNode* m : Children(merges, "mergeCell"))
        sheet.AddMergeUnchecked(ParseRange(Attr(m, "ref")));
      // From here on, the merges come from the sheet when writing, not from this element.
      ReplaceWithMark(merges, "mergeCells");
    } else {
      // Without a mergeCells element, the mark goes after the sheet data and after any elements
      // the schema puts before the merges, skipping text and comment nodes. A mergeCells later
      // added in the sheet then lands where the schema wants it.
      xmlNode* before = data->next;
      while (before && (before->type != XML_ELEMENT_NODE || kBeforeMerges.count(LocalName(before))))
        before = before->next;
      InsertMark(root, before, "mergeCells");
    }
  } catch (const WorkbookError&) {
    // A bad address inside the part is the part's damage.
    throw WorkbookError(where);
  }
  // The sheet data is replaced only now, after data->next was read at 323.
  ReplaceWithMark(data, "sheetData");
  // The dimension is written anew from the sheet's extent.
  if (xmlNode* dim = FirstChild(root, "dimension")) ReplaceWithMark(dim, "dimension");
  sheet.SetPart(std::move(doc));
}

// Builds the part's text without the cells once, recording the offsets where the rows and the
// merges go. It then returns a producer that, call by call, yields the next piece: a slice of that
// text up to a mark, then the tags and contents for that mark, and finally an empty PieceMaker.
// The dimension covers row 1 column 1 through LastRow and LastColumn, or "A1" when the sheet has
// no cells.
PartProducer SheetPartProducer(Worksheet& sheet,
                               std::shared_ptr<const std::vector<int32_t>> sstIndex) {
  ApplySelection(sheet);
  const std::string p = RootPrefix(sheet.Part());
  const int lastRow = sheet.LastRow(), lastColumn = sheet.LastColumn();
  const std::string dimension =
      "<" + p + "dimension ref=\"" +
      (lastRow > 0 && lastColumn > 0 ? FormatRange(MakeRange(1, 1, lastRow, lastColumn))
                                     : std::string("A1")) +
      "\"/>";
  // The part around the cells, whole, and where in it the rows and the
  // merges go: the rows at the sheet data's mark (the last, should a part
  // have more), the merges at each of theirs.
  enum class Step { Rows, Merges };
  struct Mark {
    size_t at;
    Step step;
  };
  std::vector<Mark> marks;
  auto merges = std::make_shared<const std::vector<CellRange>>(sheet.Merges());
  std::map<std::string, MarkWriter> writers;
  writers["dimension"] = [&dimension](std::string& out) { out += dimension; };
  writers["sheetData"] = [&marks](std::string& out) {
    // Each sheetData mark drops the earlier Rows mark, so the rows go at the last mark.
    std::erase_if(marks, [](const Mark& m) { return m.step == Step::Rows; });
    marks.push_back({out.size(), Step::Rows});
  };
  // Without merges, no writer is set for them and no Merges mark is recorded, so no merges element
  // is written.
  if (!merges->empty())
    writers["mergeCells"] = [&marks](std::string& out) {
      marks.push_back({out.size(), Step::Merges});
    };
  auto around = std::make_shared<const std::string>(DumpWithWriters(sheet.Part(), writers, 0));
  // A part with no sheetData mark gets its rows at the end of the text.
  if (std::none_of(marks.begin(), marks.end(), [](const Mark& m) { return m.step == Step::Rows; }))
    marks.push_back({around->size(), Step::Rows});

  // The pieces, in order: the part's text up to a mark, then what goes
  // there; a range of rows or a batch of merges to a piece, each made on
  // whichever thread is free (several at once).
  struct State {
    explicit State(const Worksheet& sheet) : ranges(sheet) {}
    std::vector<Mark> marks;
    // at runs over `around`; it jumps to each mark's offset as the text before the mark is handed
    // out.
    size_t mark = 0, at = 0;  // the next mark, and how far the part's text is given
    bool opened = false;      // the element of the mark is open
    size_t merge = 0;         // the next merge to give
    Worksheet::RowRanges ranges;
  };
  // The number of mergeCell elements written per piece.
  constexpr size_t kMergesAPiece = 8192;
  auto text = std::make_shared<const RowText>(sheet, p, std::move(sstIndex));
  auto state = std::make_shared<State>(sheet);
  state->marks = std::move(marks);
  // Makes a piece that appends one fixed tag.
  const auto fixed = [](std::string tag) -> PieceMaker {
    return [tag = std::move(tag)](std::string& piece) { piece += tag; };
  };
  // Each call changes the shared State with no lock, while the pieces it returns read only the
  // captured const data and their own copies. With one Rows mark at 500 in a text of 800 bytes,
  // the calls give: text [0,500), the sheetData start tag, one piece per row range, the end tag,
  // text [500,800), and then an empty PieceMaker.
  return [p, text, around, merges, state, fixed]() -> PieceMaker {
    State& st = *state;
    const size_t until = st.mark < st.marks.size() ? st.marks[st.mark].at : around->size();
    if (st.at < until) {
      const size_t from = std::exchange(st.at, until);
      return
          [around, from, until](std::string& piece) { piece.append(*around, from, until - from); };
    }
    // Past the last mark, with all the text given, an empty PieceMaker ends the part.
    if (st.mark == st.marks.size()) return {};
    if (st.marks[st.mark].step == Step::Rows) {
      // The first visit to a mark opens its element. Later visits hand out row ranges until
      // RowRanges has none left, then close the element and move on. A sheet without rows gives
      // just the start and end tags.
      if (!std::exchange(st.opened, true)) return fixed("<" + p + "sheetData>");
      Worksheet::RowRange range;
      if (st.ranges.Next(range))
        return [text, range = std::move(range)](std::string& piece) mutable {
          text->Append(piece, range);
        };
      st.opened = false;
      ++st.mark;
      return fixed("</" + p + "sheetData>");
    }
    if (!std::exchange(st.opened, true)) {
      // merge is reset for each Merges mark, so every mark receives the full list.
      st.merge = 0;
      return fixed("<" + p + "mergeCells count=\"" + std::to_string(merges->size()) + "\">");
    }
    if (st.merge < merges->size()) {
      const size_t from = st.merge;
      // Merges [from, to) go in one piece, at most kMergesAPiece of them.
      st.merge = std::min(merges->size(), from + kMergesAPiece);
      return
          [open = "<" + p + "mergeCell ref=\"", merges, from, to = st.merge](std::string& piece) {
            for (size_t k = from; k < to; ++k) {
              piece += open;
              AppendRange(piece, (*merges)[k]);
              piece += "\"/>";
            }
          };
    }
    st.opened = false;
    ++st.mark;
    return fixed("</" + p + "mergeCells>");
  };
}

// The smallest part that ReadSheetPart accepts: a worksheet root with one empty sheetData, a
// single view, and a dimension of A1.
std::string NewSheetPartXml() {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<dimension ref="A1"/><sheetViews><sheetView workbookViewId="0"/></sheetViews>)"
         R"(<sheetFormatPr defaultRowHeight="15"/><sheetData/>)"
         R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)";
}

}  // namespace kelmo::workbook
