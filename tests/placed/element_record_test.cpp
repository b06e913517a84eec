// The element record: byte-exact records written by hand for every file
// version, the writer against them, round trips, damaged records and the
// catalogue look-up of a record's element.
#include "catalogue/ElementRecord.h"

#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "geometry/GlobalClasses/StringStream.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Pins down the binary form of a placed element's record by putting hand-written byte pieces
// together and comparing them with what the reader and the writer do. Parameterised cases read
// whole records of versions 102 to 105 and damaged ones, where a failure must leave target and
// stream untouched. The writer tests share a fixture whose element yields exactly the hand-written
// pieces, so the same constants serve both directions. The last group takes records on to the
// catalogue look-up and into placed elements, where the project and cupboard readers follow
// different rules.
template <std::size_t N>
std::string B(const char (&s)[N])
{
    // Keeps embedded zero bytes, which a plain conversion from a C string would cut at: kHead
    // would otherwise end after its first byte.
    return std::string(s, N - 1);
}

// ---- record pieces, little-endian, by hand ----

// element id 7, colour scheme id 3, name "Basin"
const std::string kHead = B("\x07\x00\x00\x00"
                            "\x03\x00\x00\x00"
                            "\x05\x00\x00\x00" "Basin");
// synchronisation code "B-1" (version 103 on)
const std::string kSync = B("\x03\x00\x00\x00" "B-1");
// angle 90, previous 0, sizes 600 x 450 x 850, at (1000, 2000), elevation 400
const std::string kFloats = B("\x00\x00\xB4\x42"
                              "\x00\x00\x00\x00"
                              "\x00\x00\x16\x44"
                              "\x00\x00\xE1\x43"
                              "\x00\x80\x54\x44"
                              "\x00\x00\x7A\x44"
                              "\x00\x00\xFA\x44"
                              "\x00\x00\xC8\x43");
// The key is an ordinary length-prefixed string of 15 characters. It is the only sign that a
// section follows, so the reader has to try it and step back when something else is there.
const std::string kKey = B("\x0F\x00\x00\x00" "COLOURS_SECTION");

// Version 103/104 layer entries: a textured layer and a coloured one, 44 bytes.
const std::string kSection104 = B("\x2C\x00\x00\x00"
                                  "\x05\x00\x00\x00" "FRONT"
                                  "\x03\x00\x00\x00" "oak"
                                  "\x58\x02\x00\x00"  // 600
                                  "\x2C\x01\x00\x00"  // 300
                                  "\x04\x00\x00\x00" "BODY"
                                  "\x00\x00\x00\x00"
                                  "\x64\x00\x00\x00"  // 100
                                  "\x64\x00\x00\x00");

// Version 105 entries with colours, 132 bytes: textured FRONT; BODY coloured
// (0.5, 0.25, 1); BODY again in white (the first colour stays); TRIM with no
// texture and no colour.
const std::string kSection105 = B("\x84\x00\x00\x00"
                                  "\x05\x00\x00\x00" "FRONT"
                                  "\x03\x00\x00\x00" "oak"
                                  "\x58\x02\x00\x00"
                                  "\x2C\x01\x00\x00"
                                  "\x00\x00\x80\xBF" "\x00\x00\x80\xBF" "\x00\x00\x80\xBF"
                                  "\x04\x00\x00\x00" "BODY"
                                  "\x00\x00\x00\x00"
                                  "\x64\x00\x00\x00"
                                  "\x64\x00\x00\x00"
                                  "\x00\x00\x00\x3F" "\x00\x00\x80\x3E" "\x00\x00\x80\x3F"
                                  "\x04\x00\x00\x00" "BODY"
                                  "\x00\x00\x00\x00"
                                  "\x64\x00\x00\x00"
                                  "\x64\x00\x00\x00"
                                  "\x00\x00\x80\x3F" "\x00\x00\x80\x3F" "\x00\x00\x80\x3F"
                                  "\x04\x00\x00\x00" "TRIM"
                                  "\x00\x00\x00\x00"
                                  "\x64\x00\x00\x00"
                                  "\x64\x00\x00\x00"
                                  "\x00\x00\x80\xBF" "\x00\x00\x80\xBF" "\x00\x00\x80\xBF");

