/*
 * Feeds tagged database texts, plain and gzip, to the parser and compares the cells, dates, counts
 * and error codes it gives back. The texts come from FlatTextWriter, or are spelled out by hand
 * where the layout itself is under test. The order is load, then select a table, then read, sort
 * or search, because those calls work on the selected table; the calls that take a table number
 * need no selection. For large gzip streams the plain text of the same content, read by a second
 * parser, is the measure.
 */
#include "catalogue/FlatTextParser.h"
#include "catalogue/testing/FlatTextWriter.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using tessavo::test::TempDir;
using tessavo::test::writeFile;
using tessavo::testing::FlatTextWriter;

namespace {

// All cells of the selected table, row by row, in column order.
std::vector<std::vector<std::string>> cells(const FlatTextParser& p) {
    // FieldView takes the column first and the row second. Each view is copied into a string, so
    // the result can still be compared after the parser selects, sorts or loads again. A table
    // without rows gives an empty list.
    std::vector<std::vector<std::string>> out;
    for (int r = 0; r < p.RowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < p.ColumnCount(); ++c) row.emplace_back(p.FieldView(c, r));
        out.push_back(row);
    }
    return out;
}

// The values hold what a reader could easily spoil: spaces around "Nero", an empty price, and
// prices with a comma and with a dot. The second table makes the table count and the selection
// matter.
FlatTextWriter sampleWriter() {
    FlatTextWriter w;
    w.SetDate("2024-05-01 10:20");
    w.AddTable("tiles", {"ID", "NAME", "PRICE"});
    w.AddRow({"1", "Bianco lucido", "12,50"});
    w.AddRow({"2", "  Nero  ", ""});
    w.AddRow({"3", "Grigio", "7.25"});
    w.AddTable("t_collections", {"ID", "PARENTID"});
    w.AddRow({"10", "0"});
    return w;
}

bool loadText(FlatTextParser& p, const std::string& text) { return p.LoadDatabaseBytes(text); }

}  // namespace

