// The macro file through the store: the layout of an export, round trips,
// files edited by hand, files that must change nothing, the 32-macro limit
// and the file names a macro's name gives.
#include "files/file_exchange.h"

#include "file_test_support.h"

#include "macros/macro_model.h"
#include "xmlfiles/macro_file.h"
#include "xmlfiles/xml_document.h"
#include "store/settings_store.h"
#include "support/store_probe.h"
#include "text/lan_text.h"

#include <gtest/gtest.h>

using namespace qxtest;
namespace fs = std::filesystem;

namespace {

// The name holds both characters an attribute must escape, & and the double quote, so an export
// has to write &amp; and &quot; (as kTwoSteps shows), and ExchangeFileName has to turn each quote
// into _ while keeping & and the blank, giving "Copy & _paste_.xml".
const std::string kName = "Copy & \"paste\"";

// Builds one stored event; the timestamp argument goes into delay_time, which the file writes as
// the timestamp attribute, so Step(2, 65, -5, ...) comes out as timestamp="-5".
MacroRecord Step(int type, int value, int timestamp, std::string desc)
{
    MacroRecord step;
    step.type = type;
    step.value = value;
    step.delay_time = timestamp;
    step.desc = std::move(desc);
    return step;
}

// Two events, one with a negative timestamp and one with a timestamp beyond 16 bits, so a round
// trip shows that signed and large values come back; each description holds a non-ASCII arrow and
// two blanks, which must come back byte for byte.
const std::vector<MacroRecord> kSteps = {Step(2, 65, -5, "↓  A"), Step(3, 65, 123456, "↑  A")};

// Stores the header and the events through the store rather than through a file, so an export can
// be compared with what the program itself writes. ASSERT_* cannot be used in a function returning
// int, so failures are recorded with EXPECT_* and the id is returned anyway. Passing {} as steps
// gives a macro of no events.
int AddMacro(SettingsStore& store, const std::string& name, const std::vector<MacroRecord>& steps = kSteps)
{
    MacroData macro;
    macro.name = name;
    // kPlayCount and kDelayFixed are written to the file as macro_type="0" and delay_type="2", as
    // kTwoSteps shows.
    macro.play_type = kPlayCount;
    macro.play_times = 3;
    macro.delay_type = kDelayFixed;
    macro.delay_time = 50;
    const int id = store.InsertMacro(macro);
    EXPECT_GT(id, 0);
    EXPECT_TRUE(store.ReplaceMacroRecords(id, steps));
    return id;
}

// The exact bytes that an export of AddMacro(store, kName) must give: CR LF after each line, the
// attributes in this order and the indexes counted from 0. Every edited variant and every bad file
// below is made from this text by string search and replacement, so changing it changes what those
// tests check.
const std::string kTwoSteps = Lines({
    kXmlDeclaration,
    "<macro>",
    "<macroinfo macro_name=\"Copy &amp; &quot;paste&quot;\" macro_type=\"0\" play_times=\"3\" delay_type=\"2\" "
    "delay_time=\"50\"/>",
    "<macroitems>",
    "<item desc=\"↓  A\" index=\"0\" type=\"2\" value=\"65\" timestamp=\"-5\"/>",
    "<item desc=\"↑  A\" index=\"1\" type=\"3\" value=\"65\" timestamp=\"123456\"/>",
    "</macroitems>",
    "</macro>",
});

// A macro as text: its header and its steps in order.
std::string Describe(SettingsStore& store, int macro_id)
{
    MacroData header;
    if (!store.GetMacro(macro_id, header))
        return "<none>";
    // The header fields are joined by single blanks in the order name, play_type, play_times,
    // delay_type, delay_time. kTwoStepsText depends on this order.
    std::string text = header.name + " " + std::to_string(header.play_type) + " "
        + std::to_string(header.play_times) + " " + std::to_string(header.delay_type) + " "
        + std::to_string(header.delay_time);
    std::vector<MacroRecord> steps;
    store.ListMacroRecords(macro_id, steps);
    // Each event is appended as " | index type value delay desc" in the order ListMacroRecords
    // gives them. record_index is included, so the text shows whether an import renumbered the
    // events.
    for (const MacroRecord& step : steps) {
        text += " | " + std::to_string(step.record_index) + " " + std::to_string(step.type) + " "
            + std::to_string(step.value) + " " + std::to_string(step.delay_time) + " " + step.desc;
    }
    return text;
}

// Describe's text for the macro in kTwoSteps. Its first kName.size() bytes are the name, which the
// numbering test cuts off so that it can put numbered names in front.
const std::string kTwoStepsText = kName + " 0 3 2 50 | 0 2 65 -5 ↓  A | 1 3 65 123456 ↑  A";

using MacroFileTest = ExchangeTest;

TEST_F(MacroFileTest, ExportOfATwoStepMacroIsItsLines)
{
    const int id = AddMacro(store, kName);
    // The file name comes from the macro name; "macro" is the fallback for a name that gives
    // nothing.
    const fs::path file = files / ExchangeFileName(kName, "macro");
    EXPECT_EQ(file, files / "Copy & _paste_.xml");
    ASSERT_TRUE(ExportMacroFile(store, id, file).Ok());
    EXPECT_EQ(ReadBytes(file), kTwoSteps);
    // The folder holds exactly one file, so the export leaves no other file behind.
    EXPECT_EQ(files.Files(), std::vector<std::string>{file.filename().string()});
}

TEST_F(MacroFileTest, AnExportWhoseEventsCannotBeReadWritesNothing)
{
    const int id = AddMacro(store, kName);
    // The probe reaches the store's own connection. Renaming the events table makes reading the
    // events fail while the header can still be read, so the export finds the macro and then
    // fails.
    SQLiteDB& db = SettingsStoreProbe::Database(store);
    ASSERT_EQ(db.Execute("ALTER TABLE t_macrorecord RENAME TO away"), kSQLiteOk);
    const FileOutcome outcome = ExportMacroFile(store, id, files / "m.xml");
    EXPECT_EQ(outcome.status, FileStatus::StoreFailed);
    EXPECT_EQ(outcome.why, "the macro's events could not be read; no file was written");
    // The folder stays empty: no partial file and no temporary file are left.
    EXPECT_TRUE(files.Files().empty());
}

TEST_F(MacroFileTest, ImportAddsANewMacroEveryTimeNumberingANameTaken)
{
    const fs::path file = Write("m.xml", kTwoSteps);
    int first = 0;
    int second = 0;
    int third = 0;
    // Each of the three imports of one file adds a macro. The second and third find the name taken
    // and get " (2)" and " (3)" appended.
    ASSERT_TRUE(ImportMacroFile(store, file, first).Ok());
    ASSERT_TRUE(ImportMacroFile(store, file, second).Ok());
    ASSERT_TRUE(ImportMacroFile(store, file, third).Ok());
    EXPECT_NE(first, second);
    // The text after the name, " 0 3 2 50 | 0 2 65 -5 ↓  A | ...", so the numbered names can be
    // put in front of it.
    const std::string steps = kTwoStepsText.substr(kName.size());
    EXPECT_EQ(Describe(store, first), kTwoStepsText);
    EXPECT_EQ(Describe(store, second), kName + " (2)" + steps);
    EXPECT_EQ(Describe(store, third), kName + " (3)" + steps);

    const fs::path again = files / "again.xml";
    // Exporting the first imported macro gives kTwoSteps again byte for byte. This closes the
    // round trip from file to store to file.
    ASSERT_TRUE(ExportMacroFile(store, first, again).Ok());
    EXPECT_EQ(ReadBytes(again), kTwoSteps);
}

// Names with control characters, from an old database or a hostile file:
// an export writes only what XML 1.0 allows, and an import keeps none of
// them, so no list row splits and no terminal takes an escape sequence.
TEST_F(MacroFileTest, ControlCharactersNeitherLeaveNorEnter)
{
    struct Case {
        const char* what;
        std::string stored;   // the name in the database
        std::string in_file;  // macro_name as the file writes it
        std::string back;     // the name its import stores
    };
    // A character that XML allows only as a reference (tab, line feed, return) is written as &#9;,
    // &#10; or &#13;. The others are left out of the file. DEL is written as it is but dropped by
    // the import. On import every one of them is dropped.
    const Case kCases[] = {
        {"an escape sequence", "\x1B[31mred\x1B[0m", "[31mred[0m", "[31mred[0m"},
        {"a line break", "two\nlines", "two&#10;lines", "twolines"},
        {"a tab and a return", "a\tb\rc", "a&#9;b&#13;c", "abc"},
        {"a bell and a backspace", "x\a\by", "xy", "xy"},
        {"DEL", "del\x7F", "del\x7F", "del"},
        {"U+FFFE and U+FFFF", "a\xEF\xBF\xBE\xEF\xBF\xBF" "b", "ab", "ab"},
        {"nothing but control characters", "\x01\x02", "", ""},
    };
    // All cases share one store. Each case deletes both of its macros at the end, so macros do not
    // pile up from case to case.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const int id = AddMacro(store, c.stored);
        const fs::path file = files / "hostile.xml";
        ASSERT_TRUE(ExportMacroFile(store, id, file).Ok());
        const std::string bytes = ReadBytes(file);
        EXPECT_NE(bytes.find("macro_name=\"" + c.in_file + "\""), std::string::npos) << bytes;
        // Apart from the CR LF line ends, no byte below 0x20 may appear anywhere in the file.
        // References like &#10; are plain ASCII and pass this check.
        for (char ch : ReplaceAll(bytes, "\r\n", ""))
            EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20) << int(ch);
        int back = 0;
        ASSERT_TRUE(ImportMacroFile(store, file, back).Ok());
        MacroData header;
        ASSERT_TRUE(store.GetMacro(back, header));
        // A name that was nothing else gets the name of a new macro.
        if (!c.back.empty()) {
            EXPECT_EQ(header.name, c.back);
        }
        // The stored name holds none of the nine control characters the cases use. The length 9 is
        // passed so that exactly those nine bytes form the set.
        EXPECT_EQ(header.name.find_first_of(std::string("\x01\x02\x07\x08\t\n\r\x1B\x7F", 9)), std::string::npos);
        EXPECT_FALSE(header.name.empty());
        // Deleting both macros means that no name left from one case makes a later import
        // numbered.
        ASSERT_TRUE(store.DeleteMacro(id));
        ASSERT_TRUE(store.DeleteMacro(back));
    }
}