// A length of zero: the section is present but holds no entries, which the reader reports
// differently from a missing section.
const std::string kEmptySection = B("\x00\x00\x00\x00");

using Items = std::vector<TSavedLayerTexture>;

// One record and what reading it must give. hasSection says that the key was found, hasList that
// layer entries were read as well; an empty section sets only the first. sync stays empty for
// version 102, which has no code, and colourNames lists the layers that have a colour of their
// own.
struct GoldenCase {
    const char* what;
    int version;
    std::string bytes;
    std::string sync;
    bool hasSection;
    bool hasList;
    Items items;
    std::vector<std::string> colourNames;
};

class GoldenRecords : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRecords, ReadByVersion)
{
    const GoldenCase& c = GetParam();
    // A trailing int behind the record shows where the reader stopped.
    TMemoryStream s(c.bytes + B("\xEE\xEE\xEE\xEE"));
    TElementRecord r;
    ASSERT_EQ(ReadElementRecord(s, c.version, r), ElementRecordError::None) << c.what;
    // For a record without a section, the reader has to look at the EE bytes to find out that they
    // are no key. The position must then be back at the end of the record, or the next record
    // would be read from the wrong place.
    EXPECT_EQ(s.GetPosition(), static_cast<int64_t>(c.bytes.size())) << c.what;
    EXPECT_EQ(r.ElementId, 7);
    EXPECT_EQ(r.ColourSchemeId, 3);
    EXPECT_EQ(r.ElementName, "Basin");
    EXPECT_EQ(r.SyncCode, c.sync) << c.what;
    EXPECT_EQ(r.Angle, 90.0f);
    EXPECT_EQ(r.PreviousAngle, 0.0f);
    EXPECT_EQ(r.SizeX, 600.0f);
    EXPECT_EQ(r.SizeY, 450.0f);
    EXPECT_EQ(r.SizeZ, 850.0f);
    EXPECT_EQ(r.X, 1000.0f);
    EXPECT_EQ(r.Y, 2000.0f);
    EXPECT_EQ(r.Elevation, 400.0f);
    EXPECT_EQ(r.HasColoursSection, c.hasSection) << c.what;
    // Has to stop the test on a mismatch, because the list is dereferenced right after.
    ASSERT_EQ(r.SavedLayerTextures.has_value(), c.hasList) << c.what;
    if (c.hasList) {
        EXPECT_EQ(*r.SavedLayerTextures, c.items) << c.what;
    }
    // Only the names are compared here; the colour values have a test of their own.
    std::vector<std::string> names;
    for (const auto& [name, colour] : r.LayerColours)
        names.push_back(name);
    EXPECT_EQ(names, c.colourNames) << c.what;
}

// Every entry is flattened into two items: layer name with width, then texture name with height.
// An untextured layer has a blank second name, as BODY does here.
const Items kItems104{{"FRONT", 600}, {"oak", 300}, {"BODY", 100}, {"", 100}};
// From version 105 on, an entry with a colour leaves both names blank but still takes up its two
// items, so positions keep matching the entries. TRIM has -1 for its colours, counts as uncoloured
// and keeps its name.
const Items kItems105{{"FRONT", 600}, {"oak", 300}, {"", 100}, {"", 100},
                      {"", 100},      {"", 100},    {"TRIM", 100}, {"", 100}};

