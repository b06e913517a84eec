/*
 * Pins down how IniFile parses, edits and saves ini text. An object comes either from FromText,
 * which works on a string in memory, or from a path, where a successful write also reaches the
 * disk. The file tests write known bytes into a temporary folder, change them through one object,
 * then compare the raw bytes or read them back through a fresh object. The same lookup rules run
 * through reading and writing: names ignore case, and the first section or key of a name wins.
 */
#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_dir.h"

using tessavo::platform::IniFile;
using tessavo::test::readFile;
using tessavo::test::TempDir;
using tessavo::test::writeFile;

namespace {

// A configuration page as a catalogue server sends it: CRLF lines, comments,
// Windows paths, odd spacing and case.
const char* const kConfig =
    "; catalogue configuration\r\n"
    "orphan=before any section\r\n"
    "[MAIN]\r\n"
    "COUNT=2\r\n"
    "  DefaultActive = 2  \r\n"
    "LOCALMAINDIR=  C:\\Data\\Tiles,new  \r\n"
    "\r\n"
    "[db1]\r\n"
    "NAME=Kafle \xA3\xF3" "d\x9F \r\n"  // Windows-1250 bytes stay as they are
    "HOST=example.test\r\n"
    "REMOTEPATH=/cat1/\r\n"
    "count=7\r\n"
    "; NAME=commented out\r\n"
    "EMPTY=\r\n"
    "QUOTED=\"  spaced  \"\r\n"
    "SINGLE='x'\r\n"
    "HALF=\"x\r\n"
    "INLINE=a ; not a comment\r\n"
    "PERCENT=%TEMP%\\a\r\n"
    "NAME=second name loses\r\n"
    "NOVALUE\r\n"
    "[DB1]\r\n"
    "LATE=in a duplicate section\r\n"
    "[ ETORDER1 ]\r\n"
    "ITEM1=Umywalki\r\n"
    "ITEM2=Wanny\r\n"
    "[broken\r\n"
    "KEY=value\r\n";

// The default is a marker that is not a value in kConfig, so a missing key can be told from an
// empty one: EMPTY= and the bare line NOVALUE give "", while MISSING gives "<default>". The byte
// strings are split before "d" because d is a hex digit and would otherwise be read as part of the
// \xF3 escape.
TEST(IniFile, ReadsWithTheProfileRules) {
    IniFile ini = IniFile::FromText(kConfig);
    struct Case {
        const char* section;
        const char* key;
        std::string expected;
    } cases[] = {
        {"MAIN", "COUNT", "2"},
        {"main", "defaultactive", "2"},                 // names without regard to case, blanks dropped
        {"MAIN", "LOCALMAINDIR", "C:\\Data\\Tiles,new"},  // backslashes and commas stay
        {"DB1", "NAME", "Kafle \xA3\xF3" "d\x9F"},       // first key wins, bytes untouched
        {"Db1", "COUNT", "7"},                           // same key in another section
        {"DB1", "EMPTY", ""},
        {"DB1", "QUOTED", "  spaced  "},                 // one pair of quotes removed
        {"DB1", "SINGLE", "x"},
        {"DB1", "HALF", "\"x"},
        {"DB1", "INLINE", "a ; not a comment"},
        {"DB1", "PERCENT", "%TEMP%\\a"},
        {"DB1", "NOVALUE", ""},
        {"DB1", "LATE", "<default>"},                    // only the first section of a name counts
        {"ETORDER1", "ITEM2", "Wanny"},
        {"broken", "KEY", "value"},                      // header without "]"
        {"", "orphan", "<default>"},                     // keys before any section are not read
        {"MAIN", "MISSING", "<default>"},
        {"NOSUCH", "COUNT", "<default>"},
        {"DB1", "; NAME", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;
}

TEST(IniFile, IntegersAndBools) {
    // No key here holds -1, so a result of -1 can only be the default. Hex is taken with 0x or $:
    // 0x1F is 16 + 15 = 31 and $10 is 16. The whole value has to be a number, so 12abc does not
    // give 12, and 99999999999, beyond a 32-bit int, is neither clamped nor wrapped.
    IniFile ini = IniFile::FromText(
        "[N]\nA=42\nB= -7 \nC=0x1F\nD=$10\nE=12abc\nF=\nG=99999999999\nH=abc\nI=+3\nT=1\nZ=0\nX=5\n");
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"A", 42}, {"B", -7}, {"C", 31}, {"D", 16}, {"E", -1}, {"F", -1},
                 {"G", -1}, {"H", -1}, {"I", 3},  {"MISSING", -1}};
    for (const Case& c : cases) EXPECT_EQ(ini.ReadInteger("N", c.key, -1), c.expected) << c.key;
    // The defaults for T, Z and X are the opposite of the expected answer, so falling back to the
    // default would fail the test. X=5 shows that a number other than 1 can also mean true.
    EXPECT_TRUE(ini.ReadBool("N", "T", false));
    EXPECT_FALSE(ini.ReadBool("N", "Z", true));
    EXPECT_TRUE(ini.ReadBool("N", "X", false));
    EXPECT_TRUE(ini.ReadBool("N", "H", true));  // not a number: the default
    EXPECT_FALSE(ini.ReadBool("N", "MISSING", false));
}

TEST(IniFile, ListsSectionsAndKeys) {
    IniFile ini = IniFile::FromText(kConfig);
    // Names come back as the file spells them, in file order and without the blanks inside the
    // brackets. The later [DB1] adds no second entry beside db1.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"MAIN", "db1", "ETORDER1", "broken"}));
    EXPECT_EQ(ini.ReadSection("etorder1"), (std::vector<std::string>{"ITEM1", "ITEM2"}));
    auto values = ini.ReadSectionValues("MAIN");
    // An assertion that stops the test, because values[1] below would be out of bounds in a
    // shorter list. The three entries are COUNT, DefaultActive and LOCALMAINDIR.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[1], (std::pair<std::string, std::string>{"DefaultActive", "2"}));
    EXPECT_TRUE(ini.SectionExists("Main"));
    EXPECT_FALSE(ini.SectionExists("MAINX"));
    // EMPTY= has nothing after the sign but still counts as an existing key.
    EXPECT_TRUE(ini.ValueExists("DB1", "empty"));
    EXPECT_FALSE(ini.ValueExists("DB1", "nothing"));
    EXPECT_TRUE(ini.ReadSection("NOSUCH").empty());
}

TEST(IniFile, MissingOrUnreadableFileIsEmpty) {
    TempDir dir;
    // A path with no file behind it is not an error: the object acts like an empty file, and reads
    // give their defaults.
    IniFile missing(dir / "none.ini");
    EXPECT_TRUE(missing.ReadSections().empty());
    EXPECT_EQ(missing.ReadString("A", "B", "d"), "d");
    IniFile folder(dir.path());  // a folder, not a file
    EXPECT_TRUE(folder.ReadSections().empty());
    EXPECT_EQ(IniFile::FromText("").Text(), "");
}

TEST(IniFile, ByteOrderMarkIsSkipped) {
    IniFile ini = IniFile::FromText("\xEF\xBB\xBF[MAIN]\nCOUNT=1\n");
    EXPECT_EQ(ini.ReadInteger("MAIN", "COUNT", 0), 1);
    // The mark is skipped for parsing only and stays in the text. If it were parsed, the first
    // line would not begin with "[" and MAIN would not be found.
    EXPECT_EQ(ini.Text(), "\xEF\xBB\xBF[MAIN]\nCOUNT=1\n");
}

TEST(IniFile, WritingKeepsEverythingElse) {
    TempDir dir;
    auto file = dir / "settings.ini";
    writeFile(file,
              "; proxy settings\r\n[PROXY]\r\nServer=old.test\r\n\r\n; next\r\n[Other]\r\nx=1\r\n");
    IniFile ini(file);
    ASSERT_TRUE(ini.WriteString("proxy", "SERVER", "proxy.test"));  // existing key, other case
    ASSERT_TRUE(ini.WriteInteger("PROXY", "Port", 8080));           // new key in existing section
    ASSERT_TRUE(ini.WriteString("New", "Path", "C:\\a,b;c"));      // new section
    // Server keeps the file's spelling though the caller wrote SERVER. Port goes straight after
    // the last key, ahead of the blank line and the comment that leads to [Other]. The new section
    // follows a blank line at the end, and added lines end in CRLF like the rest.
    EXPECT_EQ(readFile(file),
              "; proxy settings\r\n[PROXY]\r\nServer=proxy.test\r\nPort=8080\r\n\r\n; next\r\n[Other]\r\nx=1\r\n"
              "\r\n[New]\r\nPath=C:\\a,b;c\r\n");
    // A fresh object sees only what reached the disk, not what the writer holds in memory.
    IniFile again(file);
    EXPECT_EQ(again.ReadString("PROXY", "server"), "proxy.test");
    EXPECT_EQ(again.ReadInteger("PROXY", "PORT", 0), 8080);
    EXPECT_EQ(again.ReadString("NEW", "PATH"), "C:\\a,b;c");
}

TEST(IniFile, DeleteKeyAndEraseSection) {
    TempDir dir;
    auto file = dir / "a.ini";
    writeFile(file, "[A]\nk=1\nk=2\nm=3\n[B]\nz=1\n[a]\nq=1\n");
    IniFile ini(file);
    // Removes one line, not both: k=1 goes and k=2 stays.
    ASSERT_TRUE(ini.DeleteKey("a", "K"));
    EXPECT_EQ(ini.ReadString("A", "k"), "2");  // the second one now comes first
    ASSERT_TRUE(ini.EraseSection("A"));        // both sections of that name go
    EXPECT_EQ(readFile(file), "[B]\nz=1\n");
    // Deleting what is not there counts as success and leaves the bytes as they were.
    ASSERT_TRUE(ini.DeleteKey("nosuch", "k"));
    ASSERT_TRUE(ini.EraseSection("nosuch"));
    EXPECT_EQ(readFile(file), "[B]\nz=1\n");
}

TEST(IniFile, RejectsWhatAnIniLineCannotHold) {
    TempDir dir;
    auto file = dir / "a.ini";
    writeFile(file, "[A]\nk=1\n");
    IniFile ini(file);
    // Such names and values would not read back as written: a line break in a value starts a new
    // line, "k=v" would split at its first "=", ";k" would become a comment and "[k" a section
    // header. A blank key has no name left once trimmed.
    EXPECT_FALSE(ini.WriteString("A", "k", "two\nlines"));
    EXPECT_FALSE(ini.WriteString("A", "k=v", "x"));
    EXPECT_FALSE(ini.WriteString("A", ";k", "x"));
    EXPECT_FALSE(ini.WriteString("A", "[k", "x"));
    EXPECT_FALSE(ini.WriteString("A", " ", "x"));
    EXPECT_FALSE(ini.WriteString("A]", "k", "x"));
    EXPECT_FALSE(ini.WriteString("A\r", "k", "x"));
    EXPECT_EQ(readFile(file), "[A]\nk=1\n");
    EXPECT_EQ(ini.ReadString("A", "k"), "1");
}

TEST(IniFile, WritesSeeEachOther) {
    TempDir dir;
    auto file = dir / "cfg" / "settings.ini";  // folder made on the first write
    IniFile first(file);
    // Both objects are made before the file exists, so both start empty. If the second saved only
    // what it had loaded, its write would drop "a".
    IniFile second(file);
    ASSERT_TRUE(first.WriteString("S", "a", "1"));
    ASSERT_TRUE(second.WriteString("S", "b", "2"));  // re-reads, so "a" survives
    IniFile check(file);
    EXPECT_EQ(check.ReadString("S", "a"), "1");
    EXPECT_EQ(check.ReadString("S", "b"), "2");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(IniFile, AWrittenFileIsPrivateWhateverItWasBefore) {
    // A proxy password or a shop key written into a settings file that others
    // could read stays out of their reach.
    TempDir dir;
    // 0400 is the hard case: an ordinary owner cannot open such a file for writing, yet the write
    // must succeed and leave 0600.
    for (mode_t before : {0644, 0666, 0600, 0400}) {
        // The trace prints the mode in decimal, so 0644 shows as 420.
        SCOPED_TRACE(before);
        const auto file = dir / "settings.ini";
        writeFile(file, "[PROXY]\nserver=proxy\n");
        ASSERT_EQ(::chmod(file.c_str(), before), 0);
        IniFile ini(file);
        ASSERT_TRUE(ini.WriteString("PROXY", "port", "3128"));
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(readFile(file), "[PROXY]\nserver=proxy\nport=3128\n");
    }
}

TEST(IniFile, LookUpsFollowTheFileThroughEveryChange) {
    // First section and first key of a name win, also after writes that add,
    // remove and reorder sections.
    IniFile ini = IniFile::FromText("[A]\nk=1\nk=2\n[b]\nx=1\n[a]\nk=3\nj=4\n");
    EXPECT_EQ(ini.ReadString("a", "K"), "1");
    EXPECT_FALSE(ini.ValueExists("A", "j"));  // only in the second [a]
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "b"}));
    ASSERT_TRUE(ini.DeleteKey("A", "k"));
    EXPECT_EQ(ini.ReadString("A", "k"), "2");
    ASSERT_TRUE(ini.EraseSection("a"));  // both sections of that name
    EXPECT_FALSE(ini.SectionExists("A"));
    EXPECT_EQ(ini.ReadString("B", "x"), "1");
    // [A] is gone by now, so this makes it anew at the end, and the next write must still land in
    // [b], which is no longer the last section. Positions remembered from before the erase would
    // put the lines in the wrong place.
    ASSERT_TRUE(ini.WriteString("A", "k", "5"));
    ASSERT_TRUE(ini.WriteString("B", "y", "6"));
    EXPECT_EQ(ini.ReadString("a", "k"), "5");
    EXPECT_EQ(ini.ReadString("b", "Y"), "6");
    EXPECT_EQ(ini.ReadSectionValues("B"),
              (std::vector<std::pair<std::string, std::string>>{{"x", "1"}, {"y", "6"}}));
    EXPECT_EQ(ini.Text(), "[b]\nx=1\ny=6\n\n[A]\nk=5\n");
}