TEST_F(MacroFileTest, InvalidUtf8IsReadAsReplacementCharacters)
{
    // \xFF can never appear in UTF-8. The import reads it as U+FFFD, the bytes EF BF BD, instead
    // of refusing the file.
    const std::string bytes = ReplaceAll(kTwoSteps, "Copy &amp;", "Co\xFFpy &amp;");
    int id = 0;
    const FileOutcome outcome = ImportMacroFile(store, Write("latin.xml", bytes), id);
    ASSERT_TRUE(outcome.Ok()) << outcome.why;
    MacroData header;
    ASSERT_TRUE(store.GetMacro(id, header));
    EXPECT_EQ(header.name, "Co\xEF\xBF\xBDpy & \"paste\"");
}

TEST_F(MacroFileTest, FilesEditedByHandImportAlike)
{
    std::vector<Variant> variants = EditorVariants();
    // Cuts the text from "<macroinfo" up to "<macroitems>" and puts it back after "</macroitems>"
    // and its CR LF, so the header comes last.
    variants.push_back({"macroitems before macroinfo", [](const std::string& t) {
                            const size_t info = t.find("<macroinfo");
                            const size_t items = t.find("<macroitems>");
                            const std::string line = t.substr(info, items - info);
                            std::string text = t;
                            text.erase(info, line.size());
                            return ReplaceAll(text, "</macroitems>\r\n", "</macroitems>\r\n" + line);
                        }});
    // Moves the text of the first item, from its "<item " up to the second, after the second item
    // and before "</macroitems>". Describe still expects index 0 first, so the import orders the
    // events by index and not by their place in the file.
    variants.push_back({"items out of index order", [](const std::string& t) {
                            const size_t first = t.find("<item ");
                            const size_t second = t.find("<item ", first + 1);
                            const size_t end = t.find("</macroitems>");
                            return t.substr(0, first) + t.substr(second, end - second)
                                + t.substr(first, second - first) + t.substr(end);
                        }});
    // Indexes 40 and 90 still come out as record_index 0 and 1: the import keeps their order but
    // numbers them from 0 without gaps.
    variants.push_back({"indexes with gaps", [](const std::string& t) {
                            return ReplaceAll(ReplaceAll(t, "index=\"1\"", "index=\"90\""), "index=\"0\"",
                                              "index=\"40\"");
                        }});
    // Each variant is imported into the same store, and its macro is deleted afterwards. That way
    // every import gets kName without a number, and Describe can be compared with kTwoStepsText.
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        int id = 0;
        const FileOutcome outcome = ImportMacroFile(store, Write("variant.xml", variant.make(kTwoSteps)), id);
        ASSERT_TRUE(outcome.Ok()) << outcome.where << ": " << outcome.why;
        EXPECT_EQ(Describe(store, id), kTwoStepsText);
        ASSERT_TRUE(store.DeleteMacro(id));
    }
}