INSTANTIATE_TEST_SUITE_P(
    AllVersions, GoldenRecords,
    ::testing::Values(
        GoldenCase{"102 without section", 102, kHead + kFloats, "", false, false, {}, {}},
        GoldenCase{"102 with empty section", 102, kHead + kFloats + kKey + kEmptySection, "", true, false, {}, {}},
        GoldenCase{"103 without section", 103, kHead + kSync + kFloats, "B-1", false, false, {}, {}},
        GoldenCase{"103 with section", 103, kHead + kSync + kFloats + kKey + kSection104, "B-1", true, true,
                   kItems104, {}},
        GoldenCase{"104 without colours", 104, kHead + kSync + kFloats + kKey + kSection104, "B-1", true, true,
                   kItems104, {}},
        GoldenCase{"104 without section", 104, kHead + kSync + kFloats, "B-1", false, false, {}, {}},
        GoldenCase{"105 with colours", 105, kHead + kSync + kFloats + kKey + kSection105, "B-1", true, true,
                   kItems105, {"BODY"}},
        GoldenCase{"105 empty section", 105, kHead + kSync + kFloats + kKey + kEmptySection, "B-1", true, false,
                   {}, {}},
        GoldenCase{"105 key in other case", 105,
                   kHead + kSync + kFloats + B("\x0F\x00\x00\x00" "colours_Section") + kEmptySection, "B-1",
                   true, false, {}, {}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "102 without
        // section" becomes "102_without_section". Two descriptions must not turn into the same
        // name.
        std::string n = info.param.what;
        // The cast matters where char is signed: a negative value passed to isalnum is undefined.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(ElementRecord, ColourOfAVersion105Layer)
{
    TMemoryStream s(kHead + kSync + kFloats + kKey + kSection105);
    TElementRecord r;
    ASSERT_EQ(ReadElementRecord(s, 105, r), ElementRecordError::None);
    // Stops the test before at() would throw for a missing layer.
    ASSERT_EQ(r.LayerColours.count("BODY"), 1u);
    const sColor c = r.LayerColours.at("BODY");
    EXPECT_EQ(c.r, 0.5f);  // the first BODY entry, not the later white one
    EXPECT_EQ(c.g, 0.25f);
    EXPECT_EQ(c.b, 1.0f);
}

TEST(ElementRecord, RecordsWithoutSectionFollowEachOther)
{
    // Two old records back to back: the second's id is no section key, so
    // the first ends right after its elevation.
    const std::string two = B("\x02\x00\x00\x00") + kHead + kFloats + kHead + kFloats;
    // With 17 bytes of head and 32 of floats, a version 102 record takes 49 bytes. After the
    // count, the second one starts at byte 53 and the data ends at 102. The second id, 7, looks
    // like the length of a key, so the reader must give those bytes back.
    TMemoryStream s(two);
    std::vector<TElementRecord> records;
    ASSERT_EQ(ReadElementRecords(s, 102, records), ElementRecordError::None);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].ElementName, "Basin");
    EXPECT_EQ(s.GetPosition(), static_cast<int64_t>(two.size()));
}

TEST(ElementRecord, WhatFollowsAnOldRecordIsNotTakenForASection)
{
    // Behind the last record of an old file the next part of the file
    // starts: another key, or bytes that do not even make a string.
    for (const std::string& next : {B("\x0A\x00\x00\x00" "WALLS_DATA"), B("\xFF\xFF\xFF\x7F\x01"), B("\x01")}) {
        // The second text claims 2147483647 characters and the third is too short even for a
        // length. Inside a record these would be errors; at the place of the optional key they
        // only mean that there is no section.
        TMemoryStream s(kHead + kSync + kFloats + next);
        TElementRecord r;
        ASSERT_EQ(ReadElementRecord(s, 103, r), ElementRecordError::None);
        EXPECT_FALSE(r.HasColoursSection);
        // The end of the record proper is 17 + 7 + 32 = 56, whatever was tried behind it.
        EXPECT_EQ(s.GetPosition(), static_cast<int64_t>((kHead + kSync + kFloats).size()));
    }
}

// ---- writing ----

struct Placed : ::testing::Test {
    // Declared before the placed element, which is built on a pointer to it: members are destroyed
    // in reverse order, so the catalogue element outlives its user.
    TElement catalogue;
    std::unique_ptr<TElementEx> e;

    void SetUp() override
    {
        // The catalogue element is complete before the placed one is made from it. Its values are
        // those in kHead, kSync and kFloats, so a change here must be made there too.
        TElementDaneBazowe* b = catalogue.GetBaseData();
        b->Id = 7;
        b->Name = "Basin";
        b->SyncCode = "B-1";
        b->SetSize(600, 450, 850);
        catalogue.ColourSchemeId = 3;
        e = std::make_unique<TElementEx>(&catalogue);
        // Turning from 0 to 90 leaves 0 as the previous angle, which is the second float of
        // kFloats.
        e->SetAngle(90);
        e->X = 1000;
        e->Y = 2000;
        e->Elevation = 400;
    }
    std::string Written(TElementEx* which)
    {
        TMemoryStream s;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns a string.
        EXPECT_TRUE(WriteElementRecord(which, &s));
        return s.ToString();
    }
};

TEST_F(Placed, WritesTheNewestFormWithAnEmptySectionWithoutObject)
{
    // The writer puts the key and a zero length even when no looks are known, so a record in the
    // newest form has its section in any case.
    EXPECT_EQ(Written(e.get()), kHead + kSync + kFloats + kKey + kEmptySection);
}

TEST_F(Placed, WritesColouredLayersWithTheirColours)
{
    TObject3D object;
    TObject3DLayer* front = object.AddNewLayer();
    front->SetName("BODY");
    front->Params.Color[0] = 0.5f;
    front->Params.Color[1] = 0.25f;
    front->Params.Color[2] = 1.0f;
    TObject3DLayer* glass = object.AddNewLayer();
    glass->SetName("GLASS");
    // White is a colour like any other and is written as three times 1; only -1 stands for none.
    glass->Params.Color[0] = glass->Params.Color[1] = glass->Params.Color[2] = 1.0f;
    glass->TextureWidth = 600;  // no texture: the sizes are written as 100
    e->Looks = LooksOfModel(object);

    // BODY takes 8 + 4 + 8 + 12 = 32 bytes and GLASS, one letter longer, 33. The length counts the
    // entries alone, without the key or itself.
    const std::string section = B("\x41\x00\x00\x00"  // 32 + 33 bytes
                                  "\x04\x00\x00\x00" "BODY"
                                  "\x00\x00\x00\x00"
                                  "\x64\x00\x00\x00"
                                  "\x64\x00\x00\x00"
                                  "\x00\x00\x00\x3F" "\x00\x00\x80\x3E" "\x00\x00\x80\x3F"
                                  "\x05\x00\x00\x00" "GLASS"
                                  "\x00\x00\x00\x00"
                                  "\x64\x00\x00\x00"
                                  "\x64\x00\x00\x00"
                                  "\x00\x00\x80\x3F" "\x00\x00\x80\x3F" "\x00\x00\x80\x3F");
    EXPECT_EQ(Written(e.get()), kHead + kSync + kFloats + kKey + section);
}

// The record is the element's looks: a mesh (or its absence, while the model
// has not come) changes nothing of what is written.
TEST_F(Placed, WritesTheElementsLooksNotItsMesh)
{
    TObject3D object;
    TObject3DLayer* body = object.AddNewLayer();
    body->SetName("BODY");
    body->Params.Color[0] = body->Params.Color[1] = body->Params.Color[2] = 1.0f;

    // The mesh has a white BODY but the looks are still empty, so a writer that asked the mesh
    // would give itself away with an entry.
    e->Object3D = &object;
    EXPECT_EQ(Written(e.get()), kHead + kSync + kFloats + kKey + kEmptySection) << "no looks known yet";

    // The fields are layer name, texture name, width, height and the three colour parts. The
    // colour differs from the mesh's white on purpose, so the bytes show which of the two was
    // written.
    e->Looks = TElementLayerLooks{{"BODY", "", 100, 100, 0.5f, 0.25f, 1.0f}};
    const std::string looks = Written(e.get());
    // Also keeps the fixture's element, which lives longer than this body, from pointing at the
    // local object afterwards.
    e->Object3D = nullptr;
    EXPECT_EQ(Written(e.get()), looks) << "the model gone";

    const std::string entry = B("\x04\x00\x00\x00" "BODY"
                                "\x00\x00\x00\x00"
                                "\x64\x00\x00\x00"
                                "\x64\x00\x00\x00"
                                "\x00\x00\x00\x3F" "\x00\x00\x80\x3E" "\x00\x00\x80\x3F");
    // 0x20 is 32, the size of the single entry.
    EXPECT_EQ(looks, kHead + kSync + kFloats + kKey + B("\x20\x00\x00\x00") + entry);

    // Read back into another element, the looks are the record's, entry by entry.
    TMemoryStream s(looks);
    TElementRecord r;
    ASSERT_EQ(ReadElementRecord(s, kElementRecordVersion, r), ElementRecordError::None);
    TElementEx again(&catalogue);
    ApplyElementRecord(again, r, ElementRecordReader::Project);
    // Looks keeps the name and the colour of a coloured layer, although SavedLayerTextures leaves
    // such names blank; without that the layer could not be written again.
    EXPECT_EQ(again.Looks, e->Looks);
}

TEST_F(Placed, WritesBehindWhatTheStreamHolds)
{
    // The section length is patched in place; the bytes before stay.
    TMemoryStream s(B("ELEMS_DATA"));
    // A stream made from a string starts at position 0, and the record goes to the current
    // position; without the seek it would land on the existing bytes.
    s.Seek(0, TSeekOrigin::soEnd);
    ASSERT_TRUE(WriteElementRecord(e.get(), &s));
    EXPECT_EQ(s.ToString(), B("ELEMS_DATA") + kHead + kSync + kFloats + kKey + kEmptySection);
    // After going back to fill in the length, the writer must return to the end, or the next
    // record would overwrite this one.
    EXPECT_EQ(s.GetPosition(), s.Size());
}

TEST_F(Placed, NullStreamOrElementWritesNothing)
{
    EXPECT_FALSE(WriteElementRecord(e.get(), nullptr));
    TMemoryStream s;
    // The stream must stay empty: a partly written head could not be told from a real record by a
    // later reader.
    EXPECT_FALSE(WriteElementRecord(nullptr, &s));
    EXPECT_EQ(s.Size(), 0);
}

TEST_F(Placed, RoundTripThroughTheRecordList)
{
    TObject3D object;
    TObject3DLayer* body = object.AddNewLayer();
    body->SetName("BODY");
    body->Params.Color[0] = 0.75f;
    body->Params.Color[1] = 0.5f;
    body->Params.Color[2] = 0.25f;
    e->Looks = LooksOfModel(object);

    // No colour scheme is set here, so the record is expected to hold -1, which must come back as
    // a negative number.
    TElement other;
    other.GetBaseData()->Id = 12;
    other.GetBaseData()->Name = "Cabinet \xB3\xF3\xBF";  // single-byte Polish letters stay as they are
    other.GetBaseData()->SetSize(400, 300, 700);
    TElementEx second(&other);
    // A negative angle is kept as it is and not turned into 270.
    second.SetAngle(-90);
    // Both values have an exact float form, so they can be compared for equality after the round
    // trip.
    second.X = -300.5f;
    second.Y = 7.25f;

    TMemoryStream s;
    // The list form puts a count of 2 in front of the records; ReadElementRecords relies on it.
    ASSERT_TRUE(WriteElementRecords({e.get(), &second}, &s));
    s.SetPosition(0);
    std::vector<TElementRecord> records;
    ASSERT_EQ(ReadElementRecords(s, kElementRecordVersion, records), ElementRecordError::None);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(s.GetPosition(), s.Size());

    const TElementRecord& a = records[0];
    EXPECT_EQ(a.ElementId, 7);
    EXPECT_EQ(a.SyncCode, "B-1");
    EXPECT_EQ(a.Elevation, 400.0f);
    ASSERT_TRUE(a.SavedLayerTextures);
    // One coloured layer gives two blank items; its name is found in LayerColours instead.
    EXPECT_EQ(*a.SavedLayerTextures, (Items{{"", 100}, {"", 100}}));
    ASSERT_EQ(a.LayerColours.count("BODY"), 1u);
    EXPECT_EQ(a.LayerColours.at("BODY").r, 0.75f);
    EXPECT_EQ(a.LayerColours.at("BODY").b, 0.25f);

    const TElementRecord& b = records[1];
    EXPECT_EQ(b.ElementId, 12);
    EXPECT_EQ(b.ColourSchemeId, -1);
    EXPECT_EQ(b.ElementName, "Cabinet \xB3\xF3\xBF");
    EXPECT_EQ(b.Angle, -90.0f);
    EXPECT_EQ(b.PreviousAngle, 0.0f);
    EXPECT_EQ(b.X, -300.5f);
    EXPECT_EQ(b.Y, 7.25f);
    EXPECT_EQ(b.SizeZ, 700.0f);
    // This element has no looks, so its section is empty and no list is made, not even an empty
    // one.
    EXPECT_FALSE(b.SavedLayerTextures);

    // Put back into a placed element, the record gives the same record again.
    TElementEx again(&other);
    ApplyElementRecord(again, b, ElementRecordReader::Cupboard);
    TMemoryStream s2;
    ASSERT_TRUE(WriteElementRecord(&again, &s2));
    TMemoryStream s1;
    ASSERT_TRUE(WriteElementRecord(&second, &s1));
    // Comparing the written bytes covers every field the record holds, the previous angle
    // included: both elements turned from 0 to -90.
    EXPECT_EQ(s2.ToString(), s1.ToString());
}

TEST_F(Placed, AnUnplacedElementKeepsItsNotANumberPosition)
{
    // X and Y are deliberately left as the constructor sets them.
    TElementEx fresh(&catalogue);
    TMemoryStream s;
    ASSERT_TRUE(WriteElementRecord(&fresh, &s));
    s.SetPosition(0);
    TElementRecord r;
    ASSERT_EQ(ReadElementRecord(s, 105, r), ElementRecordError::None);
    // A NaN is not equal even to itself, so the bits are compared. All ones is one particular NaN
    // pattern, and it must pass through writer and reader unchanged.
    EXPECT_EQ(std::bit_cast<uint32_t>(r.X), 0xFFFFFFFFu);
    EXPECT_EQ(std::bit_cast<uint32_t>(r.Y), 0xFFFFFFFFu);
}

// ---- damaged records ----

struct BadCase {
    // The same error is expected whether the bytes are read as the second record of a list or on
    // their own.
    const char* what;
    int version;
    std::string bytes;
    ElementRecordError error;
};

class DamagedRecords : public ::testing::TestWithParam<BadCase> {};

TEST_P(DamagedRecords, FailAndLeaveTheListAndStreamAlone)
{
    const BadCase& c = GetParam();
    // One good record, then the damaged one: the list takes neither.
    const std::string bytes = B("\x02\x00\x00\x00") + kHead + kSync + kFloats + kKey + kEmptySection + c.bytes;
    TMemoryStream s(bytes);
    // The list is not empty beforehand, so the test sees both a list that was cleared and one that
    // received the good first record.
    std::vector<TElementRecord> list(1);
    list[0].ElementName = "already there";
    EXPECT_EQ(ReadElementRecords(s, c.version, list), c.error) << c.what;
    ASSERT_EQ(list.size(), 1u) << c.what;
    EXPECT_EQ(list[0].ElementName, "already there");
    // The position goes back to before the count, not just to the start of the damaged record.
    EXPECT_EQ(s.GetPosition(), 0) << c.what;

    // Read on its own, the damaged record leaves the target as it was.
    TMemoryStream single(c.bytes);
    TElementRecord r;
    // Many of the cases hold a readable id 7 before the damage; 99 survives only if the target is
    // filled after the whole record has been read.
    r.ElementId = 99;
    EXPECT_EQ(ReadElementRecord(single, c.version, r), c.error) << c.what;
    EXPECT_EQ(r.ElementId, 99);
    EXPECT_EQ(single.GetPosition(), 0);
}

// A complete record from version 103 on, up to where the section starts. It has to stand below its
// pieces, as globals of one source file are initialised in the order they are written.
const std::string kFull = kHead + kSync + kFloats;

// Running out of data in a fixed-size field is Truncated, while a string length that is negative
// or too large is BadStringLength. Entries may not reach past their section even where the stream
// goes on: in the cut entry, 4 + 1 + 4 bytes leave 3 of the 12 for the width, and the missing byte
// lies just behind. The 16-byte entry would be complete in version 104, but 105 wants 12 more
// bytes of colours.
INSTANTIATE_TEST_SUITE_P(
    BadInput, DamagedRecords,
    ::testing::Values(
        BadCase{"ends inside the floats", 105, kFull.substr(0, kFull.size() - 2), ElementRecordError::Truncated},
        BadCase{"ends before the name", 105, kHead.substr(0, 8), ElementRecordError::Truncated},
        BadCase{"name longer than the data", 105, B("\x07\x00\x00\x00\x03\x00\x00\x00\x00\x00\x01\x00" "Basin"),
                ElementRecordError::BadStringLength},
        BadCase{"code longer than the data", 105, kHead + B("\xFF\xFF\xFF\xFF" "B-1"),
                ElementRecordError::BadStringLength},
        BadCase{"section length missing", 105, kFull + kKey + B("\x01\x00"), ElementRecordError::BadSectionLength},
        BadCase{"negative section length", 105, kFull + kKey + B("\xFF\xFF\xFF\xFF"),
                ElementRecordError::BadSectionLength},
        BadCase{"section longer than the data", 105, kFull + kKey + B("\x10\x00\x00\x00" "\x00\x00\x00\x00"),
                ElementRecordError::BadSectionLength},
        BadCase{"entry cut by the section end", 105,
                kFull + kKey + B("\x0C\x00\x00\x00" "\x01\x00\x00\x00" "A" "\x00\x00\x00\x00" "\x64\x00\x00") +
                    B("\x00\x64\x00\x00\x00"),
                ElementRecordError::BadLayerEntry},
        BadCase{"colours missing in a 105 entry", 105,
                kFull + kKey + B("\x10\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00" "\x64\x00\x00\x00"
                                 "\x64\x00\x00\x00"),
                ElementRecordError::BadLayerEntry},
        BadCase{"entry name longer than the section", 104,
                kFull + kKey + B("\x08\x00\x00\x00" "\x05\x00\x00\x00" "FRON") + B("T\x00\x00\x00\x00"),
                ElementRecordError::BadLayerEntry}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(ElementRecord, CountMustFitTheData)
{
    // The first count is -1 and is refused as such. The second is 1073741824, a valid number with
    // data for one record only, and fails like the plain count of 2 does. Empty input lacks even
    // the count.
    const std::vector<std::pair<std::string, ElementRecordError>> cases{
        {B("\xFF\xFF\xFF\xFF") + kHead + kFloats, ElementRecordError::BadCount},
        {B("\x00\x00\x00\x40") + kHead + kFloats, ElementRecordError::Truncated},
        {B("\x02\x00\x00\x00") + kHead + kFloats, ElementRecordError::Truncated},
        {B(""), ElementRecordError::Truncated},
    };
    for (const auto& [bytes, error] : cases) {
        TMemoryStream s(bytes);
        std::vector<TElementRecord> list;
        EXPECT_EQ(ReadElementRecords(s, 102, list), error);
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(s.GetPosition(), 0);
    }
    // A count of zero is no error: the four bytes are consumed and the list stays empty.
    TMemoryStream none(B("\x00\x00\x00\x00"));
    std::vector<TElementRecord> list;
    EXPECT_EQ(ReadElementRecords(none, 105, list), ElementRecordError::None);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(none.GetPosition(), 4);
}

// ---- the record's catalogue element ----

struct Lookup : ::testing::Test {
    // Holds two lists, Elements for the catalogue and SecondElements for the cupboards; the set-up
    // fills only the first.
    TElemBase db{nullptr};
    TElement* basin = nullptr;
    TElement* cabinet = nullptr;

    void SetUp() override
    {
        basin = Add(db.Elements.get(), 7, "Basin", "B-1");
        cabinet = Add(db.Elements.get(), 8, "Cabinet", "C-9");
    }
    // Returns the element so that tests can compare addresses and tell apart elements with the
    // same id in different lists.
    static TElement* Add(TElementsManagment* list, int id, const char* name, const char* code)
    {
        auto* e = new TElement;
        e->GetBaseData()->Id = id;
        e->GetBaseData()->Name = name;
        e->GetBaseData()->SyncCode = code;
        list->Add(e);
        return e;
    }
    // Fills only what identifies an element; the look-up tests depend on nothing else in the
    // record.
    static TElementRecord Record(int id, const char* name, const char* code)
    {
        TElementRecord r;
        r.ElementId = id;
        r.ElementName = name;
        r.SyncCode = code;
        return r;
    }
};

TEST_F(Lookup, ProjectReaderWantsTheNameToAgree)
{
    const auto project = ElementRecordReader::Project;
    // The id decides as long as the name agrees, and letter case does not count.
    EXPECT_EQ(FindRecordElement(Record(7, "BASIN", ""), db, 102, project), basin);
    // The id now belongs to another element: found by name and code from 103 on.
    EXPECT_EQ(FindRecordElement(Record(7, "cabinet", "c-9"), db, 103, project), cabinet);
    // The same mismatch in version 102 finds nothing: its records carry no code, so there is no
    // second search by name and code.
    EXPECT_EQ(FindRecordElement(Record(7, "Cabinet", "C-9"), db, 102, project), nullptr);
    // The name alone is not enough for that second search; the code has to match too.
    EXPECT_EQ(FindRecordElement(Record(42, "Cabinet", "other"), db, 105, project), nullptr);
}

TEST_F(Lookup, CupboardReaderTakesTheIdAndLooksInTheCupboardListFirst)
{
    // Id 7 is now in both lists, under different names.
    TElement* cupboardBasin = Add(db.SecondElements.get(), 7, "Cupboard", "");
    const auto cupboard = ElementRecordReader::Cupboard;
    // The cupboard list wins, although name and code of the record fit the catalogue's Basin.
    EXPECT_EQ(FindRecordElement(Record(7, "Basin", "B-1"), db, 105, cupboard), cupboardBasin);
    // Id 8 is missing from the cupboard list, so the main one is searched next, and the differing
    // name is ignored.
    EXPECT_EQ(FindRecordElement(Record(8, "whatever", ""), db, 105, cupboard), cabinet);
    // With the id in neither list nothing is found; this reader does not fall back on the name.
    EXPECT_EQ(FindRecordElement(Record(9, "Basin", ""), db, 105, cupboard), nullptr);
}

TEST_F(Lookup, ApplyingARecordByReader)
{
    // The record places a 600 x 450 element at (1000, 2000) and turns it by 90 degrees, which
    // swaps its sides. The footprint checked below therefore runs from 1000 - 225 to 1000 + 225 in
    // X and from 2000 - 300 to 2000 + 300 in Y.
    TMemoryStream s(kHead + kSync + kFloats + kKey + kSection105);
    TElementRecord r;
    ASSERT_EQ(ReadElementRecord(s, 105, r), ElementRecordError::None);

    TElementEx project(basin);
    // Cleared first, so that a 1 afterwards can only come from applying the record.
    project.RebuildNeeded = 0;
    ApplyElementRecord(project, r, ElementRecordReader::Project);
    EXPECT_EQ(project.X, 1000.0f);
    EXPECT_EQ(project.SizeY, 450.0f);
    EXPECT_EQ(project.Elevation, 400.0f);
    EXPECT_EQ(project.Angle, 90.0f);
    EXPECT_EQ(project.PreviousAngle, 0.0f);  // from the angle change, not from the record
    EXPECT_EQ(project.ColourSchemeId, -1);   // the project reader leaves the catalogue's
    EXPECT_EQ(project.RebuildNeeded, 1);     // the angle changed
    ASSERT_TRUE(project.SavedLayerTextures);
    EXPECT_EQ(*project.SavedLayerTextures, kItems105);
    // The section names BODY twice, but a layer has one colour.
    EXPECT_EQ(project.LayerColours.size(), 1u);
    // The footprint was built with the record's sizes and position.
    EXPECT_EQ(project.GetFootprintRegion()->BoundingBox(),
              (tessavo::RegionRect{775, 1700, 1225, 2300}));

    TElementEx cupboard(basin);
    // The record now has the angle a new element already has, so nothing turns.
    r.Angle = 0.0f;  // no angle change
    cupboard.RebuildNeeded = 0;
    ApplyElementRecord(cupboard, r, ElementRecordReader::Cupboard);
    // Unlike the project reader, this one takes the colour scheme from the record.
    EXPECT_EQ(cupboard.ColourSchemeId, 3);
    // The cupboard reader asks for a rebuild even though the angle stayed the same.
    EXPECT_EQ(cupboard.RebuildNeeded, 1);
    // The previous angle ends up as 360 here, neither the record's 0 nor the result of a turn.
    EXPECT_EQ(cupboard.PreviousAngle, 360.0f);
}

}  // namespace
