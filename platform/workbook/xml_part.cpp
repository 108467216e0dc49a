// libxml2 helpers for workbook parts (see xml_part.h).
#include "xml_part.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <cstdint>
#include <mutex>

#include "workbook_error.h"

namespace kelmo::workbook {

namespace {

struct ParserContextFree {
  void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// A part that declares entities is refused at its first declaration, before
// any of them can be expanded: the parts of a workbook never declare any.
void RefuseEntity(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  // The parser passes its own context as the SAX user data; setting _private to a non-null value
  // is the flag that ParseXmlPart checks once the parse returns.
  auto* ctxt = static_cast<xmlParserCtxt*>(context);
  ctxt->_private = ctxt;  // marks the refusal
  xmlStopParser(ctxt);
}

}  // namespace

// Every parse entry calls this first; std::call_once makes one thread run xmlInitParser while any
// other thread calling at the same time waits for it to finish.
void InitXmlParser() {
  // libxml2 sets itself up at its first use unguarded: two threads that read
  // their first workbooks at once (a register made ahead beside the set's
  // invoices) would both do it.
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

XmlDocPtr ParseXmlPart(const std::string& bytes, const std::string& file, const std::string& part) {
  InitXmlParser();
  const std::string where = file + ": повреждена часть " + part;
  std::unique_ptr<xmlParserCtxt, ParserContextFree> ctxt(xmlNewParserCtxt());
  // xmlCtxtReadMemory takes the length as an int, so a part longer than INT32_MAX is refused
  // rather than truncated.
  if (!ctxt || !ctxt->sax || bytes.size() > INT32_MAX) throw WorkbookError(where);
  ctxt->sax->entityDecl = RefuseEntity;
  // The flag is cleared before parsing so that a non-null value afterwards can only come from
  // RefuseEntity.
  ctxt->_private = nullptr;
  // No network, no huge-input relaxation (its limits keep entity expansion
  // and deep nesting bounded), no entity substitution.
  XmlDocPtr doc(xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()),
                                  part.c_str(), nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  // A name that breaks the namespace rules ("x:.fill") is only a warning to
  // the parser, but written back it would be no XML at all: refused as well.
  if (ctxt->_private || !ctxt->wellFormed || !ctxt->nsWellFormed || !doc ||
      !xmlDocGetRootElement(doc.get()))
    throw WorkbookError(where);
  // A document type without entities says nothing the layer needs; it is not
  // written back.
  if (xmlDtd* dtd = xmlGetIntSubset(doc.get())) {
    // The subset is unlinked from the document before it is freed, so the document keeps no
    // pointer to it.
    xmlUnlinkNode(reinterpret_cast<xmlNode*>(dtd));
    xmlFreeDtd(dtd);
  }
  return doc;
}

// libxml2 keeps the prefix apart from the name, so "x:row" and "row" both give "row". The view
// points into the node and lives only as long as the node does.
std::string_view LocalName(const xmlNode* node) {
  return node && node->name ? std::string_view(reinterpret_cast<const char*>(node->name))
                            : std::string_view();
}

// Only element nodes are collected; text, comments and processing instructions between them are
// skipped.
std::vector<xmlNode*> ElementChildren(xmlNode* node) {
  std::vector<xmlNode*> out;
  if (!node) return out;
  for (xmlNode* c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) out.push_back(c);
  return out;
}

std::vector<xmlNode*> Children(xmlNode* node, std::string_view name) {
  std::vector<xmlNode*> out;
  if (!node) return out;
  for (xmlNode* c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && LocalName(c) == name) out.push_back(c);
  return out;
}

xmlNode* FirstChild(xmlNode* node, std::string_view name) {
  if (!node) return nullptr;
  for (xmlNode* c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && LocalName(c) == name) return c;
  return nullptr;
}

// Attributes are matched by name alone, whatever their namespace. A missing attribute and an empty
// one both give "", and HasAttr tells them apart. Entity references in the value are substituted.
std::string Attr(const xmlNode* node, std::string_view name) {
  if (!node) return {};
  for (xmlAttr* a = node->properties; a; a = a->next) {
    if (std::string_view(reinterpret_cast<const char*>(a->name)) == name) {
      xmlChar* v = xmlNodeListGetString(node->doc, a->children, 1);
      std::string s = v ? reinterpret_cast<const char*>(v) : "";
      xmlFree(v);
      return s;
    }
  }
  return {};
}

bool HasAttr(const xmlNode* node, std::string_view name) {
  if (!node) return false;
  for (xmlAttr* a = node->properties; a; a = a->next)
    if (std::string_view(reinterpret_cast<const char*>(a->name)) == name) return true;
  return false;
}

// xmlNodeGetContent joins the text of every descendant; a null node or null content gives "".
std::string Text(const xmlNode* node) {
  xmlChar* v = xmlNodeGetContent(node);
  std::string s = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return s;
}

// Level 0 and format 0 write the node as it stands, with no indentation added.
std::string NodeXml(xmlDoc* doc, xmlNode* node) {
  xmlBuffer* buf = xmlBufferCreate();
  xmlNodeDump(buf, doc, node, 0, 0);
  std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)),
                static_cast<size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  return s;
}

// Gives "x:" for a root element written as <x:worksheet>, and "" when the root has no prefix.
std::string RootPrefix(xmlDoc* doc) {
  xmlNode* root = xmlDocGetRootElement(doc);
  if (root && root->ns && root->ns->prefix)
    return std::string(reinterpret_cast<const char*>(root->ns->prefix)) + ":";
  return {};
}

bool IsXmlUtf8(std::string_view text, bool xmlCharsOnly) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the count of continuation bytes. 0xC0 and 0xC1 (which could only start
    // overlong forms), 0xF5 and above (past U+10FFFF) and stray continuation bytes all give -1.
    const int extra = lead < 0x80                   ? 0
                      : lead >= 0xC2 && lead < 0xE0 ? 1
                      : lead >= 0xE0 && lead < 0xF0 ? 2
                      : lead >= 0xF0 && lead < 0xF5 ? 3
                                                    : -1;
    // The sequence must fit in the remaining bytes: with 2 bytes left, a lead needing 2 more
    // fails.
    if (extra < 0 || text.size() - i <= static_cast<size_t>(extra)) return false;
    // Example: D0 90 gives extra 1 and mask 0x1F, so c = 0x10; then c = 0x10 << 6 | 0x10 = 0x410.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      c = c << 6 | (next & 0x3F);
    }
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    // least[] rejects overlong encodings: E0 80 80 decodes to 0, which is below 0x800. Surrogates
    // and values past U+10FFFF fail too.
    if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    // In XML mode, C0 controls other than tab, LF and CR are rejected, as are U+FFFE and U+FFFF.
    if (xmlCharsOnly &&
        ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF))
      return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