TEST_F(MacroFileTest, AMacroWithoutANameOrStepsGetsTheNameOfANewMacro)
{
    // With one macro already stored, a nameless import gets DefaultMacroName(2).
    AddMacro(store, "one");
    // A header with no macroitems element at all: a macro of no events is accepted.
    const std::string bare = Lines({kXmlDeclaration, "<macro>",
                                    "<macroinfo macro_name=\"\" macro_type=\"1\" play_times=\"1\" delay_type=\"0\" "
                                    "delay_time=\"0\"/>",
                                    "</macro>"});
    int id = 0;
    ASSERT_TRUE(ImportMacroFile(store, Write("bare.xml", bare), id).Ok());
    // " 1 1 0 0" shows that macro_type, play_times, delay_type and delay_time are kept as the file
    // gives them. There is no " | " part because no events were stored.
    EXPECT_EQ(Describe(store, id), DefaultMacroName(2) + " 1 1 0 0");
}

TEST_F(MacroFileTest, AtThirtyTwoMacrosAnImportIsRefusedBeforeAnythingIsStored)
{
    // Fills every place but one with macros of no events, so the next import is accepted and the
    // one after it is refused.
    for (int i = 1; i < kMaxMacros; ++i)
        AddMacro(store, "macro " + std::to_string(i), {});
    const fs::path file = Write("m.xml", kTwoSteps);
    int id = 0;
    ASSERT_TRUE(ImportMacroFile(store, file, id).Ok()) << "the 32nd is taken";
    const std::string before = DumpNow();
    // id still holds the id from the accepted import. The refused import must set it back to 0 and
    // leave the whole database as it was.
    const FileOutcome full = ImportMacroFile(store, file, id);
    EXPECT_EQ(full.status, FileStatus::MacrosFull);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(DumpNow(), before);
}

