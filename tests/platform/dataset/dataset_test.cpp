// The table itself: fields, walking, the key index, editing and conversions.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "platform/dataset/Dataset.h"

using namespace tessavo::platform;

namespace {

// Throws a DatasetError of the given code (and not something else).
#define EXPECT_DATASET_ERROR(stmt, errc)                                   \
    do {                                                                   \
        try {                                                              \
            stmt;                                                          \
            ADD_FAILURE() << #stmt " did not throw";                       \
        } catch (const DatasetError& e) {                                  \
            EXPECT_EQ(e.code(), errc) << e.what();                         \
        }                                                                  \
    } while (0)

// The index is set before the table opens, so records walk in ID order from the first append,
// whatever order they arrive in. The tests lean on NAME's size of 12 as a limit, and on PARENT
// staying null when a record is appended with only two values.
Dataset Groups() {
    Dataset d("Groups");
    d.AddField("ID", FieldType::Integer);
    d.AddField("NAME", FieldType::String, 12);
    d.AddField("PARENT", FieldType::Integer);
    d.SetKeyIndex("ID", {"ID"});
    d.CreateDataSet();
    return d;
}

// Walks with First and Next until one returns false, so the cursor ends past the last record. A
// caller that needs a current record afterwards must position again, which is why FindKey so often
// follows a call to this.
std::vector<int> Ids(Dataset& d, const char* field = "ID") {
    std::vector<int> out;
    for (bool ok = d.First(); ok; ok = d.Next()) out.push_back(d.FieldByName(field).AsInteger());
    return out;
}

}  // namespace

TEST(DatasetFields, DefinitionErrors) {
    struct Case {
        const char* what;
        FieldDef def;
    } cases[] = {
        {"empty name", {"", FieldType::Integer, 0, {}}},
        {"digit first", {"1A", FieldType::Integer, 0, {}}},
        {"blank inside", {"A B", FieldType::Integer, 0, {}}},
        {"quote", {"A\"", FieldType::Integer, 0, {}}},
        {"same name in other case", {"name", FieldType::String, 5, {}}},
        {"negative size", {"S", FieldType::String, -1, {}}},
        {"size too big", {"S", FieldType::String, Dataset::kMaxStringSize + 1, {}}},
    };
    // Each case gets its own table that already holds NAME, which is what makes "name" a
    // duplicate. A count still at 1 shows that the refused definition was not partly added.
    for (const auto& c : cases) {
        Dataset d("T");
        d.AddField("NAME", FieldType::String, 10);
        EXPECT_DATASET_ERROR(d.AddField(c.def), DatasetErrc::BadFieldDef);
        EXPECT_EQ(d.FieldCount(), 1) << c.what;
    }
}

TEST(DatasetFields, DefaultSizeLookupAndLockedStructure) {
    Dataset d("T");
    d.AddField("S", FieldType::String);
    d.AddField("F", FieldType::Float, 99);
    // A String field defined without a size gets 20, while a size given to a Float is dropped: 99
    // is stored as 0.
    EXPECT_EQ(d.FieldDefs()[0].size, 20);
    EXPECT_EQ(d.FieldDefs()[1].size, 0);
    EXPECT_EQ(d.FieldIndex("s"), 0);
    EXPECT_EQ(d.FieldIndex("missing"), -1);
    EXPECT_FALSE(d.FindField("missing"));
    EXPECT_DATASET_ERROR(d.FieldByName("missing"), DatasetErrc::FieldNotFound);
    EXPECT_DATASET_ERROR(d.First(), DatasetErrc::NotActive);
    d.CreateDataSet();
    EXPECT_TRUE(d.Active());
    EXPECT_TRUE(d.IsEmpty());
    // The field list is fixed only while the table is open. After Close the same AddField call is
    // accepted, and the two earlier fields are still there, which makes three.
    EXPECT_DATASET_ERROR(d.AddField("X", FieldType::Integer), DatasetErrc::StructureLocked);
    EXPECT_DATASET_ERROR(d.ClearFields(), DatasetErrc::StructureLocked);
    d.Close();
    EXPECT_FALSE(d.Active());
    d.AddField("X", FieldType::Integer);
    EXPECT_EQ(d.FieldCount(), 3);

    // A handle kept across a change of structure fails cleanly.
    const Field x = d.FieldByName("X");
    d.ClearFields();
    d.AddField("ONLY", FieldType::Integer);
    d.CreateDataSet();
    // The table is open and has a field again, but the handle must not read ONLY in place of the X
    // it was taken for.
    EXPECT_DATASET_ERROR(x.IsNull(), DatasetErrc::FieldNotFound);

    // A table without fields cannot be opened.
    Dataset none("None");
    EXPECT_DATASET_ERROR(none.CreateDataSet(), DatasetErrc::BadFieldDef);
    Dataset badIndex("BadIndex");
    badIndex.AddField("A", FieldType::Integer);
    // On a closed table the index is accepted without checking its fields; CreateDataSet is where
    // the missing B is found, and the table then stays closed. On an open table SetKeyIndex
    // reports a missing field at once.
    badIndex.SetKeyIndex("B", {"B"});
    EXPECT_DATASET_ERROR(badIndex.CreateDataSet(), DatasetErrc::MissingKeyField);
    EXPECT_FALSE(badIndex.Active());
}

