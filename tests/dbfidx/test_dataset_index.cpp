// The dataset's index files, tag selection, index definitions, key ranges,
// master-detail keys, the master link through a data source, the set-key
// state and the memo stream.
#include <gtest/gtest.h>

#include <functional>

#include "dbf/dataset_index.h"
#include "dbf/dbf_data_source.h"
#include "dbf/table_builder.h"
#include "index_test_support.h"

using namespace kelmo::dbf;
using namespace kelmo::dbf::testing;

namespace {

// The fixture builds orders.dbf with CLIENT (6 characters), ITEM (8 characters) and a memo field.
// It appends five rows and creates two single-tag index files, then closes the dataset so that
// each test opens it and attaches its own TDbfDataSetIndexes.
class DatasetIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ScratchDir() / "dataset";
    std::filesystem::create_directories(folder);
    {
      DFO_DBFBuild build((folder / "orders.dbf").string());
      build.AddField("CLIENT", 'C', 6, 0);
      build.AddField("ITEM", 'C', 8, 0);
      build.AddField("NOTE", 'M', 10, 0);
      build.WriteFiles();
    }
    dataset.SetDatabaseName(folder.string() + "/");
    dataset.SetTableName("orders.dbf");
    dataset.SetExclusive(true);
    dataset.Open();
    DFO_dBHandler& t = *dataset.Table();
    // The physical order is 1 PEN C2, 2 INK C1, 3 BOOK C2, 4 LAMP C3 and 5 PAPER C1. The expected
    // lists below follow from it.
    const char* rows[][2] = {
        {"C2", "PEN"}, {"C1", "INK"}, {"C2", "BOOK"}, {"C3", "LAMP"}, {"C1", "PAPER"}};
    for (auto& row : rows) {
      t.BlankRecord();
      t.PutFieldTextByName("CLIENT", row[0]);
      t.PutFieldTextByName("ITEM", row[1]);
      t.Append();
    }
    // "byclient" is given without an extension. The later tests name it either way, and a missing
    // name gets ".ndx" added in the error message.
    t.Indexes().CreateIndexFile("byclient", "BYCLIENT", "CLIENT+ITEM", false, true, "");
    t.Indexes().CreateIndexFile("upper.ndx", "UPPER", "UPPER(ITEM)", false, true, "");
    dataset.Close();
  }
  // Items walks the dataset from First to Eof in whatever order, range or filter is active. It
  // trims the padding of the 8-wide ITEM field.
  std::vector<std::string> Items() {
    std::vector<std::string> out;
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
      std::string s = dataset.Table()->FieldTextByName("ITEM");
      while (!s.empty() && s.back() == ' ') s.pop_back();
      out.push_back(s);
    }
    return out;
  }

  std::filesystem::path folder;
  TDbfDataSet dataset;
};

TEST_F(DatasetIndex, IndexFilesTagsAndDefinitions) {
  TDbfDataSetIndexes indexes(dataset);
  // Files named without an extension are found as .ndx files in the dataset's folder.
  indexes.SetIndexFiles({"byclient", "upper"});
  dataset.Open();
  indexes.ApplyAtOpen();
  EXPECT_EQ(indexes.TagCount(), 2);
  EXPECT_EQ(indexes.TagName(1), "byclient");  // a single-tag file names its tag after itself
  EXPECT_EQ(indexes.TagExpression(1), "CLIENT+ITEM");
  // Asking for a tag number past the two open tags gives an empty name.
  EXPECT_EQ(indexes.TagName(3), "");
  const auto& defs = indexes.IndexDefs();
  ASSERT_EQ(defs.size(), 2u);
  // A key of plain fields joined by '+' is listed as field names separated by ';' and is not
  // marked as an expression. UPPER(ITEM) stays an expression.
  EXPECT_EQ(defs[0].fields, "CLIENT;ITEM");
  EXPECT_FALSE(defs[0].expression);
  EXPECT_TRUE(defs[1].expression);
  EXPECT_EQ(defs[1].fields, "UPPER(ITEM)");

  EXPECT_EQ(Items(), (std::vector<std::string>{"PEN", "INK", "BOOK", "LAMP", "PAPER"}));
  indexes.SetIndexName("BYCLIENT");
  // The CLIENT+ITEM keys sort as C1INK, C1PAPER, C2BOOK, C2PEN, C3LAMP.
  EXPECT_EQ(Items(), (std::vector<std::string>{"INK", "PAPER", "BOOK", "PEN", "LAMP"}));
  indexes.SetIndexName("UPPER");
  EXPECT_EQ(Items(), (std::vector<std::string>{"BOOK", "INK", "LAMP", "PAPER", "PEN"}));
  // Back to physical order, keeping the record.
  dataset.Table()->GoTo(4);
  // Clearing the index name returns to physical order and keeps the current record, which is 4
  // here.
  indexes.SetIndexName("");
  EXPECT_EQ(dataset.RecNo(), 4);

  try {
    indexes.SetIndexFiles({"missing"});
    FAIL();
  } catch (const EDbfError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot find file " + (folder / "missing.ndx").string());
  }
}