TEST_F(MacroFileTest, ADatabaseThatFailsHalfWayStoresNoPartOfTheMacro)
{
    // The trigger lets the header be inserted but aborts the first event insert, so the import
    // fails partway through. The unchanged dump shows that the header insert was undone as well.
    Exec(data.File(),
         "CREATE TRIGGER refuse BEFORE INSERT ON t_macrorecord BEGIN SELECT RAISE(ABORT, 'no'); END;");
    const std::string before = DumpNow();
    int id = 0;
    EXPECT_EQ(ImportMacroFile(store, Write("m.xml", kTwoSteps), id).status, FileStatus::StoreFailed);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(DumpNow(), before);
}

// Replaces the events of kTwoSteps with count identical events (type 1, value 10), indexed from 0,
// and keeps the header, so only the number of events varies.
std::string Items(int count)
{
    std::string items;
    for (int i = 0; i < count; ++i)
        items += "<item desc=\" -   10 ms\" index=\"" + std::to_string(i) + "\" type=\"1\" value=\"10\" timestamp=\"1\"/>\r\n";
    const size_t begin = kTwoSteps.find("<macroitems>");
    const size_t end = kTwoSteps.find("</macroitems>");
    return kTwoSteps.substr(0, begin) + "<macroitems>\r\n" + items + kTwoSteps.substr(end);
}