TEST(FlatTextParser, LayoutVariantsReadTheSameValues) {
    const FlatTextWriter w = sampleWriter();
    // One expected result serves every layout, since line ends, tabs and compression must not
    // reach the values; the spaces around "Nero" must.
    const std::vector<std::vector<std::string>> expected = {
        {"1", "Bianco lucido", "12,50"}, {"2", "  Nero  ", ""}, {"3", "Grigio", "7.25"}};
    struct Case {
        const char* what;
        FlatTextWriter::Options options;
        bool gzip;
    };
    const Case cases[] = {
        {"plain LF", {}, false},
        {"CR LF and tabs", {true, true, false}, false},
        {"cells on one line", {false, false, true}, false},
        {"gzip", {true, true, false}, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir / "db.txt";
        // Each case overwrites the same file, so the parser of the case has to read it before the
        // next one is written.
        w.WriteFile(file, c.gzip, c.options);
        FlatTextParser p;
        ASSERT_TRUE(p.LoadDatabaseFile(file)) << FlatTextParser::ErrorText(p.LastError());
        EXPECT_TRUE(p.Loaded());
        EXPECT_EQ(p.Date(), "2024-05-01 10:20");
        EXPECT_EQ(p.TableCount(), 2);
        ASSERT_TRUE(p.SelectTable("tiles"));
        EXPECT_EQ(p.ColumnCount(), 3);
        EXPECT_EQ(cells(p), expected);
        // The column is stored as "NAME" and asked for as "name": column names are matched without
        // regard to case.
        EXPECT_EQ(p.FieldText("name", 0), "Bianco lucido");
    }
}

TEST(FlatTextParser, FilesThatAreNotDatabasesDoNotLoad) {
    TempDir dir;
    const std::string good = sampleWriter().Text();
    std::string damaged = FlatTextWriter::Gzip(good);
    // XOR with a non-zero value is sure to change the byte. The middle of the stream is hit, so
    // its gzip header stays intact and the bytes are still taken for gzip; the expected error is
    // therefore BadGzip and not NotADatabase.
    damaged[damaged.size() / 2] ^= 0x55;
    damaged[damaged.size() / 2 + 1] ^= 0x55;
    const std::string gz = FlatTextWriter::Gzip(good);
    struct Case {
        const char* what;
        const char* file;  // nullptr: the file is not created
        std::string bytes;
        FlatTextParser::Error error;
    };
    // An empty file and a gzip of nothing fail differently: the first has no bytes at all and
    // gives FileEmpty, the second has bytes whose inflated text lacks the tag and gives
    // NotADatabase.
    const Case cases[] = {
        {"missing file", nullptr, "", FlatTextParser::Error::FileMissing},
        {"empty file", "empty.db", "", FlatTextParser::Error::FileEmpty},
        {"plain text without the tag", "plain.db", "<TABLE \"x\"><TR><TD \"a\">1</TD></TR>",
         FlatTextParser::Error::NotADatabase},
        {"gzip without the tag", "nodb.gz", FlatTextWriter::Gzip("<TABLE \"x\">"), FlatTextParser::Error::NotADatabase},
        {"gzip of nothing", "nothing.gz", FlatTextWriter::Gzip(""), FlatTextParser::Error::NotADatabase},
        {"damaged gzip", "damaged.gz", damaged, FlatTextParser::Error::BadGzip},
        {"truncated gzip", "short.gz", gz.substr(0, gz.size() / 2), FlatTextParser::Error::BadGzip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // "absent.db" is never written into the directory, so a null name leads to a path that
        // does not exist.
        const auto file = dir / (c.file ? c.file : "absent.db");
        if (c.file) writeFile(file, c.bytes);
        FlatTextParser p;
        // A previous good load must not survive a failed one.
        ASSERT_TRUE(loadText(p, good));
        EXPECT_FALSE(p.LoadDatabaseFile(file));
        EXPECT_EQ(p.LastError(), c.error);
        // Each failure has to leave the parser as if nothing had been loaded: no tables, no
        // selection and no rows, although the good text was in it a moment before.
        EXPECT_FALSE(p.Loaded());
        EXPECT_EQ(p.TableCount(), 0);
        EXPECT_FALSE(p.SelectTable("tiles"));
        EXPECT_EQ(p.RowCount(), 0);
    }
}

TEST(FlatTextParser, TextBeyondTheBoundIsRefusedPlainAndCompressed) {
    const std::string text = sampleWriter().Text();
    FlatTextParser p;
    // The bound is one byte short of the text, so the plain form is refused by the smallest
    // possible margin.
    p.SetMaxTextBytes(text.size() - 1);
    EXPECT_FALSE(p.LoadDatabaseBytes(text));
    EXPECT_EQ(p.LastError(), FlatTextParser::Error::TooLarge);
    // A small gzip stream that inflates past the bound.
    EXPECT_FALSE(p.LoadDatabaseBytes(FlatTextWriter::Gzip(text + std::string(1'000'000, ' '))));
    EXPECT_EQ(p.LastError(), FlatTextParser::Error::TooLarge);
    // The bound is inclusive and counts inflated text, not compressed bytes: a text of exactly
    // text.size() bytes passes. The same parser loads it after two refusals, so an error does not
    // stick.
    p.SetMaxTextBytes(text.size());
    EXPECT_TRUE(p.LoadDatabaseBytes(FlatTextWriter::Gzip(text)));
}

TEST(FlatTextParser, GzipWithSeveralMembersReadsAsOneText) {
    const std::string text = sampleWriter().Text();
    const size_t half = text.size() / 2;
    FlatTextParser p;
    // The cut falls wherever the middle is, perhaps inside a tag or a value, so the two members
    // have to be joined as bytes before any parsing. The third row's price shows that reading went
    // on past the first member.
    ASSERT_TRUE(p.LoadDatabaseBytes(FlatTextWriter::Gzip(text.substr(0, half)) + FlatTextWriter::Gzip(text.substr(half))));
    ASSERT_TRUE(p.SelectTable("tiles"));
    EXPECT_EQ(p.RowCount(), 3);
    EXPECT_EQ(p.FieldText("PRICE", 2), "7.25");
}

namespace {

// A text large enough that its gzip form is inflated while it is parsed: values
// of random letters (so that it compresses poorly), some holding tabs and line
// breaks, and empty cells.
std::string largeText(bool withDatabaseTag) {
    // The variant without the tag opens with <DB> and also leaves out the closing tag, since the
    // word DATABASE anywhere in the text would do for a load.
    std::string t = withDatabaseTag ? "<DATABASE>\r\n" : "<DB>\r\n";
    t += "<DATE>2024-05-01\r\n</DATE>\r\n<TABLE name=\"big\">\r\n";
    unsigned seed = 7;
    // A fixed seed gives the same text on each run. The unsigned product wraps around by
    // definition, so the sequence is the same wherever unsigned has the same width.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int r = 0; r < 12'000; ++r) {
        t += "\t<TR>";
        for (const char* column : {"A", "B", "C"}) {
            t += "<TD name=\"";
            t += column;
            t += "\">";
            // The shift drops the lowest bits, which repeat after short cycles in a generator of
            // this kind. Lengths run from 0 to 23, and 0 makes an empty cell.
            const unsigned len = (next() >> 8) % 24;
            for (unsigned k = 0; k < len; ++k) {
                // v runs from 0 to 39: 0 gives a tab, 1 a line break, and the rest a small letter,
                // for example 2 gives c and 39 gives n (39 % 26 = 13). No angle bracket or quote
                // can arise, so a value cannot form a tag.
                const unsigned v = (next() >> 8) % 40;
                t += v == 0 ? '\t' : v == 1 ? '\n' : char('a' + v % 26);
            }
            t += "</TD>";
        }
        t += "</TR>\r\n";
    }
    t += "</TABLE>\r\n";
    if (withDatabaseTag) t += "</DATABASE>\r\n";
    return t;
}

}  // namespace

TEST(FlatTextParser, LargeGzipReadsAsItsPlainText) {
    const std::string text = largeText(true);
    FlatTextParser plain;
    ASSERT_TRUE(plain.LoadDatabaseBytes(text));
    ASSERT_TRUE(plain.SelectTable("big"));
    ASSERT_EQ(plain.RowCount(), 12'000);
    // The plain reading is the measure for the gzip ones, so the expected cells need no second
    // model of how tabs and line breaks are dropped.
    const auto expected = cells(plain);

    const std::string gz = FlatTextWriter::Gzip(text);
    // Guards the premise of the cases below: if largeText shrank or compressed better, they could
    // pass without reaching the inflating during parsing that it is made for.
    ASSERT_GT(gz.size(), 128u * 1024);
    const size_t half = text.size() / 2;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"one member", gz},
        {"two members", FlatTextWriter::Gzip(text.substr(0, half)) + FlatTextWriter::Gzip(text.substr(half))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlatTextParser p;
        ASSERT_TRUE(p.LoadDatabaseBytes(c.bytes)) << FlatTextParser::ErrorText(p.LastError());
        // The text has a line break between the date and its closing tag, which must be dropped
        // here as it is inside a cell.
        EXPECT_EQ(p.Date(), "2024-05-01");
        EXPECT_EQ(p.TableCount(), 1);
        ASSERT_TRUE(p.SelectTable("big"));
        EXPECT_EQ(cells(p), expected);
    }

    // Cut inside the last row's first value, and just after a tag: the end is
    // handled as in the plain text, whether it falls on a piece's boundary or not.
    const size_t lastRow = text.rfind("<TR>");
    // The first cut lies 5 past the quote: two characters for the quote and bracket, then three
    // more. The second lies right behind "<TR>", which is 4 long. The third is exactly two pieces
    // of 256 KiB, or 524,288 bytes; the text is longer than that, as each row has 66 bytes of
    // markup alone and 12'000 rows make 792,000. The cast gives the list a single element type,
    // which the loop needs.
    for (const size_t cut : {text.find("\">", lastRow) + 5, lastRow + 4, size_t(256 * 1024 * 2)}) {
        SCOPED_TRACE(cut);
        const std::string shortText = text.substr(0, cut);
        FlatTextParser plainCut, gzCut;
        ASSERT_TRUE(plainCut.LoadDatabaseBytes(shortText));
        // The text is cut before it is compressed, so the gzip stream itself is whole. That is why
        // the load succeeds here, whereas a truncated stream gives BadGzip.
        ASSERT_TRUE(gzCut.LoadDatabaseBytes(FlatTextWriter::Gzip(shortText)));
        ASSERT_TRUE(plainCut.SelectTable("big"));
        ASSERT_TRUE(gzCut.SelectTable("big"));
        EXPECT_EQ(cells(gzCut), cells(plainCut));
    }
}

// The idle work runs while the text is still arriving: what it reads of the
// records it is told are whole must be what the finished load holds.
TEST(FlatTextParser, IdleWorkSeesOnlyWholeRecords) {
    const std::string text = largeText(true);
    FlatTextParser p;
    p.SetLockstepInflateForTests(true);
    std::vector<std::vector<std::string>> early;
    int calls = 0, partial = 0;
    // The work has to be set before the load, as it is called from within it. It holds references
    // to the counters, the list and the parser, so these must still exist whenever it runs.
    p.SetIdleWork([&] {
        ++calls;
        const int t = p.FindTable("BIG");
        // A call may come before the table's opening tag has been read; there is nothing to look
        // at yet.
        if (t < 0) return;
        const int whole = p.TableCompleteRecords(t);
        // Adds 1 for a call that finds the table unfinished: either a record is begun but not
        // whole, or fewer than 12'000 are whole so far. Without such a call the comparison at the
        // end would say nothing about early reading.
        partial += whole < p.TableRecordCount(t) || whole < 12'000;
        // Goes on where the last call stopped, so each record is read once, as soon as it is
        // reported whole. If one call finds 100 whole and the next 250, the second reads records
        // 100 to 249. Nothing is selected during the load, hence the calls that take a table
        // number.
        for (int r = static_cast<int>(early.size()); r < whole; ++r) {
            std::vector<std::string> row;
            for (const char* column : {"A", "B", "C"}) row.emplace_back(p.TableCell(t, r, p.TableColumnIndex(t, column)));
            early.push_back(row);
        }
    });
    ASSERT_TRUE(p.LoadDatabaseBytes(FlatTextWriter::Gzip(text)));
    EXPECT_GT(calls, 0);
    EXPECT_GT(partial, 0);
    const int t = p.FindTable("big");
    ASSERT_EQ(t, 0);
    EXPECT_EQ(p.TableCompleteRecords(t), p.TableRecordCount(t));
    ASSERT_TRUE(p.SelectTable("big"));
    const auto all = cells(p);
    // This has to stop the test when it fails: std::equal below takes no end for its second range
    // and would run past all if early were longer.
    ASSERT_LE(early.size(), all.size());
    EXPECT_GT(early.size(), 0u);
    EXPECT_TRUE(std::equal(early.begin(), early.end(), all.begin()));
    EXPECT_EQ(p.TableCell(t, 12'000, 0), "");  // outside the table
    EXPECT_EQ(p.TableColumnIndex(t, "nope"), -1);
}

TEST(FlatTextParser, LargeGzipFailuresAreThoseOfTheSmallOnes) {
    const std::string text = largeText(true);
    const std::string gz = FlatTextWriter::Gzip(text);
    std::string damaged = gz;
    // At three quarters much of the text can already have been inflated and parsed when the damage
    // shows. The table count of 0 checked below therefore means that tables read before the error
    // are thrown away.
    damaged[damaged.size() * 3 / 4] ^= 0x55;
    damaged[damaged.size() * 3 / 4 + 1] ^= 0x55;
    // The tag's word split across two pieces of inflated text (256 KiB each).
    std::string split = largeText(false);
    // Overwrites 8 characters, so the length stays the same: "DATA" fills the last four bytes of
    // the first piece and "BASE" opens the second. It may overwrite markup, which does no harm
    // since this case checks only that the load succeeds.
    split.replace(256 * 1024 - 4, 8, "DATABASE");
    struct Case {
        const char* what;
        std::string bytes;
        size_t bound;
        FlatTextParser::Error error;
    };
    // Both bound cases use the same stream and differ by one byte of bound, which shows that the
    // inflated length is what counts here too.
    const Case cases[] = {
        {"damaged", damaged, FlatTextParser::MaxTextBytes, FlatTextParser::Error::BadGzip},
        {"truncated", gz.substr(0, gz.size() * 3 / 4), FlatTextParser::MaxTextBytes, FlatTextParser::Error::BadGzip},
        {"without the tag", FlatTextWriter::Gzip(largeText(false)), FlatTextParser::MaxTextBytes,
         FlatTextParser::Error::NotADatabase},
        {"tag word across pieces", FlatTextWriter::Gzip(split), FlatTextParser::MaxTextBytes,
         FlatTextParser::Error::None},
        {"one byte over the bound", gz, text.size() - 1, FlatTextParser::Error::TooLarge},
        {"at the bound", gz, text.size(), FlatTextParser::Error::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlatTextParser p;
        p.SetMaxTextBytes(c.bound);
        EXPECT_EQ(p.LoadDatabaseBytes(c.bytes), c.error == FlatTextParser::Error::None);
        EXPECT_EQ(p.LastError(), c.error);
        EXPECT_EQ(p.Loaded(), c.error == FlatTextParser::Error::None);
        // Only failures have a fixed table count; the successful cases are judged by the error
        // code and Loaded alone.
        if (c.error != FlatTextParser::Error::None) {
            EXPECT_EQ(p.TableCount(), 0);
        }
    }
}

TEST(FlatTextParser, TablesAreSelectedByNameIgnoringCase) {
    const std::string text =
        "<DATABASE>\n<TABLE name=\"tiles\">\n<TR>\n<TD name=\"A\">first</TD>\n</TR>\n</TABLE>\n"
        "<TABLE name=\"TILES\">\n<TR>\n<TD name=\"A\">second</TD>\n</TR>\n</TABLE>\n"
        "<TABLE name=\"empty\">\n</TABLE>\n<TABLE>\n<TR>\n<TD name=\"A\">unnamed</TD>\n</TR>\n</TABLE>\n</DATABASE>\n";
    FlatTextParser p;
    ASSERT_TRUE(loadText(p, text));
    EXPECT_EQ(p.Date(), "");
    // The first table in the text wins, even though the second one is spelled exactly as asked.
    ASSERT_TRUE(p.SelectTable("TILES"));
    EXPECT_EQ(p.FieldText("a", 0), "first");  // the second table of that name is never selected
    ASSERT_TRUE(p.SelectTable("empty"));
    EXPECT_EQ(p.RowCount(), 0);
    // Columns come from the first row, so a table without rows has none, and asking for a field
    // gives an empty text instead of failing.
    EXPECT_EQ(p.ColumnCount(), 0);
    EXPECT_EQ(p.FieldText("A", 0), "");
    // A table tag without a name is stored under the empty name and can be selected by it.
    ASSERT_TRUE(p.SelectTable(""));
    EXPECT_EQ(p.FieldText("A", 0), "unnamed");
    EXPECT_FALSE(p.SelectTable("nothing"));
    // A failed selection also drops the earlier one, so old rows cannot be read by mistake after a
    // misspelt name.
    EXPECT_EQ(p.RowCount(), 0);
    EXPECT_EQ(p.ColumnIndex("A"), -1);
}

TEST(FlatTextParser, CellsAreMatchedToTheFirstRowsColumnsByPosition) {
    const std::string text =
        "<DATABASE><TABLE name=\"t\">\n"
        "<TR><TD name=\"A\">a1</TD>\n<TD name=\"B\">b1</TD>\n</TR>\n"
        "<TR><TD name=\"B\">b2</TD>\n<TD name=\"A\">a2</TD>\n</TR>\n"  // other order: still by position
        "<TR><TD name=\"A\">a3</TD>\n</TR>\n"                             // a missing cell reads empty
        "</TABLE></DATABASE>\n";
    FlatTextParser p;
    ASSERT_TRUE(loadText(p, text));
    ASSERT_TRUE(p.SelectTable("t"));
    // The names in later rows are not consulted: the second row puts "b2" first, so it reads as
    // column A. Every row comes out as wide as the first.
    EXPECT_EQ(cells(p), (std::vector<std::vector<std::string>>{{"a1", "b1"}, {"b2", "a2"}, {"a3", ""}}));
    EXPECT_EQ(p.FieldText("B", 3), "");   // row outside the selection
    EXPECT_EQ(p.FieldText("B", -1), "");
}

// A first row wider than any a catalogue has: fields are found by name as in
// a narrow one (the first of equal names, case aside), before and after the
// table is selected again and the rows sorted.
TEST(FlatTextParser, AWideFirstRowFindsItsColumnsAsANarrowOneDoes) {
    std::string text = "<DATABASE><TABLE name=\"t\">\n<TR>";
    // Columns C0 to C299 take the indexes 0 to 299, so "id" lands at 300 and "ID" at 301. "Id"
    // must then find 300, the first of the two.
    for (int i = 0; i < 300; ++i)
        text += "<TD name=\"C" + std::to_string(i) + "\">" + std::to_string(i) + "</TD>";
    text += "<TD name=\"id\">first</TD><TD name=\"ID\">second</TD></TR>\n";
    // These rows have one cell only and count down from 1000 to 951, so sorting has to reverse
    // them.
    for (int r = 0; r < 50; ++r)
        text += "<TR><TD name=\"C0\">" + std::to_string(1000 - r) + "</TD></TR>\n";
    text += "</TABLE><TABLE name=\"u\"><TR><TD name=\"id\">u</TD></TR></TABLE></DATABASE>\n";
    FlatTextParser p;
    ASSERT_TRUE(loadText(p, text));
    // The second pass comes after "u" was selected, so a name lookup left over from one table
    // would show up in the other.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(p.SelectTable("t"));
        EXPECT_EQ(p.ColumnIndex("Id"), 300);
        EXPECT_EQ(p.ColumnIndex("c299"), 299);
        EXPECT_EQ(p.ColumnIndex("C300"), -1);
        EXPECT_EQ(p.FieldText("ID", 0), "first");
        EXPECT_EQ(p.FieldText("C7", 0), "7");
        EXPECT_EQ(p.FieldText("C7", 1), "");  // a short row
        p.SortRowsByColumn("c0", true);
        EXPECT_EQ(p.FieldText("C0", 0), "0");
        // Sorted as numbers, the first row's 0 leads and the last row written, 1000 - 49 = 951,
        // follows. Row 0 still has "7" in C7 because a row moves with all its cells.
        EXPECT_EQ(p.FieldText("C0", 1), "951");
        EXPECT_EQ(p.FieldText("C7", 0), "7");
        ASSERT_TRUE(p.SelectTable("u"));
        EXPECT_EQ(p.ColumnIndex("ID"), 0);
        EXPECT_EQ(p.ColumnIndex("C0"), -1);
    }
}

// Empty cells and names holding the kind words or separators: each row must read
// exactly as written.
TEST(FlatTextParser, EmptyCellsAndAwkwardNamesDoNotShiftValues) {
    struct Case {
        const char* what;
        std::string table;
        std::vector<std::string> expected;  // the cells of row 0
    };
    // In the third case the next opening tag ends the empty cell. In the sixth the nameless cell
    // takes no column, so B stays at index 1 instead of moving to 2.
    const Case cases[] = {
        {"empty cell with a line break after its closing tag",
         "<TR>\n<TD name=\"A\"></TD>\n<TD name=\"B\">b</TD>\n<TD name=\"C\">c</TD>\n</TR>\n", {"", "b", "c"}},
        {"empty cell directly followed by the next cell",
         "<TR><TD name=\"A\"></TD><TD name=\"B\">b</TD><TD name=\"C\">c</TD></TR>\n", {"", "b", "c"}},
        {"empty cell written as an opening tag only",
         "<TR><TD name=\"A\"><TD name=\"B\">b</TD><TD name=\"C\">c</TD></TR>\n", {"", "b", "c"}},
        {"column names holding TR, DATE and TABLE",
         "<TR><TD name=\"STREET\">s</TD><TD name=\"DATE_FROM\">d</TD><TD name=\"TABLEAU\">t</TD></TR>\n",
         {"s", "d", "t"}},
        {"column names holding / and |", "<TR><TD name=\"A/B\">x</TD><TD name=\"C|D\">y|z</TD><TD name=\"E\">e</TD></TR>\n",
         {"x", "y|z", "e"}},
        {"a nameless cell adds nothing", "<TR><TD name=\"A\">a</TD><TD>lost</TD><TD name=\"B\">b</TD><TD name=\"C\">c</TD></TR>\n",
         {"a", "b", "c"}},
        {"tabs and line breaks inside a value are dropped, spaces kept",
         "<TR><TD name=\"A\">\t one\r\n two </TD><TD name=\"B\">b</TD><TD name=\"C\">c</TD></TR>\n",
         {" one two ", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlatTextParser p;
        // The table name holds TR, DATE and a space on purpose, so the kind of a tag cannot be
        // told by searching for those words in it.
        ASSERT_TRUE(loadText(p, "<DATABASE>\n<TABLE name=\"TRADE DATE\">\n" + c.table + "</TABLE>\n</DATABASE>\n"));
        ASSERT_EQ(p.TableCount(), 1);
        EXPECT_EQ(p.Date(), "");  // the table name holding DATE is no date tag
        ASSERT_TRUE(p.SelectTable("TRADE DATE"));
        ASSERT_EQ(p.RowCount(), 1);
        // Comparing whole rows also checks the number of columns, so an extra or lost cell fails
        // even when the other values are right.
        EXPECT_EQ(cells(p), std::vector<std::vector<std::string>>{c.expected});
    }
}

// A text cut short (a download that stopped) must not pass off what it cut as
// whole: the value or date still open at the end is dropped, and the last byte
// is never examined, so a tag closed by it is not seen.
TEST(FlatTextParser, TheEndOfTheTextCompletesNothing) {
    // The head holds one whole row, which fixes the columns A and B; a cell cut off in the tail
    // then reads as empty instead of narrowing the table.
    const std::string head = "<DATABASE>\n<TABLE name=\"t\">\n<TR><TD name=\"A\">a1</TD><TD name=\"B\">b1</TD></TR>\n";
    struct Case {
        const char* what;
        std::string tail;
        std::vector<std::vector<std::string>> rows;
        std::string date;
    };
    // The two "<TR>" cases differ only in the line break: without it the closing bracket is the
    // last byte and no row is opened, with it a row of two empty cells appears. In the last case
    // the "<" of "</DA" is enough to end the date, so the date is kept although its tag is not
    // whole.
    const Case cases[] = {
        {"value cut by the end", "<TR><TD name=\"A\">a2</TD><TD name=\"B\">b2 cu", {{"a1", "b1"}, {"a2", ""}}, ""},
        {"value whose closing tag is the last byte", "<TR><TD name=\"A\">a2</TD><TD name=\"B\">b2<",
         {{"a1", "b1"}, {"a2", ""}}, ""},
        {"row tag ending the text", "<TR>", {{"a1", "b1"}}, ""},
        {"row tag with a line break after it", "<TR>\n", {{"a1", "b1"}, {"", ""}}, ""},
        {"date cut by the end", "</TABLE><DATE>2024-05", {{"a1", "b1"}}, ""},
        {"whole date, its closing tag cut", "</TABLE><DATE>2024-05-01</DA", {{"a1", "b1"}}, "2024-05-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlatTextParser p;
        ASSERT_TRUE(loadText(p, head + c.tail));
        EXPECT_EQ(p.Date(), c.date);
        ASSERT_TRUE(p.SelectTable("t"));
        EXPECT_EQ(cells(p), c.rows);
    }
}

// Only a "<" starts a tag and only a "<" ends a value: a ">" in a value (a
// server's "a>TR>b", or a text that ends inside a value holding "TABLE>" or
// "TR>") opens no table or row, and the value the end cuts off is dropped
// from its own row.
TEST(FlatTextParser, AGreaterThanSignOutsideATagIsText) {
    using Rows = std::vector<std::vector<std::string>>;
    const std::string head = "<DATABASE>\n<TABLE name=\"t\">\n<TR><TD name=\"A\">a1</TD><TD name=\"B\">b1</TD></TR>\n";
    struct Case {
        const char* what;
        std::string text;
        int tables;
        Rows rows;  // of table "t"
    };
    // The first text has the word DATABASE, so it loads, but it has no "<", so it yields no table.
    // In the second the row was opened by a real tag before the cut, so it stays, with both cells
    // empty.
    const Case cases[] = {
        {"the end inside a value after pieces ending in \">\" and no \"<\" at all",
         "DATABASETABLE>TR>TD\"N\">TABLE>D", 0, {}},
        {"the end inside a value holding TABLE>", head + "<TR><TD name=\"A\">x TABLE>y", 1, {{"a1", "b1"}, {"", ""}}},
        {"the end inside a value holding TR>", head + "<TR><TD name=\"A\">a2</TD><TD name=\"B\">x TR>y", 1,
         {{"a1", "b1"}, {"a2", ""}}},
        {"a whole value holding a>TR>b",
         head + "<TR><TD name=\"A\">a>TR>b</TD><TD name=\"B\">>TD name=\"C\">c</TD></TR>\n</TABLE>\n</DATABASE>\n", 1,
         {{"a1", "b1"}, {"a>TR>b", ">TD name=\"C\">c"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlatTextParser p;
        ASSERT_TRUE(loadText(p, c.text));
        ASSERT_EQ(p.TableCount(), c.tables);
        // cells() reads only as many columns as the first row has, so a surplus cell in a later
        // row would go unseen there. Counting the cells of each record catches it.
        for (int t = 0; t < p.TableCount(); ++t)
            for (int r = 0; r < p.TableRecordCount(t); ++r)
                EXPECT_LE(p.TableRecordCells(t, r), 2) << "table " << t << ", record " << r;
        // Without a table there is nothing to select, and the count above has already settled the
        // case.
        if (c.tables == 0) continue;
        ASSERT_TRUE(p.SelectTable("t"));
        EXPECT_EQ(cells(p), c.rows);
    }
}

TEST(FlatTextParser, ItemsOutsideTheirParentsAreIgnored) {
    // One row stands outside any table and one cell stands in a table but outside any row. Both
    // are named X, so if either were kept, the first column would not be A. The date is read
    // although it follows the table.
    const std::string text =
        "<DATABASE><TR><TD name=\"X\">orphan</TD></TR>"
        "<TABLE name=\"t\"><TD name=\"X\">no row</TD><TR><TD name=\"A\">1</TD></TR></TABLE>"
        "<DATE>d1</DATE>stray text</DATABASE>";
    FlatTextParser p;
    ASSERT_TRUE(loadText(p, text));
    EXPECT_EQ(p.Date(), "d1");
    ASSERT_TRUE(p.SelectTable("t"));
    EXPECT_EQ(cells(p), (std::vector<std::vector<std::string>>{{"1"}}));
    EXPECT_EQ(p.ColumnName(0), "A");
}

TEST(FlatTextParser, TextAndNumericSorting) {
    FlatTextWriter w;
    w.AddTable("t", {"K", "TAG"});
    // TAG repeats the key with an "r" in front, so a row whose cells were torn apart by sorting
    // can be recognised.
    for (const char* k : {"9", "10", "x", "0", "-2.5", "1e1", "B", "+-2"}) w.AddRow({k, std::string("r") + k});
    FlatTextParser p;
    ASSERT_TRUE(loadText(p, w.Text()));
    ASSERT_TRUE(p.SelectTable("t"));
    auto column = [&](int c) {
        std::vector<std::string> v;
        for (int r = 0; r < p.RowCount(); ++r) v.emplace_back(p.FieldView(c, r));
        return v;
    };
    p.SortRowsByColumn("K", false);
    // This is the order of the characters: "+" and "-" come before digits, digits before letters,
    // and "10" before "1e1" because "0" is lower than "e".
    EXPECT_EQ(column(0), (std::vector<std::string>{"+-2", "-2.5", "0", "10", "1e1", "9", "B", "x"}));
    EXPECT_EQ(column(1)[3], "r10");  // rows move whole
    // "10" was written second, so its position in the table is 1 although it now stands at row 3.
    EXPECT_EQ(p.RowPosition(3), 1u);  // and keep their table position
    p.SortRowsByColumn("K", true);
    // The keys are now -2.5, three times -1, 0, 9 and twice 10, because "1e1" is read with its
    // exponent. Equal keys have no promised order, hence the either-or checks.
    const auto numeric = column(0);
    EXPECT_EQ(numeric[0], "-2.5");
    // Non-numbers (two signs make none) count as -1.0: after -2.5, before 0;
    // equal keys in any order.
    for (int r = 1; r <= 3; ++r)
        EXPECT_TRUE(numeric[r] == "x" || numeric[r] == "B" || numeric[r] == "+-2") << numeric[r];
    EXPECT_EQ(numeric[4], "0");
    EXPECT_EQ(numeric[5], "9");
    EXPECT_TRUE((numeric[6] == "10" && numeric[7] == "1e1") || (numeric[6] == "1e1" && numeric[7] == "10"));
    // An absent column sorts by column 0.
    p.SortRowsByColumn("NOPE", false);
    EXPECT_EQ(column(0).front(), "+-2");
}

TEST(FlatTextParser, FindFirstAndFindNextWalkARunOfEqualCells) {
    FlatTextWriter w;
    w.AddTable("tiles", {"COLLECTION", "NAME"});
    for (auto [c, n] : std::vector<std::pair<const char*, const char*>>{
             {"7", "a"}, {"12", "b"}, {"7", "c"}, {"ABC", "d"}, {"7", "e"}, {"3", "f"}, {"12", "g"}})
        w.AddRow({c, n});
    FlatTextParserCustom1 p;
    ASSERT_TRUE(loadText(p, w.Text()));
    ASSERT_TRUE(p.SelectTable("tiles"));
    const int first = p.FindFirst("COLLECTION", "7", true);
    ASSERT_GE(first, 0);
    // FindFirst has to return the start of the run, so the row before it, if there is one, must
    // hold another value.
    EXPECT_TRUE(first == 0 || p.FieldText("COLLECTION", first - 1) != "7");
    std::vector<std::string> names;
    // The loop checks the cell itself and does not count on FindNext returning -1 right at the end
    // of the run.
    for (int r = first; r != -1; r = p.FindNext(r, "7")) {
        if (p.FieldText("COLLECTION", r) != "7") break;
        names.push_back(p.FieldText("NAME", r));
    }
    // Rows with equal keys may stand in any order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "e"}));
    // "ABC" was written fourth but is found in the last row: the search leaves the rows ordered by
    // the column it searches.
    EXPECT_EQ(p.FindFirst("collection", "abc", false), p.RowCount() - 1);  // case ignored
    EXPECT_EQ(p.FindNext(p.RowCount() - 1, "abc"), -1);                    // from the last row
    EXPECT_EQ(p.FindFirst("COLLECTION", "99", false), -1);
    // A search without a hit also resets the found row, so an earlier hit cannot be taken for the
    // new result.
    EXPECT_EQ(p.FoundRow(), -1);
    // As text, "12" comes before "3", "7" and "ABC", so its run starts at row 0.
    EXPECT_EQ(p.FindFirst("NO SUCH", "12", false), 0);  // column 0 is searched
    EXPECT_EQ(p.SearchColumn(), 0);
}

TEST(FlatTextParser, ClearAndReloadReplaceEverything) {
    FlatTextParser p;
    ASSERT_TRUE(loadText(p, sampleWriter().Text()));
    ASSERT_TRUE(p.SelectTable("tiles"));
    // Clearing drops the selection and the date along with the tables, and the parser can be
    // loaded again afterwards.
    EXPECT_TRUE(p.ClearDatabase());
    EXPECT_FALSE(p.Loaded());
    EXPECT_EQ(p.RowCount(), 0);
    EXPECT_EQ(p.Date(), "");
    FlatTextWriter w;
    w.AddTable("other", {"A"});
    w.AddRow({"1"});
    ASSERT_TRUE(loadText(p, w.Text()));
    // The new load replaces the old tables and does not add to them.
    EXPECT_FALSE(p.SelectTable("tiles"));
    EXPECT_TRUE(p.SelectTable("other"));
    EXPECT_TRUE(p.ClearSelection());
    EXPECT_EQ(p.ColumnCount(), 0);
}

TEST(FlatTextWriter, RefusesWhatTheFormatCannotCarry) {
    FlatTextWriter w;
    EXPECT_THROW(w.AddTable("a<b", {"A"}), std::invalid_argument);
    // A quote would end the name early, as names are written between quotes.
    EXPECT_THROW(w.AddTable("t", {"A\"B"}), std::invalid_argument);
    // A valid table has to be open first, so that the throws below are due to the cells and not to
    // a missing table.
    w.AddTable("t", {"A"});
    EXPECT_THROW(w.AddRow({"x>y"}), std::invalid_argument);
    // The parser drops line breaks inside a value, so such a cell would not read back as it was
    // written.
    EXPECT_THROW(w.AddRow({"two\nlines"}), std::invalid_argument);
    EXPECT_THROW(w.AddRow({"1", "2"}), std::invalid_argument);
}