// The text is escaped byte by byte, so UTF-8 sequences pass through unchanged. Tab, CR and LF
// become character references because a parser would turn them into spaces in an attribute value.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      default:
        // Control characters are not allowed in XML 1.0 at all.
        if (static_cast<unsigned char>(ch) >= 0x20) out += ch;
    }
  }
}

std::string Escaped(std::string_view text) {
  std::string s;
  AppendEscaped(s, text);
  return s;
}

// The node is freed here, so the caller must not use it afterwards. DumpWithWriters later replaces
// the comment it leaves.
void ReplaceWithMark(xmlNode* node, const std::string& name) {
  xmlNode* comment = xmlNewDocComment(node->doc, BAD_CAST("kelmo:" + name).c_str());
  xmlReplaceNode(node, comment);
  xmlFreeNode(node);
}

// With no `before`, the mark is appended as the last child.
void InsertMark(xmlNode* parent, xmlNode* before, const std::string& name) {
  xmlNode* comment = xmlNewDocComment(parent->doc, BAD_CAST("kelmo:" + name).c_str());
  if (before)
    xmlAddPrevSibling(before, comment);
  else
    xmlAddChild(parent, comment);
}

// The whole document is serialized first, and each mark comment is then replaced by its writer's
// output. A mark with no writer is dropped. A mark missing its "-->" ends the scan, and the rest
// is copied unchanged.
std::string DumpWithWriters(xmlDoc* doc, const std::map<std::string, MarkWriter>& writers,
                            size_t expectedSize) {
  xmlChar* mem = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
  const std::string_view dumped(reinterpret_cast<const char*>(mem), static_cast<size_t>(size));
  std::string out;
  out.reserve(dumped.size() + expectedSize);
  size_t pos = 0;
  while (pos < dumped.size()) {
    const size_t at = dumped.find("<!--kelmo:", pos);
    if (at == std::string_view::npos) break;
    const size_t end = dumped.find("-->", at);
    if (end == std::string_view::npos) break;
    // The offset 10 is the length of "<!--kelmo:". For "<!--kelmo:rows-->", name is "rows" and pos
    // moves past the 3 characters of "-->".
    const std::string name(dumped.substr(at + 10, end - at - 10));
    out.append(dumped.substr(pos, at - pos));
    const auto it = writers.find(name);
    if (it != writers.end()) it->second(out);
    pos = end + 3;
  }
  out.append(dumped.substr(pos));
  // The buffer is freed only here, after the last use of `dumped`, which points into it.
  xmlFree(mem);
  return out;
}

std::string DumpWithMarks(xmlDoc* doc, const std::map<std::string, std::string>& texts) {
  std::map<std::string, MarkWriter> writers;
  size_t total = 0;
  for (const auto& [name, text] : texts) {
    // Each lambda refers to a string in `texts` rather than copying it, which holds because
    // DumpWithWriters returns before this function does. `total` lets the output be reserved once.
    writers[name] = [&text = text](std::string& out) { out += text; };
    total += text.size();
  }
  return DumpWithWriters(doc, writers, total);
}

}  // namespace kelmo::workbook