TEST_F(MacroFileTest, TwoHundredEventsAreTheMostAFileHolds)
{
    int id = 0;
    // kMaxMacroEvents events are all accepted and stored. One more is refused, and `where` names
    // the macroitems section rather than one item.
    ASSERT_TRUE(ImportMacroFile(store, Write("full.xml", Items(kMaxMacroEvents)), id).Ok());
    std::vector<MacroRecord> steps;
    EXPECT_EQ(store.ListMacroRecords(id, steps), kMaxMacroEvents);
    const FileOutcome more = ImportMacroFile(store, Write("more.xml", Items(kMaxMacroEvents + 1)), id);
    EXPECT_EQ(more.status, FileStatus::BadContent);
    EXPECT_EQ(more.where, "macroitems");
}

struct BadFile {
    const char* name;
    std::string bytes;
    FileStatus status;
};

// Replaces `from` only inside the first item line, up to its CR LF, so exactly one event is bad
// and the second one stays valid.
std::string WithFirstItem(const std::string& from, const std::string& to)
{
    const size_t item = kTwoSteps.find("<item ");
    const size_t end = kTwoSteps.find("\r\n", item);
    return kTwoSteps.substr(0, item) + ReplaceAll(kTwoSteps.substr(item, end - item), from, to) + kTwoSteps.substr(end);
}

// Replaces in the whole document. The strings passed to it occur only in the macroinfo line.
std::string WithHeader(const std::string& from, const std::string& to)
{
    return ReplaceAll(kTwoSteps, from, to);
}

std::vector<BadFile> BadMacroFiles()
{
    using S = FileStatus;
    // 100000 macroitems start tags that are never closed. The file is not well-formed, so it must
    // be refused as NotValid.
    std::string deep = kXmlDeclaration + "<macro>";
    for (int i = 0; i < 100000; ++i)
        deep += "<macroitems>";
    // NotValid covers bytes that are not a well-formed macro document, including a document whose
    // root is profile. BadContent covers a well-formed macro document whose values, counts or
    // lengths are out of range.
    return {
        {"0 bytes", "", S::NotValid},
        {"random bytes", RandomBytes(2048, 11), S::NotValid},
        {"cut in the middle of a tag", kTwoSteps.substr(0, kTwoSteps.find("type=\"3\"")), S::NotValid},
        {"a profile file", Lines({kXmlDeclaration, "<profile>", "<keyitems/>", "</profile>"}), S::NotValid},
        {"deep nesting never closed", deep, S::NotValid},
        {"no macroinfo", Lines({kXmlDeclaration, "<macro>", "<macroitems/>", "</macro>"}), S::BadContent},
        {"10 000 events", Items(10000), S::BadContent},
        {"an unknown event type", WithFirstItem("type=\"2\"", "type=\"13\""), S::BadContent},
        {"event type 0", WithFirstItem("type=\"2\"", "type=\"0\""), S::BadContent},
        {"a key code past a byte", WithFirstItem("value=\"65\"", "value=\"256\""), S::BadContent},
        {"a pause past 15 s", WithFirstItem("type=\"2\" value=\"65\"", "type=\"1\" value=\"15001\""),
         S::BadContent},
        {"a pointer move past 16 bits", WithFirstItem("type=\"2\" value=\"65\"", "type=\"12\" value=\"65536\""),
         S::BadContent},
        {"a negative value", WithFirstItem("value=\"65\"", "value=\"-65\""), S::BadContent},
        {"a negative index", WithFirstItem("index=\"0\"", "index=\"-1\""), S::BadContent},
        {"a timestamp past 32 bits", WithFirstItem("timestamp=\"-5\"", "timestamp=\"4294967296\""),
         S::BadContent},
        {"an event without a type", WithFirstItem(" type=\"2\"", ""), S::BadContent},
        {"a huge number", WithFirstItem("value=\"65\"", "value=\"1000000000000000000000\""), S::BadContent},
        {"play times 0", WithHeader("play_times=\"3\"", "play_times=\"0\""), S::BadContent},
        {"play times 256", WithHeader("play_times=\"3\"", "play_times=\"256\""), S::BadContent},
        {"an unknown play type", WithHeader("macro_type=\"0\"", "macro_type=\"3\""), S::BadContent},
        {"an unknown pause type", WithHeader("delay_type=\"2\"", "delay_type=\"3\""), S::BadContent},
        {"a fixed pause below 10 ms", WithHeader("delay_time=\"50\"", "delay_time=\"5\""), S::BadContent},
        {"a name of 2000 bytes", WithHeader("Copy &amp; &quot;paste&quot;", std::string(2000, 'n')),
         S::BadContent},
    };
}