TEST_F(DatasetIndex, RangesAndMasterDetail) {
  TDbfDataSetIndexes indexes(dataset);
  indexes.SetIndexFiles({"byclient.ndx"});
  dataset.Open();
  indexes.ApplyAtOpen();
  indexes.SetIndexName("BYCLIENT");
  // "C2" as both ends of the range matches as a prefix of the 14-character CLIENT+ITEM key, which
  // gives BOOK and PEN.
  indexes.ApplyKeyRangeEx("C2", "C2", true, true, true);
  EXPECT_EQ(Items(), (std::vector<std::string>{"BOOK", "PEN"}));
  // Empty bounds remove the range.
  indexes.ApplyKeyRange("", "");
  EXPECT_EQ(Items().size(), 5u);

  indexes.SetMasterFields("CLIENT");
  // The master value is padded to the full key width, 6 + 8 = 14 characters. When the master is
  // inserting, no master key is taken at all.
  EXPECT_EQ(indexes.MasterKeyText({"C1"}, false), "C1            ");
  EXPECT_EQ(indexes.MasterKeyText({"C1"}, true), TDbfDataSetIndexes::kNoMasterKey);
  indexes.MasterChanged({"C1"}, false);
  EXPECT_EQ(Items(), (std::vector<std::string>{"INK", "PAPER"}));
  // A change while the master is inserting keeps the range set for C1.
  indexes.MasterChanged({"C9"}, true);  // the master inserting: the range stays
  EXPECT_EQ(Items(), (std::vector<std::string>{"INK", "PAPER"}));
  indexes.MasterDisabled();
  EXPECT_EQ(Items().size(), 5u);

  // Three master fields against a two-field key give a mismatch error. With no index selected, the
  // error names the missing index instead.
  indexes.SetMasterFields("CLIENT;ITEM;NOTE");
  try {
    indexes.MasterKeyText({"C1", "INK", "X"}, false);
    FAIL();
  } catch (const EDbfError& e) {
    EXPECT_STREQ(e.what(), "Master/Detail relation failed, field missmatch for orders.dbf");
  }
  indexes.SetIndexName("");
  try {
    indexes.MasterKeyText({"C1"}, false);
    FAIL();
  } catch (const EDbfError& e) {
    EXPECT_STREQ(e.what(), "Master/Detail relation failed, no index open for orders.dbf");
  }
}

TEST_F(DatasetIndex, DetailFollowsItsMasterSource) {
  // The master: a table of clients in the order C3, C1, C2.
  {
    DFO_DBFBuild build((folder / "clients.dbf").string());
    build.AddField("CLIENT", 'C', 6, 0);
    build.WriteFiles();
  }
  TDbfDataSet master;
  master.SetDatabaseName(folder.string());
  master.SetTableName("clients.dbf");
  master.Open();
  // The master's physical order is C3, C1, C2. First, Next and Last therefore select LAMP, then
  // INK and PAPER, then BOOK and PEN.
  for (const char* client : {"C3", "C1", "C2"}) {
    master.Table()->BlankRecord();
    master.Table()->PutFieldTextByName("CLIENT", client);
    master.Table()->Append();
  }
  master.First();
  TDbfDataSource source(&master);

  TDbfDataSetIndexes indexes(dataset);
  indexes.SetIndexFiles({"byclient"});
  dataset.Open();
  indexes.ApplyAtOpen();
  indexes.SetIndexName("BYCLIENT");
  // Linked before its fields are named, the detail shows everything.
  dataset.SetMasterSource(&source);
  EXPECT_EQ(Items().size(), 5u);
  indexes.SetMasterFields("CLIENT");
  master.First();
  EXPECT_EQ(Items(), (std::vector<std::string>{"LAMP"}));
  master.Next();
  EXPECT_EQ(Items(), (std::vector<std::string>{"INK", "PAPER"}));
  master.Last();
  EXPECT_EQ(Items(), (std::vector<std::string>{"BOOK", "PEN"}));
  // While the master inserts, the detail keeps its range.
  master.Insert();
  EXPECT_EQ(Items(), (std::vector<std::string>{"BOOK", "PEN"}));
  master.Cancel();
  // Reopened, the detail takes the master's record at once.
  master.First();
  dataset.Close();
  dataset.Open();
  indexes.ApplyAtOpen();
  EXPECT_EQ(Items(), (std::vector<std::string>{"LAMP"}));
  // The master closed, or the link dropped: the range is cleared.
  master.Close();
  EXPECT_EQ(Items().size(), 5u);
  master.Open();
  EXPECT_EQ(Items(), (std::vector<std::string>{"LAMP"}));
  dataset.SetMasterSource(nullptr);
  EXPECT_EQ(Items().size(), 5u);
  dataset.SetMasterSource(&source);
  EXPECT_EQ(Items(), (std::vector<std::string>{"LAMP"}));
  {
    // A source that goes takes its details' master with it.
    TDbfDataSource passing(&master);
    dataset.SetMasterSource(&passing);
    EXPECT_EQ(Items(), (std::vector<std::string>{"LAMP"}));
  }
  EXPECT_EQ(dataset.MasterSource(), nullptr);
  EXPECT_EQ(Items().size(), 5u);
}