TEST(DatasetWalk, EmptyDatasetHasNoRecordAndNullFields) {
    Dataset d = Groups();
    EXPECT_FALSE(d.First());
    EXPECT_TRUE(d.Eof());
    EXPECT_FALSE(d.Next());
    EXPECT_FALSE(d.Last());
    // Record numbers start at 1, so 0 means that there is no current record.
    EXPECT_EQ(d.RecNo(), 0u);
    EXPECT_TRUE(d.FieldByName("NAME").IsNull());
    // Reading without a record gives null, which converts to 0 or to empty text, whereas Edit and
    // Delete need a record and throw.
    EXPECT_EQ(d.FieldByName("ID").AsInteger(), 0);
    EXPECT_EQ(d.FieldByName("NAME").AsString(), "");
    EXPECT_DATASET_ERROR(d.Edit(), DatasetErrc::NoRecord);
    EXPECT_DATASET_ERROR(d.Delete(), DatasetErrc::NoRecord);
}

TEST(DatasetWalk, KeyOrderWithIndexAppendOrderWithout) {
    Dataset keyed = Groups();
    Dataset plain("Plain");
    plain.AddField("ID", FieldType::Integer);
    plain.CreateDataSet();
    for (int id : {5, -3, 12, 0, 7}) {
        // Values go in field order, and fields left over stay null. Both tables get the same IDs
        // in the same order, so only the index can explain the different walks below.
        keyed.AppendRecord({id, "g" + std::to_string(id)});
        plain.AppendRecord({id});
    }
    EXPECT_EQ(Ids(keyed), (std::vector<int>{-3, 0, 5, 7, 12}));
    EXPECT_EQ(Ids(plain), (std::vector<int>{5, -3, 12, 0, 7}));
    EXPECT_EQ(keyed.RecordCount(), 5u);

    // Walking to the end and back.
    EXPECT_TRUE(keyed.Last());
    EXPECT_EQ(keyed.RecNo(), 5u);
    // The two ends differ. Next on the last record steps past it, to a place where fields read as
    // null, and Prior comes back to 12. Prior on the first record returns false and stays there,
    // so -3 can still be read.
    EXPECT_FALSE(keyed.Next());
    EXPECT_TRUE(keyed.Eof());
    EXPECT_TRUE(keyed.FieldByName("ID").IsNull());
    EXPECT_TRUE(keyed.Prior());
    EXPECT_EQ(keyed.FieldByName("ID").AsInteger(), 12);
    EXPECT_TRUE(keyed.First());
    EXPECT_FALSE(keyed.Prior());
    EXPECT_EQ(keyed.FieldByName("ID").AsInteger(), -3);
}