TEST_F(MacroFileTest, AFileThatCannotBeTakenChangesNothingAndSaysWhy)
{
    AddMacro(store, "kept");
    const std::string before = DumpNow();
    for (const BadFile& bad : BadMacroFiles()) {
        SCOPED_TRACE(bad.name);
        // id starts at -1, so the check below shows that each refused import sets it to 0.
        int id = -1;
        const FileOutcome outcome = ImportMacroFile(store, Write("bad.xml", bad.bytes), id);
        EXPECT_EQ(outcome.status, bad.status) << outcome.where << ": " << outcome.why;
        EXPECT_FALSE(outcome.why.empty());
        EXPECT_EQ(id, 0);
        // After each bad file, the whole database must still equal the single dump taken before
        // the loop.
        EXPECT_EQ(DumpNow(), before);
    }
    int id = 0;
    // A folder and a missing path are both Unreadable.
    EXPECT_EQ(ImportMacroFile(store, files.path(), id).status, FileStatus::Unreadable);
    EXPECT_EQ(ImportMacroFile(store, files / "missing.xml", id).status, FileStatus::Unreadable);
    EXPECT_EQ(DumpNow(), before);
}

struct NameCase {
    const char* what;
    std::string name;
    std::string file;
};

TEST_F(MacroFileTest, TheNameGoesIntoTheFileNameOnlyAsAPlainName)
{
    // Path separators, characters Windows refuses, control characters and the zero byte each
    // become _. Leading dots and blanks each become _: ".." gives "__", and "../../etc" gives
    // "___.._etc", where the later dots stay. An empty name falls back to "macro", letters of any
    // script stay, and broken UTF-8 becomes U+FFFD.
    const NameCase kCases[] = {
        {"a plain name", "Macro 1", "Macro 1.xml"},
        {"path separators", "a/b\\c", "a_b_c.xml"},
        {"a climb out of the folder", "../../etc/passwd", "___.._etc_passwd.xml"},
        {"only dots", "..", "__.xml"},
        {"a hidden file's dot", ".profile", "_profile.xml"},
        {"leading blanks", "  x", "__x.xml"},
        {"characters Windows refuses", "a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h.xml"},
        {"control characters and a zero byte", std::string("a\tb\0c\n", 6), "a_b_c_.xml"},
        {"an empty name", "", "macro.xml"},
        {"letters of any script", "Fußball ⚽ 日本", "Fußball ⚽ 日本.xml"},
        {"a broken UTF-8 sequence", "a\xFF" "b", "a\xEF\xBF\xBD" "b.xml"},
    };
    for (const NameCase& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExchangeFileName(c.name, "macro"), c.file);
        // A fresh folder for each case, so Files() lists only this case's export.
        TempFolder folder;
        const int id = AddMacro(store, c.name);
        const fs::path path = folder.path() / ExchangeFileName(c.name, "macro");
        ASSERT_TRUE(ExportMacroFile(store, id, path).Ok());
        EXPECT_EQ(folder.Files(), std::vector<std::string>{c.file});
        // The name inside the file stays as it is.
        MacroFile read;
        ASSERT_TRUE(ReadMacroFile(path, read).Ok());
        // Only the names without a zero byte and without \xFF are compared. The zero byte cannot
        // be held in an XML attribute, and \xFF is read back as U+FFFD.
        if (c.name.find('\0') == std::string::npos && c.name.find('\xFF') == std::string::npos) {
            EXPECT_EQ(read.header.name, c.name);
        }
    }
}