TEST_F(DatasetIndex, CircularDatalinksAreRefused) {
  TDbfDataSet second, third, apart;
  TDbfDataSource overDataset(&dataset), overSecond(&second), overThird(&third), overApart(&apart);
  // second follows the dataset, third follows second.
  second.SetMasterSource(&overDataset);
  third.SetMasterSource(&overSecond);
  struct Case {
    const char* what;
    std::function<void()> link;
  };
  const Case cases[] = {
      {"a dataset following itself", [&] { dataset.SetMasterSource(&overDataset); }},
      {"a master following its detail", [&] { dataset.SetMasterSource(&overSecond); }},
      {"through a chain of two", [&] { dataset.SetMasterSource(&overThird); }},
      {"a source over a dataset that follows it", [&] { overDataset.SetDataSet(&third); }},
      {"a source over its own detail", [&] { overSecond.SetDataSet(&third); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.link();
      FAIL();
    } catch (const EDbfError& e) {
      EXPECT_STREQ(e.what(), "Circular datalinks are not allowed");
    }
  }
  // The links stand as they were; the ones without a cycle are made.
  EXPECT_EQ(dataset.MasterSource(), nullptr);
  EXPECT_EQ(overDataset.DataSet(), &dataset);
  EXPECT_EQ(overSecond.DataSet(), &second);
  EXPECT_FALSE(third.IsLinkedTo(&overDataset));
  EXPECT_TRUE(dataset.IsLinkedTo(&overThird));
  dataset.SetMasterSource(&overApart);
  EXPECT_EQ(dataset.MasterSource(), &overApart);
  // One source may feed several details, and Details lists both.
  third.SetMasterSource(&overApart);  // two details of one master
  EXPECT_EQ(overApart.Details().size(), 2u);
  dataset.SetMasterSource(nullptr);
}

TEST_F(DatasetIndex, SetKeyTakesOnlyKeyFields) {
  TDbfDataSetIndexes indexes(dataset);
  indexes.SetIndexFiles({"byclient", "upper"});
  dataset.Open();
  indexes.ApplyAtOpen();
  // The table is moved directly, and Resync brings the dataset's cursor to record 2 (C1, INK).
  dataset.Table()->GoTo(2);
  dataset.Resync();
  struct Case {
    const char* tag;
    const char* field;
    bool indexed;
  };
  // Only fields in the selected tag's key may be set while in the set-key state. With no tag, even
  // CLIENT is refused.
  const Case cases[] = {
      {"BYCLIENT", "CLIENT", true}, {"BYCLIENT", "ITEM", true}, {"BYCLIENT", "NOTE", false},
      {"UPPER", "ITEM", true},      {"UPPER", "CLIENT", false}, {"", "CLIENT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.field);
    indexes.SetIndexName(c.tag);
    dataset.SetKey();
    EXPECT_EQ(dataset.State(), TDataSetState::dsSetKey);
    TDbfFieldValue value;
    value.isNull = false;
    value.text = "KEY";
    if (c.indexed) {
      dataset.SetFieldData(c.field, value);
      // The key record holds it; the dataset's record does not.
      EXPECT_EQ(dataset.GetFieldData(c.field).text, "KEY");
    } else {
      try {
        dataset.SetFieldData(c.field, value);
        FAIL();
      } catch (const EDbfError& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string("Field '") + c.field + "' is not indexed and cannot be modified");
      }
    }
    // Post ends the set-key state. The record itself must still read C1 and INK, because the key
    // went into a separate key record.
    dataset.Post();
    EXPECT_EQ(dataset.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(dataset.RecNo(), 2);
    EXPECT_EQ(dataset.GetFieldData("CLIENT").text, "C1");
    EXPECT_EQ(dataset.GetFieldData("ITEM").text, "INK");
  }
  // Cancel and a move leave the state as well; outside it no key is taken.
  dataset.SetKey();
  dataset.Cancel();
  EXPECT_EQ(dataset.State(), TDataSetState::dsBrowse);
  dataset.SetKey();
  dataset.Next();
  EXPECT_EQ(dataset.State(), TDataSetState::dsBrowse);
  TDbfFieldValue value;
  value.isNull = false;
  EXPECT_THROW(dataset.SetFieldData("CLIENT", value), EDbfError);
}

TEST_F(DatasetIndex, LocateAndLookup) {
  TDbfDataSetIndexes indexes(dataset);
  indexes.SetIndexFiles({"byclient"});
  dataset.Open();
  indexes.ApplyAtOpen();
  // "BO" finds BOOK at record 3 through the CLIENT+ITEM tag.
  EXPECT_TRUE(indexes.Locate("CLIENT;ITEM", {"C2", "BO"}, true, false));  // through the tag
  EXPECT_EQ(dataset.RecNo(), 3);
  // The lowercase "c1" is found as C1. The scan starts after record 2, so it reaches PAPER at
  // record 5 and not INK.
  EXPECT_TRUE(indexes.LocateFrom("CLIENT", {"c1"}, 2, false, true));  // a scan from record 3
  EXPECT_EQ(dataset.RecNo(), 5);
  // A failed Locate leaves the dataset on record 5.
  EXPECT_FALSE(indexes.Locate("ITEM", {"NONE"}, false, false));
  EXPECT_EQ(dataset.RecNo(), 5);
  // Lookup returns the requested fields of the match without moving the dataset. The partial value
  // "LAM" finds nothing.
  auto found = indexes.Lookup("ITEM", {"LAMP"}, "CLIENT;ITEM");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ((*found)[0], "C3");
  EXPECT_EQ(dataset.RecNo(), 5);
  EXPECT_FALSE(indexes.Lookup("ITEM", {"LAM"}, "CLIENT").has_value());
}

TEST_F(DatasetIndex, FilterExpressions) {
  TDbfDataSetIndexes indexes(dataset);
  dataset.Open();
  indexes.ApplyAtOpen();
  // A filter text alone has no effect until SetFiltered(true).
  indexes.SetFilter("CLIENT = 'C1'");
  EXPECT_EQ(Items().size(), 5u);  // not filtered yet
  indexes.SetFiltered(true);
  EXPECT_EQ(Items(), (std::vector<std::string>{"INK", "PAPER"}));
  indexes.SetFilter("ITEM = 'p*'");
  EXPECT_TRUE(Items().empty());  // case-sensitive
  // With both options on, "p*" matches any ITEM containing p in either case: PEN, LAMP and PAPER.
  // Without the second option, nothing matches.
  indexes.SetFilterOptions(true, true);
  // The fixed part of a wildcard pattern may stand anywhere in the text.
  EXPECT_EQ(Items(), (std::vector<std::string>{"PEN", "LAMP", "PAPER"}));
  indexes.SetFilterOptions(true, false);
  EXPECT_TRUE(Items().empty());  // "*" only counts with partial compare
  indexes.SetFilterOptions(true, true);
  // In index order, and a new record that passes appears.
  dataset.Table()->Indexes().OpenIndexFile("upper.ndx");
  indexes.SetIndexName("UPPER");
  DFO_dBHandler& t = *dataset.Table();
  t.BlankRecord();
  t.PutFieldTextByName("CLIENT", "C4");
  t.PutFieldTextByName("ITEM", "PAINT");
  t.Append();
  // PAINT was appended after the filter was set, and it appears in UPPER order among the others.
  EXPECT_EQ(Items(), (std::vector<std::string>{"LAMP", "PAINT", "PAPER", "PEN"}));
  indexes.SetFiltered(false);
  EXPECT_EQ(Items().size(), 6u);
  indexes.SetFiltered(true);
  try {
    // A filter that is not boolean, and one that is incomplete, are rejected when they are set.
    indexes.SetFilter("ITEM");
    FAIL();
  } catch (const EDbfError& e) {
    EXPECT_STREQ(e.what(), "Filter expression must return boolean result");
  }
  EXPECT_THROW(indexes.SetFilter("ITEM = "), EDbfExpression);
}

TEST_F(DatasetIndex, RecordFunctionsAndQualifiedFieldNames) {
  TDbfDataSetIndexes indexes(dataset);
  // With deleted records in use, INK stays visible after Delete, so DELETED() can select it.
  dataset.SetUseDeleted(true);
  dataset.Open();
  indexes.ApplyAtOpen();
  dataset.SetRecNo(2);  // INK
  dataset.Delete();
  const std::vector<std::string> all{"PEN", "INK", "BOOK", "LAMP", "PAPER"};
  struct Case {
    const char* filter;
    std::vector<std::string> items;
  };
  // The table can be named with '.' or '->'. TYPE and FIELDNO accept names in any case and give 0
  // for an unknown field. BOF() .OR. EOF() is false on every record Items visits.
  const Case cases[] = {
      {"RECNO() > 3", {"LAMP", "PAPER"}},
      {"DELETED()", {"INK"}},
      {".NOT. DELETED() .AND. ORDERS.CLIENT = 'C1'", {"PAPER"}},
      {"ORDERS->ITEM = 'PEN'", {"PEN"}},
      {"TYPE('item') = 'C' .AND. FIELDNO('NOTE') = 3 .AND. FIELDNO('NONE') = 0", all},
      {"BOF() .OR. EOF()", {}},
  };
  indexes.SetFiltered(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    indexes.SetFilter(c.filter);
    EXPECT_EQ(Items(), c.items);
  }
  indexes.SetFiltered(false);
  // The table's own flags, and a field the table lacks.
  DFO_dBHandler& t = *dataset.Table();
  // The expression is evaluated against the table's own position. It is false on the last record
  // and true once the table has moved past it.
  TdfExpHandler eof(&t.Indexes().Link(), "EOF()");
  TdfExpVariant value;
  t.GoTo(kMoveLast);
  eof.Evaluate(value);
  EXPECT_FALSE(std::get<bool>(value));
  t.GoTo(kMoveNext);
  eof.Evaluate(value);
  EXPECT_TRUE(std::get<bool>(value));
  TdfExpHandler type(&t.Indexes().Link(), "TYPE('NONE')");
  try {
    type.Evaluate(value);
    FAIL();
  } catch (const EDbfError& e) {
    EXPECT_EQ(std::string(e.what()), "There is no field name " + t.FileName() + "->NONE");
  }
}

TEST_F(DatasetIndex, MemoStream) {
  dataset.Open();
  DFO_dBHandler& t = *dataset.Table();
  t.GoTo(2);
  {
    // Writing "hello memo" and then " world" at offset 5 from the start leaves "hello world",
    // which is 11 bytes.
    THCBlobStream out(t, "NOTE", THCBlobStream::kWrite, true);
    out.Write("hello memo", 10);
    out.Seek(5, 0);
    out.Write(" world", 6);
  }
  // The record is written and the table moves away and back, so the read-back comes from the
  // stored memo.
  t.WriteRecord(2);
  t.GoTo(1);
  t.GoTo(2);
  THCBlobStream in(t, "NOTE", THCBlobStream::kRead, false);
  EXPECT_EQ(in.Size(), 11);
  char buffer[64] = {};
  // A read asks for up to 64 bytes and gets only the 11 that exist. A further read at the end
  // gives 0.
  EXPECT_EQ(in.Read(buffer, 64), 11);  // only what remains
  EXPECT_STREQ(buffer, "hello world");
  EXPECT_EQ(in.Read(buffer, 4), 0);
  try {
    // A write stream with the fourth argument false is refused because the dataset is not editing.
    // The extra true argument on a read-write stream is refused for the field.
    THCBlobStream bad(t, "NOTE", THCBlobStream::kWrite, false);
    FAIL();
  } catch (const EDbfError& e) {
    EXPECT_STREQ(e.what(), "Dataset not in edit or insert mode");
  }
  try {
    THCBlobStream bad(t, "NOTE", THCBlobStream::kReadWrite, true, true);
    FAIL();
  } catch (const EDbfError& e) {
    EXPECT_STREQ(e.what(), "Field 'NOTE' cannot be modified");
  }
}

}  // namespace
