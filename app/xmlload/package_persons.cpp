// The person file of a package pair.
#include "package_persons.h"

#include <QSet>

namespace kelmo {
namespace {

// A converted date of a person: invalid when absent or blank.
QDate PersonDate(const TagReader& tags, const XmlNode& pers, const char* name) {
  const QString text = tags.Text(pers, name);
  return text.isEmpty() ? QDate() : XmlDate(text);
}

// Trims each element of the name and appends the results with no separator. Two DOST elements "1"
// and "2" give "12"; no element gives the empty text.
QString Joined(const XmlNode& pers, const char* name) {
  QString joined;
  // Uses FullText, not the TagReader, so the text of each element is taken whole and only trimmed.
  for (const XmlNode* d : pers.All(name)) joined += TrimmedXml(d->FullText());
  return joined;
}

void ReadHeader(const XmlNode& zglv, PersonFile& file) {
  const XmlNode* format = zglv.First("DATA_FORMAT");
  // Only a DATA_FORMAT whose full text is exactly "DBF" marks a converted registry. An absent
  // element, or any other text, leaves XmlPackage.
  file.Source = format != nullptr && format->FullText() == QLatin1String("DBF")
                    ? RegistrySourceKind::XmlFromDbf
                    : RegistrySourceKind::XmlPackage;
  file.MainFileName = RequiredText(zglv, "FILENAME1");
}

// `stream` is given a callback that receives each ZGLV and PERS element in file order. A ZGLV
// fills the header, and every other element is read as one person. The two function arguments may
// be empty and are then skipped.
PersonFile Read(const std::function<void(const XmlTake&)>& stream, const TagReader& tags,
                const std::function<void(const QString&)>& current,
                const std::function<void()>& begin) {
  PersonFile file;
  QSet<QString> doubled;
  bool header = false;
  stream([&](XmlNode&& node) {
    if (node.Name == QLatin1String(xml_tag::ZGLV)) {
      // Only the first ZGLV fills the header. A later one is passed over, though it still counts
      // as the header being present.
      if (!header) ReadHeader(node, file);
      header = true;
      return;
    }
    if (begin) begin();
    file.Persons.push_back(ReadPerson(node, tags));
    const rPers& read = file.Persons.back();
    // Index keeps the position of the first person of a key. Doubled gets a key only on its second
    // person. Keys A, B, A, A give Index {A: 0, B: 1} and Doubled [A].
    if (!file.Index.contains(read.IdPac))
      file.Index.insert(read.IdPac, static_cast<qsizetype>(file.Persons.size()) - 1);
    else if (!doubled.contains(read.IdPac)) {
      doubled.insert(read.IdPac);
      file.Doubled << read.IdPac;
    }
    // Called after the person is stored, so the surname is that of the person just read.
    if (current) current(read.Fam);
  });
  // Checked only once the whole file has streamed. A file without ZGLV is read to its end and its
  // persons are then dropped with the error.
  if (!header) throw XmlValueError("Нет обязательного элемента ZGLV в файле персональных данных");
  return file;
}

}  // namespace

const rPers* PersonFile::Find(const QString& idPac) const {
  const auto it = Index.constFind(idPac);
  // Index holds positions into Persons, so the lookup is one hash find and one vector access. The
  // pointer lives only as long as the vector is not grown.
  return it == Index.constEnd() ? nullptr : &Persons[static_cast<std::size_t>(*it)];
}

QString NormalisedDocumentSeries(const QString& docType, const QString& series) {
  // For a type "14" series, "4510" becomes "45 10", and "123 45" becomes "12345". A four-character
  // series that gained a blank has five characters, so the second rule never undoes the first.
  if (docType != QLatin1String("14")) return series;
  QString s = series;
  if (s.size() == 4 && s[2] != QLatin1Char(' ')) s.insert(2, QLatin1Char(' '));
  if (s.size() >= 6 && s[3] == QLatin1Char(' ')) s.remove(3, 1);
  return s;
}

rPers ReadPerson(const XmlNode& pers, const TagReader& tags) {
  rPers p;
  // ID_PAC is required and trimmed, since it is the key that Index and Find use. The other texts
  // are stored as the TagReader returns them.
  p.IdPac = TrimmedXml(RequiredText(pers, "ID_PAC"));
  p.Fam = tags.Text(pers, "FAM");
  p.Im = tags.Text(pers, "IM");
  p.Ot = tags.Text(pers, "OT");
  p.W = tags.Int(pers, "W");
  p.Dr = PersonDate(tags, pers, "DR");
  p.FamP = tags.Text(pers, "FAM_P");
  p.ImP = tags.Text(pers, "IM_P");
  p.OtP = tags.Text(pers, "OT_P");
  p.DrP = PersonDate(tags, pers, "DR_P");
  p.WP = tags.Int(pers, "W_P");
  p.Snils = tags.Text(pers, "SNILS");
  p.DocType = tags.Text(pers, "DOCTYPE");
  // The series is normalised with the document type just read, so DOCTYPE must be read first.
  p.DocSer = NormalisedDocumentSeries(p.DocType, tags.Text(pers, "DOCSER"));
  p.DocNum = tags.Text(pers, "DOCNUM");
  p.OkatoG = tags.Text(pers, "OKATOG");
  p.KladrG = tags.Text(pers, "KLADRG");
  p.OkatoP = tags.Text(pers, "OKATOP");
  p.Mr = tags.Text(pers, "MR");
  p.Dost = Joined(pers, "DOST");
  p.DostP = Joined(pers, "DOST_P");
  return p;
}

PersonFile ReadPersonFile(const QString& path, const TagReader& tags,
                          const std::function<void(const QString&)>& current,
                          const std::function<void()>& begin) {
  return Read(
      [&](const XmlTake& take) {
        // Both the header and the person elements are streamed in one pass. The `current` and
        // `begin` callbacks reach Read unchanged.
        StreamXmlFile(path, {xml_tag::ZGLV, xml_tag::PERS}, take);
      },
      tags, current, begin);
}

PersonFile ReadPersonBytes(const QByteArray& bytes, const QString& name, const TagReader& tags) {
  return Read(
      [&](const XmlTake& take) {
        // Reads the same elements from memory without progress callbacks. `name` is only handed to
        // StreamXmlBytes.
        StreamXmlBytes(bytes, name, {xml_tag::ZGLV, xml_tag::PERS}, take);
      },
      tags, {}, {});
}

}  // namespace kelmo