TEST_F(MacroFileTest, ALongNameIsCutToAFileNameAtACharacter)
{
    // 200 copies of é make 400 bytes, more than the 255 the file name may take, so the name must
    // be cut. Each é is two bytes, and a cut between them would leave invalid UTF-8.
    std::string name;
    for (int i = 0; i < 200; ++i)
        name += "é";
    const std::string file = ExchangeFileName(name, "macro");
    EXPECT_LE(file.size(), 255u);
    EXPECT_TRUE(IsValidUtf8(file));
    EXPECT_TRUE(file.ends_with(".xml"));
    // rfind(prefix, 0) == 0 checks that the name begins with the file name minus ".xml", so the
    // cut keeps the start of the name.
    EXPECT_EQ(name.rfind(file.substr(0, file.size() - 4), 0), 0u);
    const int id = AddMacro(store, name);
    ASSERT_TRUE(ExportMacroFile(store, id, files / file).Ok());
    EXPECT_EQ(files.Files(), std::vector<std::string>{file});
}

TEST_F(MacroFileTest, AnExportThatCannotBeWrittenFailsAndLeavesNoFile)
{
    const int id = AddMacro(store, "m");
    // Three paths that cannot be written: a folder already named m.xml, a parent folder that does
    // not exist, and a /proc folder that takes no new files.
    fs::create_directory(files / "m.xml");
    EXPECT_EQ(ExportMacroFile(store, id, files / "m.xml").status, FileStatus::WriteFailed);
    EXPECT_EQ(ExportMacroFile(store, id, files / "gone" / "m.xml").status, FileStatus::WriteFailed);
    EXPECT_EQ(ExportMacroFile(store, id, fs::path("/proc/self") / ExchangeFileName("m", "macro")).status,
              FileStatus::WriteFailed);
    // Only the folder made above remains.
    EXPECT_EQ(files.Files(), std::vector<std::string>{"m.xml"});
    // An id beyond the one just stored, and id 0, both give NoSuchMacro, and no file x.xml is
    // made.
    EXPECT_EQ(ExportMacroFile(store, id + 1, files / "x.xml").status, FileStatus::NoSuchMacro);
    EXPECT_EQ(ExportMacroFile(store, 0, files / "x.xml").status, FileStatus::NoSuchMacro);
    EXPECT_FALSE(fs::exists(files / "x.xml"));
}

}  // namespace

namespace {

// Found by the fuzz target: an event's text with a control character read
// well, but its export dropped the character, so the file did not come back
// the same. The reader drops it as it does from the name.
TEST(MacroFileText, ControlCharactersInAnEventsTextAreDroppedAsInTheName)
{
    // The name holds \x01, and the description holds \x15 between S and "croll". The literal is
    // split after \x15 because c is a hex digit and would otherwise become part of the escape. The
    // document has no declaration and no line ends.
    const std::string bytes =
        "<macro><macroinfo macro_name=\"m\x01\" macro_type=\"1\" play_times=\"1\" delay_type=\"0\" "
        "delay_time=\"0\"/><macroitems><item desc=\"S\x15" "croll\" index=\"0\" type=\"1\" value=\"10\" "
        "timestamp=\"0\"/></macroitems></macro>";
    MacroFile file;
    ASSERT_TRUE(ParseMacroFile(bytes, file).Ok());
    ASSERT_EQ(file.steps.size(), 1u);
    EXPECT_EQ(file.header.name, "m");
    EXPECT_EQ(file.steps[0].desc, "Scroll");
    XmlDocument doc;
    // A document built from the parsed file and parsed again must give the same description.
    // Dropping the character on read is what makes the round trip stable.
    BuildMacroDocument(file, doc);
    MacroFile again;
    ASSERT_TRUE(ParseMacroFile(doc.GetDocument(), again).Ok());
    ASSERT_EQ(again.steps.size(), 1u);
    EXPECT_EQ(again.steps[0].desc, "Scroll");
}

}  // namespace