TEST(IniFile, ManySectionsWithTheSameKeyNames) {
    // Hundreds of sections sharing their key names: each look-up finds the
    // key of its own section, never the same name in another one, and a
    // later section of an earlier name adds nothing.
    std::string text;
    // Section s holds Key0 to Key(s % 7) with the values s * 10 + k. As k stays below 10 no two
    // values are equal, so a hit in the wrong section shows up.
    for (int s = 0; s < 300; ++s) {
        text += "[Sec" + std::to_string(s) + "]\n";
        for (int k = 0; k <= s % 7; ++k) text += "Key" + std::to_string(k) + "=" + std::to_string(s * 10 + k) + "\n";
    }
    // Key6=late is the trap: 5 % 7 is 5, so the first Sec5 ends at Key5 and Key6 must be reported
    // missing there.
    text += "[SEC5]\nKey0=late\nKey6=late\n";
    IniFile ini = IniFile::FromText(text);
    for (int s = 0; s < 300; ++s)
        for (int k = 0; k < 7; ++k) {
            // The file writes "Sec" and "Key", so neither spelling used here matches it exactly.
            const std::string section = (s % 2 ? "SEC" : "sec") + std::to_string(s);
            const std::string key = (k % 2 ? "KEY" : "key") + std::to_string(k);
            const std::string expected = k <= s % 7 ? std::to_string(s * 10 + k) : "<none>";
            EXPECT_EQ(ini.ReadString(section, key, "<none>"), expected) << section << "/" << key;
        }
    EXPECT_EQ(ini.ReadSections().size(), 300u);
    EXPECT_FALSE(ini.SectionExists("Sec300"));
    ASSERT_TRUE(ini.WriteString("sec5", "key6", "written"));  // the first [Sec5] takes it
    EXPECT_EQ(ini.ReadString("Sec5", "Key6"), "written");
    EXPECT_EQ(ini.ReadString("Sec6", "Key6"), "66");
    EXPECT_NE(ini.Text().find("[Sec5]\nKey0=50\nKey1=51\nKey2=52\nKey3=53\nKey4=54\nKey5=55\nkey6=written\n"),
              std::string::npos);
}