TEST(DatasetKeyIndex, StringKeysAreUniqueWithoutRegardToCase) {
    Dataset d("Producers");
    d.AddField("NAME", FieldType::String, 20);
    d.AddField("CITY", FieldType::String, 20);
    d.SetKeyIndex("NAME", {"NAME"});
    d.CreateDataSet();
    // "\xA3\xF3d\x9F" is "Łódź" in Windows-1250, "\xB3\xD3D\x8F" "łÓDŹ".
    d.AppendRecord({"\xA3\xF3" "d\x9F", "a"});
    d.AppendRecord({"Zeta", "b"});
    d.AppendRecord({"alpha", "c"});

    // The literals are split before D because D is a hex digit: written in one piece, \xD3D would
    // be read as a single escape. The same goes for the small d above.
    const std::vector<std::string> clashes = {"\xB3\xD3" "D\x8F", "ZETA", "Alpha", "zeTa"};
    for (const auto& k : clashes) {
        EXPECT_DATASET_ERROR(d.AppendRecord({k, "x"}), DatasetErrc::DuplicateKey);
    }
    EXPECT_EQ(d.RecordCount(), 3u);
    // A refused AppendRecord also ends the insert it began, so no half-filled record is left
    // waiting to be posted.
    EXPECT_EQ(d.GetState(), Dataset::State::Browse);

    // Not a clash: a different letter that only looks close.
    d.AppendRecord({"\xA3od\x9F", "d"});  // "Łodź" without the acute on o
    EXPECT_EQ(d.RecordCount(), 4u);

    ASSERT_TRUE(d.FindKey(std::string("\xB3\xD3" "D\x8F")));
    EXPECT_EQ(d.FieldByName("CITY").AsString(), "a");
    ASSERT_TRUE(d.FindKey(std::string("ALPHA")));
    EXPECT_EQ(d.FieldByName("CITY").AsString(), "c");
    const auto at = d.RecNo();
    // Text must match the whole value: "alph" does not find "alpha". Searching by prefix means
    // giving fewer key fields, not fewer letters.
    EXPECT_FALSE(d.FindKey(std::string("alph")));
    EXPECT_EQ(d.RecNo(), at);  // a miss leaves the cursor
}

TEST(DatasetKeyIndex, FindKeyConvertsAndSearchesTwoFieldKeys) {
    Dataset d("Pairs");
    d.AddField("OBJ", FieldType::Integer);
    d.AddField("LAYER", FieldType::String, 16);
    d.AddField("TEX", FieldType::Integer);
    d.SetKeyIndex("OBJ_LAYER", {"OBJ", "LAYER"});
    d.CreateDataSet();
    d.AppendRecord({2, "b", 20});
    d.AppendRecord({1, "z", 10});
    d.AppendRecord({2, "A", 21});
    d.AppendRecord({1, "b", 11});
    // Records sort by OBJ first and by LAYER within it: (1,b), (1,z), (2,A), (2,b), which gives
    // TEX 11, 10, 21, 20.
    EXPECT_EQ(Ids(d, "TEX"), (std::vector<int>{11, 10, 21, 20}));

    ASSERT_TRUE(d.FindKey({2, std::string("a")}));
    EXPECT_EQ(d.FieldByName("TEX").AsInteger(), 21);
    // A text key for an integer field converts; a prefix finds the first.
    ASSERT_TRUE(d.FindKey(std::string("2")));
    EXPECT_EQ(d.FieldByName("TEX").AsInteger(), 21);
    ASSERT_TRUE(d.FindKey(1));
    EXPECT_EQ(d.FieldByName("TEX").AsInteger(), 11);
    EXPECT_FALSE(d.FindKey({3, std::string("a")}));
    // Text that is no number is an error and not a miss, unlike a well-formed key that no record
    // has.
    EXPECT_DATASET_ERROR(d.FindKey(std::string("two")), DatasetErrc::Conversion);
    // More values than the index has fields cannot be looked up, and this is reported with the
    // same code as having no index at all.
    EXPECT_DATASET_ERROR(d.FindKey({1, std::string("a"), 3}), DatasetErrc::NoIndex);
    // Same first field, different second: no clash.
    d.AppendRecord({1, "c", 12});
    // The key (1, "C") equals the (1, "c") just added, since case is ignored in each text part of
    // a key, not only in single-field indexes. The next line leaves LAYER null, and one null key
    // field is enough to refuse a record.
    EXPECT_DATASET_ERROR(d.AppendRecord({1, "C", 13}), DatasetErrc::DuplicateKey);
    EXPECT_DATASET_ERROR(d.AppendRecord({1}), DatasetErrc::NullKey);

    Dataset plain("Plain");
    plain.AddField("ID", FieldType::Integer);
    plain.CreateDataSet();
    EXPECT_DATASET_ERROR(plain.FindKey(1), DatasetErrc::NoIndex);
}

