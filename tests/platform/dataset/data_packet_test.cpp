// XML data packets: round trips through text and files, the packet's exact
// shape, and every kind of bad packet refused with the dataset unchanged.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dataset/Dataset.h"
#include "tests/support/temp_dir.h"

using namespace tessavo::platform;
using tessavo::test::TempDir;
using tessavo::test::readFile;
using tessavo::test::writeFile;

namespace {

// Every field type, keyed by ID, as the catalogue tables are.
Dataset Schemes() {
    // The key index is set before CreateDataSet makes the empty table. AppendRecord takes its
    // values in this field order, and tests below count on NAZWA holding 8 bytes and on CENA
    // standing at index 4.
    Dataset d("Kolorystyki");
    d.AddField("ID", FieldType::Integer);
    d.AddField("NAZWA", FieldType::String, 8);
    d.AddField("AKTYWNY", FieldType::Boolean);
    d.AddField("ROZMIAR", FieldType::Float);
    d.AddField("CENA", FieldType::Currency);
    d.SetKeyIndex("ID", {"ID"});
    d.CreateDataSet();
    return d;
}

// Both texts go in unescaped, so callers pass finished XML and can put in markup that is wrong on
// purpose. Empty rows still give a packet that loads; empty fields give one the reader refuses.
std::string Packet(const std::string& fields, const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields +
           "</FIELDS><PARAMS/></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

// Leaves out AKTYWNY and ROZMIAR, which Schemes declares, so loading a packet built on it also
// replaces the structure. ID has to stay, because the key index of Schemes needs that field.
const std::string kFields =
    "<FIELD attrname=\"ID\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"NAZWA\" fieldtype=\"string\" WIDTH=\"8\"/>"
    "<FIELD attrname=\"CENA\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>";

// Every value of every record, as text ("-" for null), in walking order.
std::vector<std::string> Dump(Dataset& d) {
    // The walk leaves the dataset past its last record, so a caller that cares about the position
    // must find its record again afterwards. An empty text gives "|" and a null gives "-|", which
    // keeps the two apart in comparisons.
    std::vector<std::string> out;
    for (bool ok = d.First(); ok; ok = d.Next()) {
        std::string line;
        for (int i = 0; i < d.FieldCount(); ++i) {
            const Field f = d.FieldByIndex(i);
            line += (f.IsNull() ? std::string("-") : f.AsString()) + "|";
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace

// The records are appended out of key order and hold the ends of the integer range, very large and
// very small floats, markup characters and nulls. Both datasets are keyed by ID, so their dumps
// can be compared line by line.
TEST(DataPacket, RoundTripKeepsEveryValueNullsAndText) {
    Dataset d = Schemes();
    d.AppendRecord({7, "P\xB3ytka", true, 0.1, 12.5});          // "Płytka"
    d.AppendRecord({-2, "a&<>\"'", false, -1e300, -0.0001});
    d.AppendRecord({INT_MAX, "\t\r\n x", FieldValue(), 2.5e-300, FieldValue()});
    d.AppendRecord({INT_MIN, "", true, FieldValue(), 922337203685.4775});
    d.AppendRecord({0, "\x81\x80\xFF", FieldValue(), 3.0, 0.0});  // unassigned byte, euro, dot above
    // One value for five fields: the others stay null, which the lookup of key 1 below checks on
    // NAZWA.
    d.AppendRecord({1});

    const std::string xml = d.SaveToXml();
    Dataset back = Schemes();
    back.LoadFromXml(xml);
    EXPECT_EQ(Dump(back), Dump(d));
    // Saving the copy again must give the same text byte for byte, a stricter test than the dump,
    // which compares values only after AsString has turned them into text.
    EXPECT_EQ(back.SaveToXml(), xml);
    ASSERT_TRUE(back.FindKey(1));
    EXPECT_TRUE(back.FieldByName("NAZWA").IsNull());
    ASSERT_TRUE(back.FindKey(INT_MIN));
    EXPECT_FALSE(back.FieldByName("NAZWA").IsNull());  // empty text is not null
    EXPECT_EQ(back.FieldByName("NAZWA").AsString(), "");
    ASSERT_TRUE(back.FindKey(INT_MAX));
    // An XML parser turns a bare tab or line break inside an attribute into a blank, so these
    // characters survive only if the writer puts them down as character references.
    EXPECT_EQ(back.FieldByName("NAZWA").AsString(), "\t\r\n x");
    ASSERT_TRUE(back.FindKey(7));
    // Compared exactly, not nearly: the text written for 0.1 must carry enough digits to read back
    // as the same double.
    EXPECT_EQ(back.FieldByName("ROZMIAR").AsFloat(), 0.1);
    EXPECT_EQ(back.FieldByName("CENA").AsCurrency(), 12.5);
    // Float and Currency are both r8 in the packet; the Money subtype is what brings CENA back as
    // Currency.
    EXPECT_EQ(back.FieldDefs()[4].type, FieldType::Currency);
}

// A round trip would also pass if writer and reader shared the same mistake, so the written text
// is held against fixed pieces here. A change to the writer that breaks one of them changes the
// file format.
TEST(DataPacket, WriterProducesTheDocumentedShapeInUtf8) {
    Dataset d = Schemes();
    d.AppendRecord({3, "\xA3\xF3" "d\x9F", true, 1.5, 2});  // "Łódź"
    const std::string xml = d.SaveToXml();
    EXPECT_NE(xml.find("<DATAPACKET Version=\"2.0\">"), std::string::npos);
    EXPECT_NE(xml.find("<FIELD attrname=\"ID\" fieldtype=\"i4\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<FIELD attrname=\"NAZWA\" fieldtype=\"string\" WIDTH=\"8\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<FIELD attrname=\"AKTYWNY\" fieldtype=\"boolean\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<FIELD attrname=\"ROZMIAR\" fieldtype=\"r8\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<FIELD attrname=\"CENA\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"), std::string::npos);
    // The three Polish letters are one byte each in the dataset and two each in the packet: C5 81,
    // C3 B3, C5 BA. The attributes follow the field order, and the whole amount 2 is written
    // without decimals.
    EXPECT_NE(xml.find("<ROW ID=\"3\" NAZWA=\"\xC5\x81\xC3\xB3" "d\xC5\xBA\" AKTYWNY=\"TRUE\" ROZMIAR=\"1.5\" CENA=\"2\"/>"),
              std::string::npos)
        << xml;
}

TEST(DataPacket, ReaderAcceptsOtherwiseWrittenPackets) {
    // Another writer's habits: no declaration, blanks and comments between
    // elements, attributes in any order, single quotes, character references,
    // a character Windows-1250 lacks (read as "?"), lower-case booleans.
    const std::string xml =
        "<!-- catalogue -->\n<DATAPACKET Version='2.0'>\n <METADATA>\n  <FIELDS>\n"
        "   <FIELD fieldtype='string' WIDTH='3' attrname='S'/>\n"
        "   <FIELD attrname='B' fieldtype='boolean'/>\n  </FIELDS>\n </METADATA>\n"
        " <ROWDATA>\n  <ROW B='true' S='&#x105;&#x107;\xE4\xB8\xAD'/>\n  <ROW S='abc'/>\n </ROWDATA>\n</DATAPACKET>\n";
    // No field and no key is declared here, so the structure comes wholly from the packet and the
    // rows are met in the order they have in the text.
    Dataset d("T");
    d.LoadFromXml(xml);
    ASSERT_TRUE(d.First());
    // WIDTH 3 is just enough: the value is seven bytes long in UTF-8 (2 + 2 + 3) but three in
    // Windows-1250, so the width has to be measured after the conversion.
    EXPECT_EQ(d.FieldByName("S").AsString(), "\xB9\xE6?");  // ą, ć, then U+4E2D
    EXPECT_TRUE(d.FieldByName("B").AsBoolean());
    EXPECT_TRUE(d.Next());
    // The second row has no B attribute, and a missing attribute means null, not false.
    EXPECT_TRUE(d.FieldByName("B").IsNull());
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(d.RecordCount(), 2u);
}

TEST(DataPacket, LoadReplacesStructureKeepsIndexAndSortsByKey) {
    Dataset d = Schemes();
    d.AppendRecord({1, "old"});
    // The index set in Schemes outlives the load and orders the new records: 30, 10, 20 in the
    // packet are walked as 10, 20, 30. The old record with key 1 is gone, and the row without
    // NAZWA gets a null there.
    d.LoadFromXml(Packet(kFields, "<ROW ID=\"30\" NAZWA=\"c\"/><ROW ID=\"10\" NAZWA=\"a\"/><ROW ID=\"20\"/>"));
    EXPECT_EQ(d.FieldCount(), 3);
    EXPECT_FALSE(d.FindField("AKTYWNY"));
    EXPECT_EQ(Dump(d), (std::vector<std::string>{"10|a|-|", "20|-|-|", "30|c|-|"}));
    EXPECT_TRUE(d.Eof());  // Dump walked past the end
    EXPECT_TRUE(d.FindKey(20));
    EXPECT_EQ(d.IndexName(), "ID");

    // An empty table loads as open and empty.
    d.LoadFromXml(Packet(kFields, ""));
    EXPECT_TRUE(d.Active());
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_FALSE(d.First());
}

// Each case names the code it must fail with: XmlSyntax for text that does not parse,
// NotDataPacket for XML of the wrong shape, and further codes for field declarations, values,
// encoding and keys. Several values sit just past a limit. 2147483648 is INT_MAX + 1, and nine
// letters "ą" are 18 bytes in UTF-8 but nine in Windows-1250, one more than WIDTH 8 allows.
TEST(DataPacket, BadPacketsFailWithTheirCodeAndChangeNothing) {
    // Every case loads this packet first, so it must stay valid itself. Some bad packets are also
    // cut out of it, which relies on its <METADATA and <DATAPACKET tags being found.
    const std::string good = Packet(kFields, "<ROW ID=\"1\" NAZWA=\"x\" CENA=\"1\"/>");
    struct Case {
        const char* what;
        // A std::string and not a char pointer, because the case with a NUL byte would otherwise
        // end at that byte.
        std::string xml;
        DatasetErrc errc;
    } cases[] = {
        {"empty", "", DatasetErrc::XmlSyntax},
        {"not xml", "ID;NAZWA\n1;x\n", DatasetErrc::XmlSyntax},
        {"cut short", good.substr(0, good.size() / 2), DatasetErrc::XmlSyntax},
        {"NUL byte", std::string("<DATAPACKET Version=\"2.0\">\0</DATAPACKET>", 38), DatasetErrc::XmlSyntax},
        {"HTML page", "<html><body>Error 500</body></html>", DatasetErrc::NotDataPacket},
        {"no version", "<DATAPACKET><METADATA><FIELDS/></METADATA><ROWDATA/></DATAPACKET>", DatasetErrc::NotDataPacket},
        {"other version", "<DATAPACKET Version=\"3.0\"/>", DatasetErrc::NotDataPacket},
        {"extra root attribute", "<DATAPACKET Version=\"2.0\" X=\"1\"/>", DatasetErrc::NotDataPacket},
        {"two roots", good + "<DATAPACKET Version=\"2.0\"/>", DatasetErrc::NotDataPacket},
        {"other encoding", "<?xml version=\"1.0\" encoding=\"windows-1250\"?>" + good.substr(good.find("<DATAPACKET")),
         DatasetErrc::BadEncoding},
        {"no ROWDATA", "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + kFields + "</FIELDS></METADATA></DATAPACKET>",
         DatasetErrc::NotDataPacket},
        {"ROWDATA first",
         "<DATAPACKET Version=\"2.0\"><ROWDATA/><METADATA><FIELDS>" + kFields + "</FIELDS></METADATA></DATAPACKET>",
         DatasetErrc::NotDataPacket},
        {"text in DATAPACKET", "<DATAPACKET Version=\"2.0\">x" + good.substr(good.find("<METADATA")),
         DatasetErrc::NotDataPacket},
        {"unknown element in METADATA",
         "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + kFields +
             "</FIELDS><INDEXES/></METADATA><ROWDATA/></DATAPACKET>",
         DatasetErrc::NotDataPacket},
        {"no FIELDS", "<DATAPACKET Version=\"2.0\"><METADATA/><ROWDATA/></DATAPACKET>", DatasetErrc::NotDataPacket},
        {"no fields", Packet("", ""), DatasetErrc::NotDataPacket},
        {"FIELD without attrname", Packet("<FIELD fieldtype=\"i4\"/>", ""), DatasetErrc::MissingAttribute},
        {"FIELD without fieldtype", Packet("<FIELD attrname=\"ID\"/>", ""), DatasetErrc::MissingAttribute},
        {"string without WIDTH", Packet("<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"S\" fieldtype=\"string\"/>", ""),
         DatasetErrc::MissingAttribute},
        {"WIDTH not a number", Packet("<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"ten\"/>", ""),
         DatasetErrc::BadFieldDeclaration},
        {"WIDTH zero", Packet("<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"0\"/>", ""),
         DatasetErrc::BadFieldDeclaration},
        {"WIDTH huge", Packet("<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"99999999999\"/>", ""),
         DatasetErrc::BadFieldDeclaration},
        {"WIDTH on an integer", Packet("<FIELD attrname=\"ID\" fieldtype=\"i4\" WIDTH=\"4\"/>", ""),
         DatasetErrc::BadFieldDeclaration},
        {"unknown FIELD attribute", Packet("<FIELD attrname=\"ID\" fieldtype=\"i4\" required=\"true\"/>", ""),
         DatasetErrc::BadFieldDeclaration},
        {"bad field name", Packet("<FIELD attrname=\"1 D\" fieldtype=\"i4\"/>", ""), DatasetErrc::BadFieldDeclaration},
        {"field twice", Packet("<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"id\" fieldtype=\"r8\"/>", ""),
         DatasetErrc::BadFieldDeclaration},
        {"nested FIELD content", Packet("<FIELD attrname=\"ID\" fieldtype=\"i4\"><FIELDS/></FIELD>", ""),
         DatasetErrc::BadFieldDeclaration},
        {"unknown type i8", Packet("<FIELD attrname=\"ID\" fieldtype=\"i8\"/>", ""), DatasetErrc::UnknownFieldType},
        {"unknown type date", Packet("<FIELD attrname=\"ID\" fieldtype=\"date\"/>", ""), DatasetErrc::UnknownFieldType},
        {"wide string", Packet("<FIELD attrname=\"ID\" fieldtype=\"string.uni\" WIDTH=\"8\"/>", ""),
         DatasetErrc::UnknownFieldType},
        {"r8 with another subtype", Packet("<FIELD attrname=\"ID\" fieldtype=\"r8\" SUBTYPE=\"Autoinc\"/>", ""),
         DatasetErrc::UnknownFieldType},
        {"key field missing", Packet("<FIELD attrname=\"NAZWA\" fieldtype=\"string\" WIDTH=\"8\"/>", ""),
         DatasetErrc::MissingKeyField},
        {"ROW attribute naming no field", Packet(kFields, "<ROW ID=\"1\" COLOUR=\"red\"/>"), DatasetErrc::UnknownAttribute},
        {"ROW attribute in other case", Packet(kFields, "<ROW id=\"1\"/>"), DatasetErrc::UnknownAttribute},
        {"ROW with text", Packet(kFields, "<ROW ID=\"1\">x</ROW>"), DatasetErrc::NotDataPacket},
        {"other element in ROWDATA", Packet(kFields, "<RECORD ID=\"1\"/>"), DatasetErrc::NotDataPacket},
        {"integer with letters", Packet(kFields, "<ROW ID=\"12a\"/>"), DatasetErrc::BadValue},
        {"integer with blank", Packet(kFields, "<ROW ID=\" 1\"/>"), DatasetErrc::BadValue},
        {"integer with plus", Packet(kFields, "<ROW ID=\"+1\"/>"), DatasetErrc::BadValue},
        {"integer empty", Packet(kFields, "<ROW ID=\"\"/>"), DatasetErrc::BadValue},
        {"integer too big", Packet(kFields, "<ROW ID=\"2147483648\"/>"), DatasetErrc::BadValue},
        {"integer as float", Packet(kFields, "<ROW ID=\"1.0\"/>"), DatasetErrc::BadValue},
        {"money with comma", Packet(kFields, "<ROW ID=\"1\" CENA=\"1,50\"/>"), DatasetErrc::BadValue},
        {"money NaN", Packet(kFields, "<ROW ID=\"1\" CENA=\"nan\"/>"), DatasetErrc::BadValue},
        {"money overflow", Packet(kFields, "<ROW ID=\"1\" CENA=\"1e999\"/>"), DatasetErrc::BadValue},
        {"money out of range", Packet(kFields, "<ROW ID=\"1\" CENA=\"1e16\"/>"), DatasetErrc::BadValue},
        {"float infinity", Packet("<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"F\" fieldtype=\"r8\"/>",
                                  "<ROW ID=\"1\" F=\"inf\"/>"),
         DatasetErrc::BadValue},
        {"boolean yes", Packet("<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"B\" fieldtype=\"boolean\"/>",
                               "<ROW ID=\"1\" B=\"yes\"/>"),
         DatasetErrc::BadValue},
        {"text one byte too long", Packet(kFields, "<ROW ID=\"1\" NAZWA=\"123456789\"/>"), DatasetErrc::StringTooLong},
        {"text too long in letters", Packet(kFields, "<ROW ID=\"1\" NAZWA=\"\xC4\x85\xC4\x85\xC4\x85\xC4\x85\xC4\x85\xC4\x85\xC4\x85\xC4\x85\xC4\x85\"/>"),
         DatasetErrc::StringTooLong},
        {"broken UTF-8", Packet(kFields, "<ROW ID=\"1\" NAZWA=\"\xC3\x28\"/>"), DatasetErrc::BadEncoding},
        {"Windows-1250 bytes as such", Packet(kFields, "<ROW ID=\"1\" NAZWA=\"P\xB3ytka\"/>"), DatasetErrc::BadEncoding},
        {"overlong UTF-8", Packet(kFields, "<ROW ID=\"1\" NAZWA=\"\xC0\xAF\"/>"), DatasetErrc::BadEncoding},
        {"duplicate key", Packet(kFields, "<ROW ID=\"1\"/><ROW ID=\"2\"/><ROW ID=\"1\"/>"), DatasetErrc::DuplicateKey},
        {"missing key", Packet(kFields, "<ROW ID=\"1\"/><ROW NAZWA=\"x\"/>"), DatasetErrc::NullKey},
        {"deep nesting", "<DATAPACKET Version=\"2.0\">" + [] {
             // Opens 100000 elements and closes none. A reader that calls itself for each level
             // could run out of stack here; the load has to end in an ordinary error instead.
             std::string s;
             for (int i = 0; i < 100000; ++i) s += "<a>";
             return s;
         }(),
         DatasetErrc::XmlSyntax},
    };

    for (const auto& c : cases) {
        // A fresh dataset for each case, so that damage done by one bad packet cannot show up as
        // the failure of another.
        Dataset d = Schemes();
        d.LoadFromXml(good);
        // Key 5 is not in the good packet, so a load that emptied the dataset before checking the
        // new packet would lose this record for good.
        d.AppendRecord({5, "kept"});
        ASSERT_TRUE(d.FindKey(5));
        const auto before = Dump(d);
        // Dump has walked past the end, so the cursor is put back on key 5 before the load that
        // must not move it.
        ASSERT_TRUE(d.FindKey(5));
        try {
            d.LoadFromXml(c.xml);
            // Reached only if the load did not throw. The checks after the try block still run
            // then, and show what the wrongly accepted packet did to the dataset.
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const DatasetError& e) {
            EXPECT_EQ(e.code(), c.errc) << c.what << ": " << e.what();
            // The message has to name the dataset, so that a reader of the error can tell which
            // table failed to load.
            EXPECT_NE(std::string(e.what()).find("Kolorystyki"), std::string::npos) << e.what();
        }
        // Key 5 comes second after key 1, so record number 2 means the cursor stayed where it was.
        // This must be checked before the Dump below, which moves it.
        EXPECT_EQ(d.RecNo(), 2u) << c.what;
        EXPECT_EQ(d.FieldCount(), 3) << c.what;
        EXPECT_EQ(Dump(d), before) << c.what;
    }
}

// String keys are compared with Polish letters folded as well as a to z, so two spellings that
// differ only in case count as one key and the packet is refused.
TEST(DataPacket, StringKeysCollideWithoutRegardToCaseInFiles) {
    Dataset d("Producenci");
    d.AddField("NAZWA", FieldType::String, 20);
    d.SetKeyIndex("NAZWA", {"NAZWA"});
    d.CreateDataSet();
    const std::string fields = "<FIELD attrname=\"NAZWA\" fieldtype=\"string\" WIDTH=\"20\"/>";
    // "Łąka" and "łĄKA".
    try {
        // The letter pairs are C5 81 against C5 82 and C4 85 against C4 84, upper and lower case
        // swapped between the two rows. The row "b" stands between them, so the clash is not one
        // of neighbours in the packet.
        d.LoadFromXml(Packet(fields, "<ROW NAZWA=\"\xC5\x81\xC4\x85ka\"/><ROW NAZWA=\"b\"/><ROW NAZWA=\"\xC5\x82\xC4\x84KA\"/>"));
        ADD_FAILURE() << "loaded";
    } catch (const DatasetError& e) {
        EXPECT_EQ(e.code(), DatasetErrc::DuplicateKey);
        // The message counts rows from 1 in packet order. Numbers taken after sorting by key would
        // put the two equal keys side by side and could not read 1 and 3.
        EXPECT_NE(std::string(e.what()).find("rows 1 and 3"), std::string::npos) << e.what();
    }
    // The first two rows were good on their own, yet none of them may remain: a load takes the
    // whole packet or nothing.
    EXPECT_TRUE(d.IsEmpty());
}

TEST(DataPacket, FilesSaveAtomicallyAndLoadErrorsKeepTheDataset) {
    TempDir dir;
    const auto file = dir / "Kolorystyki.bin";
    Dataset d = Schemes();
    d.AppendRecord({1, "one", true, 1.0, 1.0});
    d.SaveToFile(file);
    const std::string first = readFile(file);
    // The file holds exactly the text SaveToXml gives, with nothing added before or after it.
    EXPECT_EQ(first, d.SaveToXml());

    Dataset back = Schemes();
    back.LoadFromFile(file);
    EXPECT_EQ(Dump(back), Dump(d));

    // A save that fails leaves the earlier file, and no temporary beside it.
    d.AppendRecord({2, std::string("a\0b", 3)});
    // The record just added holds a NUL byte, kept by the explicit length 3. XML 1.0 has no way to
    // write that character, not even as a reference, so the save must fail with BadValue rather
    // than drop or cut the text.
    try {
        d.SaveToFile(file);
        ADD_FAILURE() << "saved a NUL byte";
    } catch (const DatasetError& e) {
        EXPECT_EQ(e.code(), DatasetErrc::BadValue);
    }
    // The dataset now has two records and the file still the one saved before, so the failed save
    // did not touch it.
    EXPECT_EQ(readFile(file), first);
    // Counts the entries of the folder: the one file saved above and no leftover. This has to run
    // before html.bin is written into the same folder, which would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
    try {
        // Saving does not create folders on the way; a missing one is reported as FileWrite.
        back.SaveToFile(dir / "no" / "such" / "folder.bin");
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const DatasetError& e) {
        EXPECT_EQ(e.code(), DatasetErrc::FileWrite);
    }

    // Missing, a folder, and bad bytes: the loaded data stays.
    writeFile(dir / "html.bin", "<html>Not found</html>");
    // A folder is expected to give FileOpen like a missing file, while html.bin opens and parses
    // well enough to be refused only for its root element.
    const struct {
        std::filesystem::path path;
        DatasetErrc errc;
    } bad[] = {
        {dir / "missing.bin", DatasetErrc::FileOpen},
        {dir.path(), DatasetErrc::FileOpen},
        {dir / "html.bin", DatasetErrc::NotDataPacket},
    };
    // One dataset is used for all three paths, so its single record must also outlast several
    // failed loads in a row.
    for (const auto& b : bad) {
        try {
            back.LoadFromFile(b.path);
            ADD_FAILURE() << b.path << " loaded";
        } catch (const DatasetError& e) {
            EXPECT_EQ(e.code(), b.errc) << e.what();
        }
        EXPECT_EQ(back.RecordCount(), 1u);
    }

    // CreateDataSet was never called and nothing was loaded, so there is no open table to write,
    // and saving throws instead of giving an empty packet.
    Dataset closed("Closed");
    EXPECT_THROW(closed.SaveToXml(), DatasetError);
}