TEST(IniFile, FailedWriteLeavesTheFileAndTheObject) {
    // Root is not held back by folder permissions, so the write below would not fail.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
    TempDir dir;
    auto file = dir / "ro" / "a.ini";
    writeFile(file, "[A]\nk=1\n");
    ::chmod((dir / "ro").c_str(), 0500);
    // Mode 0500 still lets the file be opened and read, but no entry can be added to or replaced
    // in the folder.
    IniFile ini(file);
    EXPECT_FALSE(ini.WriteString("A", "k", "2"));
    // The refused value must not stay in memory either, or the object and the file would disagree.
    EXPECT_EQ(ini.ReadString("A", "k"), "1");
    ::chmod((dir / "ro").c_str(), 0700);
    EXPECT_EQ(readFile(file), "[A]\nk=1\n");
}

TEST(IniFile, FailedWriteWhenTheTargetIsAFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir / "a.ini");
    IniFile ini(dir / "a.ini");
    EXPECT_FALSE(ini.WriteString("A", "k", "2"));
    EXPECT_FALSE(ini.ValueExists("A", "k"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a.ini"));
    // A default-made directory iterator marks the end, so this counts entries; the one left is
    // a.ini itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temp left
}

TEST(IniFile, InMemoryWrites) {
    IniFile ini = IniFile::FromText("[A]\nk=1\n");
    // With no path behind the object, the write changes the held text alone and still reports
    // success. True is stored as 1.
    ASSERT_TRUE(ini.WriteBool("A", "flag", true));
    EXPECT_TRUE(ini.ReadBool("A", "FLAG", false));
    EXPECT_EQ(ini.Text(), "[A]\nk=1\nflag=1\n");
}

}  // namespace