TEST(DatasetKeyIndex, IndexSetOnOpenDatasetSortsOrRefusesDuplicates) {
    Dataset d("T");
    d.AddField("ID", FieldType::Integer);
    d.AddField("NAME", FieldType::String, 10);
    d.CreateDataSet();
    d.AppendRecord({3, "x"});
    d.AppendRecord({1, "X"});
    d.AppendRecord({2, "y"});
    // "x" and "X" count as the same key, so the index cannot be built. The refusal must leave the
    // table as it was, without an index and in append order 3, 1, 2.
    EXPECT_DATASET_ERROR(d.SetKeyIndex("NAME", {"NAME"}), DatasetErrc::DuplicateKey);
    EXPECT_FALSE(d.HasKeyIndex());
    EXPECT_EQ(Ids(d), (std::vector<int>{3, 1, 2}));
    EXPECT_DATASET_ERROR(d.SetKeyIndex("NOPE", {"NOPE"}), DatasetErrc::MissingKeyField);
    d.SetKeyIndex("ID", {"ID"});
    EXPECT_EQ(Ids(d), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(d.FindKey(2));
}

TEST(DatasetEditing, EditRepositionsAndRefusesDuplicateKeys) {
    Dataset d = Groups();
    for (int id : {10, 20, 30}) d.AppendRecord({id, "n" + std::to_string(id)});

    ASSERT_TRUE(d.FindKey(10));
    d.Edit();
    // This changes the edit buffer only. Post moves the record from the front to between 20 and
    // 30, and the cursor has to move with it.
    d.FieldByName("ID").SetAsInteger(25);
    d.Post();
    EXPECT_EQ(d.FieldByName("NAME").AsString(), "n10");  // cursor follows the record
    EXPECT_EQ(Ids(d), (std::vector<int>{20, 25, 30}));

    // Keeping one's own key is no clash; taking another record's is.
    ASSERT_TRUE(d.FindKey(20));
    d.Edit();
    d.FieldByName("NAME").SetAsString("renamed");
    d.Post();
    ASSERT_TRUE(d.FindKey(20));
    EXPECT_EQ(d.FieldByName("NAME").AsString(), "renamed");
    d.Edit();
    d.FieldByName("ID").SetAsInteger(30);
    EXPECT_DATASET_ERROR(d.Post(), DatasetErrc::DuplicateKey);
    // A failed Post keeps the buffer, so the caller must either correct the key and post again or
    // call Cancel, as here, which leaves the stored ID at 20.
    EXPECT_EQ(d.GetState(), Dataset::State::Edit);  // still editing, fix and retry
    d.Cancel();
    EXPECT_EQ(Ids(d), (std::vector<int>{20, 25, 30}));
    ASSERT_TRUE(d.FindKey(20));

    // Values set outside an edit are refused; reads inside an edit see the buffer.
    EXPECT_DATASET_ERROR(d.FieldByName("NAME").SetAsString("x"), DatasetErrc::NotEditing);
    EXPECT_DATASET_ERROR(d.Post(), DatasetErrc::NotEditing);
    d.Append();
    EXPECT_TRUE(d.FieldByName("ID").IsNull());
    d.FieldByName("ID").SetAsInteger(1);
    EXPECT_EQ(d.FieldByName("ID").AsInteger(), 1);
    // The new record has ID 1 and sorts first, so there are records after it and Next returns
    // true.
    EXPECT_TRUE(d.Next());  // walking posts the new record first
    EXPECT_EQ(d.GetState(), Dataset::State::Browse);
    EXPECT_EQ(d.RecordCount(), 4u);
    EXPECT_EQ(Ids(d), (std::vector<int>{1, 20, 25, 30}));
    // ... and a post that fails keeps the edit and the cursor.
    ASSERT_TRUE(d.FindKey(20));
    d.Append();
    d.FieldByName("ID").SetAsInteger(30);
    EXPECT_DATASET_ERROR(d.Next(), DatasetErrc::DuplicateKey);
    // FindKey posts first as well. The clash comes from the pending record's 30, not from 25,
    // which exists and would otherwise be found.
    EXPECT_DATASET_ERROR(d.FindKey(25), DatasetErrc::DuplicateKey);
    EXPECT_EQ(d.GetState(), Dataset::State::Insert);
    d.Delete();  // drops the unsaved record only
    EXPECT_EQ(d.GetState(), Dataset::State::Browse);
    // The cursor is back on the record that was current before Append, and that record has not
    // been deleted.
    EXPECT_EQ(d.FieldByName("ID").AsInteger(), 20);
    ASSERT_TRUE(d.FindKey(1));
    d.Delete();
    EXPECT_EQ(d.RecordCount(), 3u);

    // Delete moves to the follower, or to the new last record.
    ASSERT_TRUE(d.FindKey(25));
    // With 20, 25 and 30 stored, deleting 25 lands on 30. Deleting 30 leaves no follower, so the
    // cursor falls back to 20, and deleting that empties the table.
    d.Delete();
    EXPECT_EQ(d.FieldByName("ID").AsInteger(), 30);
    d.Delete();
    EXPECT_EQ(d.FieldByName("ID").AsInteger(), 20);
    d.Delete();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_TRUE(d.Eof());
}

TEST(DatasetEditing, FailedAppendRecordAddsNothing) {
    Dataset d = Groups();
    d.AppendRecord({1, "ok"});
    // The three refusals have different causes: 13 characters for a size of 12, text that is no
    // number for the integer PARENT, and four values for three fields. In each case the values
    // before the bad one were acceptable, yet nothing of the record may remain.
    EXPECT_DATASET_ERROR(d.AppendRecord({2, "thirteen char"}), DatasetErrc::StringTooLong);
    EXPECT_DATASET_ERROR(d.AppendRecord({3, "x", "not a number"}), DatasetErrc::Conversion);
    EXPECT_DATASET_ERROR(d.AppendRecord({4, "x", 1, 2}), DatasetErrc::FieldNotFound);
    EXPECT_EQ(d.RecordCount(), 1u);
    EXPECT_EQ(d.GetState(), Dataset::State::Browse);
    d.AppendRecord({2, "twelve chars"});  // exactly the size
    // Emptying removes the records but leaves the table open, unlike Close.
    d.EmptyDataSet();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_TRUE(d.Active());
}

TEST(DatasetValues, ConversionsOnReadAndSet) {
    Dataset d("V");
    d.AddField("I", FieldType::Integer);
    d.AddField("S", FieldType::String, 10);
    d.AddField("B", FieldType::Boolean);
    d.AddField("F", FieldType::Float);
    d.AddField("C", FieldType::Currency);
    d.CreateDataSet();

    // Each row sets a value of one type into a field of another and reads it back as text. Halves
    // round away from zero, so -2.5 becomes -3. Currency keeps four decimals: 12.34567 becomes
    // 12.3457, and 0.00004 becomes 0.
    struct Case {
        const char* field;
        FieldValue set;
        const char* asString;
    } good[] = {
        {"I", std::string(" 42 "), "42"},
        {"I", 2.6, "3"},
        {"I", -2.5, "-3"},
        {"I", INT_MIN, "-2147483648"},
        {"S", 17, "17"},
        {"S", 0.1, "0.1"},
        {"S", true, "True"},
        {"B", std::string("yes"), "True"},
        {"B", std::string("false"), "False"},
        {"B", std::string(""), ""},  // empty text clears a boolean
        {"F", 3, "3"},
        {"F", std::string("1e3"), "1000"},
        {"F", std::string("-0.25"), "-0.25"},
        {"C", 12.34567, "12.3457"},
        {"C", std::string("0.00004"), "0"},
    };
    for (const auto& c : good) {
        // The table has no key index, so a record with a single field set can be posted. After
        // Post the cursor is on that new record, which is the one read back below.
        d.Append();
        d.FieldByName(c.field).SetValue(c.set);
        d.Post();
        EXPECT_EQ(d.FieldByName(c.field).AsString(), c.asString) << c.field << " " << c.asString;
    }

    // Numbers out of range are refused, not clipped: 2147483648 is one more than the largest
    // 32-bit integer. Booleans and integers do not convert into each other in either direction,
    // and a comma is not taken as a decimal point.
    struct Bad {
        const char* field;
        FieldValue set;
        DatasetErrc errc;
    } bad[] = {
        {"I", std::string("12a"), DatasetErrc::Conversion},
        {"I", std::string("2147483648"), DatasetErrc::Conversion},
        {"I", 3e9, DatasetErrc::Conversion},
        {"I", true, DatasetErrc::Conversion},
        {"S", std::string("eleven char"), DatasetErrc::StringTooLong},
        {"B", 1, DatasetErrc::Conversion},
        {"B", std::string("maybe"), DatasetErrc::Conversion},
        {"F", std::string("1,5"), DatasetErrc::Conversion},
        {"F", std::string("nan"), DatasetErrc::Conversion},
        {"F", std::numeric_limits<double>::infinity(), DatasetErrc::Conversion},
        {"C", 1e20, DatasetErrc::Conversion},
    };
    for (const auto& c : bad) {
        d.Append();
        // The error comes from SetValue itself, before any Post. The insert is still open then, so
        // Cancel is needed to drop it before the next row.
        EXPECT_DATASET_ERROR(d.FieldByName(c.field).SetValue(c.set), c.errc);
        d.Cancel();
    }

    // Reads that cannot convert.
    d.AppendRecord({FieldValue(), std::string("abc"), true, 1.5});
    EXPECT_DATASET_ERROR(d.FieldByName("S").AsInteger(), DatasetErrc::Conversion);
    EXPECT_DATASET_ERROR(d.FieldByName("B").AsInteger(), DatasetErrc::Conversion);
    EXPECT_DATASET_ERROR(d.FieldByName("F").AsBoolean(), DatasetErrc::Conversion);
    // Reading rounds as setting does: 1.5 gives 2.
    EXPECT_EQ(d.FieldByName("F").AsInteger(), 2);
    EXPECT_TRUE(d.FieldByName("I").IsNull());
    // Null never fails to convert: it reads as 0.0 here, and as false for C, which got no value in
    // this record.
    EXPECT_EQ(d.FieldByName("I").AsFloat(), 0.0);
    EXPECT_FALSE(d.FieldByName("C").AsBoolean());
}

TEST(DatasetSearch, LocateWithAndWithoutCase) {
    Dataset d("L");
    d.AddField("ID", FieldType::Integer);
    d.AddField("NAME", FieldType::String, 10);
    d.CreateDataSet();
    d.AppendRecord({1, "Bia\xB3" "a"});  // "Biała" in Windows-1250
    d.AppendRecord({2, "BIA\xA3" "A"});
    d.AppendRecord({3, FieldValue()});
    // The field name is matched without regard to case, but the value is not unless asked: record
    // 1 differs only in case and is passed over for record 2.
    ASSERT_TRUE(d.Locate("name", std::string("BIA\xA3" "A")));
    EXPECT_EQ(d.FieldByName("ID").AsInteger(), 2);
    // Ignoring case, both names match, and the first record wins although the cursor stood on the
    // second, so the search does not simply run on from the cursor.
    ASSERT_TRUE(d.Locate("NAME", std::string("bia\xA3" "a"), true));
    EXPECT_EQ(d.FieldByName("ID").AsInteger(), 1);
    EXPECT_FALSE(d.Locate("NAME", std::string("bia\xA3" "a"), false));
    // A null value can be searched for, and finds the record whose field is null.
    ASSERT_TRUE(d.Locate("NAME", FieldValue()));
    EXPECT_EQ(d.FieldByName("ID").AsInteger(), 3);
    // The text is converted to the field's type before comparing, as FindKey does, but no key
    // index is needed here.
    ASSERT_TRUE(d.Locate("ID", std::string("2")));
    EXPECT_EQ(d.RecNo(), 2u);
    EXPECT_DATASET_ERROR(d.Locate("NOPE", 1), DatasetErrc::FieldNotFound);
}
