// The profile file through the store: the layout of an export, round trips,
// files edited by hand, files that must change nothing, and an import into
// another profile.
#include "files/file_exchange.h"

#include "file_test_support.h"

#include "buttons/button_function.h"
#include "store/settings_store.h"
#include "support/store_probe.h"
#include "text/lan_text.h"
#include "xmlfiles/xml_document.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace qxtest;
namespace fs = std::filesystem;

namespace {

// Imports go into profile 3, and exports are mostly made from profile 1, so the source and the
// target of a round trip are different profiles.
constexpr int kTarget = 3;

// A file as a person may have edited it: every setting away from its default.
const std::string kEdited = Lines({
    kXmlDeclaration,
    "<profile>",
    "<profileinfo name=\"B\xC3\xBCro &amp; games\">",
    "<keyitems>",
    "<item key_code=\"3\" macro_type=\"22\" macro_value=\"4\" macro_value2=\"3\" macro_value3=\"0\" "
    "macro_desc=\"Ctrl+Shift+A &amp; \xC3\xA9\"/>",
    "<item key_code=\"6\" macro_type=\"16\" macro_value=\"1\" macro_value2=\"0\" macro_value3=\"0\" "
    "macro_desc=\"151\"/>",
    "</keyitems>",
    "<Lightitems light_mode=\"0\"/>",
    "<Mouse_DPI dpi_flag=\"6\" dpi_index=\"3\" dpi_count=\"6\">",
    "<DPI1 value=\"400\" color=\"1\"/>",
    "<DPI2 value=\"800\" color=\"2\"/>",
    "<DPI3 value=\"3000\" color=\"3\"/>",
    "<DPI4 value=\"5000\" color=\"4\"/>",
    "<DPI5 value=\"9000\" color=\"5\"/>",
    "<DPI6 value=\"12000\" color=\"6\"/>",
    "</Mouse_DPI>",
    "<Mouse>",
    "<button_respondtime value=\"12\"/>",
    "<report_rate value=\"4\"/>",
    "<sensor_flag value=\"61\"/>",
    "<liftoff_height value=\"2\"/>",
    "<scroll_flag value=\"1\"/>",
    "<e-sports_flag value=\"2\"/>",
    "<leftbtn_lock value=\"0\"/>",
    "</Mouse>",
    "</profileinfo>",
    "</profile>",
});

ConfigValues EditedConfig()
{
    // Starts from Defaults() and sets every field that kEdited gives. dpi and rgb hold the value
    // and color attributes of DPI1 to DPI6 in order.
    ConfigValues values = ConfigValues::Defaults();
    values.version = "1.0.1";
    values.dpi_flag = 6;
    values.dpi_index = 3;
    values.dpi_count = 6;
    values.dpi = {400, 800, 3000, 5000, 9000, 12000};
    values.rgb = {1, 2, 3, 4, 5, 6};
    values.button_respondtime = 12;
    values.report_rate = 4;
    values.sensor_flag = 61;
    values.liftoff_height = 2;
    values.scroll_flag = 1;
    // esports_flag is read from the element named e-sports_flag.
    values.esports_flag = 2;
    values.leftbtn_lock = 0;
    return values;
}

// key_code, macro_type, values and description of a profile's assignments.
std::vector<std::string> Assignments(SettingsStore& store, int profile)
{
    // The rows are compared as an ordered list, in the order ListKeyAssignments returns them.
    std::vector<KeyMacroData> rows;
    store.ListKeyAssignments(profile, rows);
    std::vector<std::string> out;
    for (const KeyMacroData& row : rows) {
        out.push_back(std::to_string(row.key_code) + " " + std::to_string(row.macro_type) + " "
                      + std::to_string(row.macro_value) + " " + std::to_string(row.macro_value2) + " "
                      + std::to_string(row.macro_value3) + " " + row.macro_desc);
    }
    return out;
}

// The file's macro_desc "Ctrl+Shift+A &amp; é" is stored with &amp; unescaped to &.
const std::vector<std::string> kEditedAssignments = {"3 22 4 3 0 Ctrl+Shift+A & \xC3\xA9", "6 16 1 0 0 151"};

// Profile 3 before an import: one assignment and one setting of its own.
void GiveTargetItsOwn(SettingsStore& store)
{
    // Gives the target an assignment on key 2, which kEdited does not have, and sets stage 1 to
    // 6400 instead of the file's 400, so a full import can be seen replacing both. An ASSERT that
    // fails here returns only from this helper, and the test goes on.
    KeyMacroData key;
    key.profile = kTarget;
    key.key_code = 2;
    key.macro_type = static_cast<int>(ButtonFunction::DpiUp);
    key.macro_value = 1;
    key.macro_desc = "150";
    ASSERT_GT(store.SaveKeyAssignment(key), 0);
    ASSERT_TRUE(store.UpdateConfig(kTarget, [](ConfigValues& v) { v.dpi[0] = 6400; }));
}

// Every row of the database but those of `profile`.
std::string DumpBeside(const fs::path& file, int profile)
{
    // The tables holding per-profile rows are dumped without the rows of `profile`. The profile
    // list and the macro tables are dumped whole, so an import that renamed a profile or touched a
    // macro would show up. ORDER BY 1 keeps the order of rows stable.
    const std::string others = " WHERE profile <> " + std::to_string(profile) + " ORDER BY 1";
    std::string dump;
    for (const char* table : {"t_configdata", "t_key_macro_data", "t_light_data"}) {
        for (const auto& row : Query(file, std::string("SELECT * FROM ") + table + others)) {
            for (const std::string& value : row)
                dump += value + "|";
            dump += "\n";
        }
    }
    for (const char* table : {"t_profile_data", "t_macro_data", "t_macrorecord"}) {
        for (const auto& row : Query(file, std::string("SELECT * FROM ") + table + " ORDER BY 1")) {
            for (const std::string& value : row)
                dump += value + "|";
            dump += "\n";
        }
    }
    return dump;
}

using ProfileFileTest = ExchangeTest;

TEST_F(ProfileFileTest, ExportOfAFreshProfileIsTheTwentyFourLinesOfTheFormat)
{
    // LanText(800) is the name profile 1 exports with. If it is empty, the expected lines below
    // cannot match.
    ASSERT_FALSE(LanText(800).empty()) << "the language files are beside the test";
    const fs::path file = files / "profile.xml";
    ASSERT_TRUE(ExportProfileFile(store, 1, file).Ok());
    // A fresh profile has no assignments, so keyitems is an empty element, and Lightitems carries
    // only light_mode 0.
    const std::string expected = Lines({
        kXmlDeclaration,
        "<profile>",
        "<profileinfo name=\"" + LanText(800) + "\">",
        "<keyitems/>",
        "<Lightitems light_mode=\"0\"/>",
        "<Mouse_DPI dpi_flag=\"5\" dpi_index=\"2\" dpi_count=\"5\">",
        "<DPI1 value=\"1200\" color=\"255\"/>",
        "<DPI2 value=\"1600\" color=\"65280\"/>",
        "<DPI3 value=\"2400\" color=\"16711680\"/>",
        "<DPI4 value=\"3600\" color=\"65535\"/>",
        "<DPI5 value=\"7200\" color=\"8388736\"/>",
        "<DPI6 value=\"14400\" color=\"16776960\"/>",
        "</Mouse_DPI>",
        "<Mouse>",
        "<button_respondtime value=\"8\"/>",
        "<report_rate value=\"2\"/>",
        "<sensor_flag value=\"53\"/>",
        "<liftoff_height value=\"1\"/>",
        "<scroll_flag value=\"0\"/>",
        "<e-sports_flag value=\"1\"/>",
        "<leftbtn_lock value=\"1\"/>",
        "</Mouse>",
        "</profileinfo>",
        "</profile>",
    });
    EXPECT_EQ(ReadBytes(file), expected);
    EXPECT_EQ(files.Files(), std::vector<std::string>{"profile.xml"}) << "no temporary file is left";
}

TEST_F(ProfileFileTest, ExportedFileImportsIntoAnotherProfileAndExportsTheSameAgain)
{
    // kEdited goes through profile 1 first, so "first" is an export of what the program stored
    // rather than of hand-written text.
    const fs::path edited = Write("edited.xml", kEdited);
    ASSERT_TRUE(ImportProfileFile(store, 1, edited).Ok());
    const fs::path first = files / "first.xml";
    ASSERT_TRUE(ExportProfileFile(store, 1, first).Ok());

    // The target gets its own data before the import, so the checks below show that the import
    // replaced it.
    GiveTargetItsOwn(store);
    ASSERT_TRUE(ImportProfileFile(store, kTarget, first).Ok());
    const fs::path again = files / "again.xml";
    ASSERT_TRUE(ExportProfileFile(store, kTarget, again).Ok());
    // Only the name of the profile differs.
    EXPECT_EQ(ReadBytes(again), ReplaceAll(ReadBytes(first), "\"" + LanText(800) + "\"", "\"" + LanText(811) + "\""));
    // Both the settings and the assignments of the target now equal the edited ones, not the 6400
    // stage or the key 2 assignment given to it before.
    EXPECT_EQ(StoredConfig(store, kTarget), EditedConfig());
    EXPECT_EQ(Assignments(store, kTarget), kEditedAssignments);
}

TEST_F(ProfileFileTest, ImportIntoProfileTwoChangesProfileTwoOnly)
{
    ASSERT_TRUE(ImportProfileFile(store, 1, Write("edited.xml", kEdited)).Ok());
    const fs::path file = files / "one.xml";
    ASSERT_TRUE(ExportProfileFile(store, 1, file).Ok());
    // A stored macro, so the dump also shows that a profile import leaves the macro tables alone.
    ASSERT_GT(store.AddMacro("kept"), 0);
    const std::string others = DumpBeside(data.File(), 2);

    // Everything outside profile 2, including the profile list and the macros, must equal the dump
    // taken before.
    ASSERT_TRUE(ImportProfileFile(store, 2, file).Ok());
    EXPECT_EQ(DumpBeside(data.File(), 2), others);
    EXPECT_EQ(StoredConfig(store, 2), EditedConfig());
    EXPECT_EQ(Assignments(store, 2), kEditedAssignments);
    std::vector<ProfileData> profiles;
    store.ListProfiles(profiles);
    // There are still five profiles, and profile 2, the second in the list, keeps its stored name
    // "801"; the file's name is not taken.
    ASSERT_EQ(profiles.size(), 5u);
    EXPECT_EQ(profiles[1].name, "801") << "the profile keeps its name";
}

TEST_F(ProfileFileTest, ADatabaseThatFailsHalfWayKeepsTheProfileAsItWas)
{
    GiveTargetItsOwn(store);
    const fs::path file = Write("edited.xml", kEdited);
    // The assignments are replaced first; the settings after them fail.
    Exec(data.File(), "CREATE TRIGGER refuse BEFORE UPDATE ON t_configdata BEGIN SELECT RAISE(ABORT, 'no'); END;");
    const std::string before = DumpNow();
    EXPECT_EQ(ImportProfileFile(store, kTarget, file).status, FileStatus::StoreFailed);
    EXPECT_EQ(DumpNow(), before);
    // Once the trigger is dropped, the same file imports, so the failure came only from the
    // trigger.
    Exec(data.File(), "DROP TRIGGER refuse;");
    EXPECT_TRUE(ImportProfileFile(store, kTarget, file).Ok());
}

TEST_F(ProfileFileTest, FilesEditedByHandImportAlike)
{
    std::vector<Variant> variants = EditorVariants();
    // Removes the profileinfo start and end lines, leaving keyitems, Lightitems, Mouse_DPI and
    // Mouse directly inside profile.
    variants.push_back({"no profileinfo: the elements directly in profile", [](const std::string& t) {
                            return ReplaceAll(ReplaceAll(t, "<profileinfo name=\"B\xC3\xBCro &amp; games\">\r\n", ""),
                                              "</profileinfo>\r\n", "");
                        }});
    // Moves the whole Mouse block before keyitems (10 is the length of "</Mouse>\r\n") and moves
    // the DPI3 line before DPI1. The number in the element name, not its place in the file,
    // decides the stage.
    variants.push_back({"sections and stages in another order", [](const std::string& t) {
                            std::string text = t;
                            const size_t mouse = text.find("<Mouse>");
                            const size_t after = text.find("</Mouse>\r\n") + 10;
                            const std::string block = text.substr(mouse, after - mouse);
                            text.erase(mouse, after - mouse);
                            text.insert(text.find("<keyitems>"), block);
                            const std::string dpi3 = "<DPI3 value=\"3000\" color=\"3\"/>\r\n";
                            text = ReplaceAll(text, dpi3, "");
                            return ReplaceAll(text, "<DPI1 ", dpi3 + "<DPI1 ");
                        }});
    // "0400" must be read as 400, and " 12000 " as 12000.
    variants.push_back({"numbers with blanks and leading zeros", [](const std::string& t) {
                            return ReplaceAll(ReplaceAll(t, "\"400\"", "\"0400\""), "\"12000\"", "\" 12000 \"");
                        }});
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        // Each variant starts from a reset target that is given its own data again, so each import
        // has to replace it. EXPECT rather than ASSERT on the outcome lets the other variants
        // still run.
        ASSERT_TRUE(store.ResetProfile(kTarget, LinkState::Receiver));
        GiveTargetItsOwn(store);
        const FileOutcome outcome = ImportProfileFile(store, kTarget, Write("variant.xml", variant.make(kEdited)));
        EXPECT_TRUE(outcome.Ok()) << outcome.where << ": " << outcome.why;
        EXPECT_EQ(StoredConfig(store, kTarget), EditedConfig());
        EXPECT_EQ(Assignments(store, kTarget), kEditedAssignments);
    }
}

TEST_F(ProfileFileTest, AFileOfSomeSectionsChangesOnlyWhatItGives)
{
    GiveTargetItsOwn(store);
    // Only the three Mouse_DPI attributes and stage 2 are given. dpi_flag 5 is already the stored
    // value, so `expected` leaves it.
    const std::string only_stages = Lines({
        kXmlDeclaration, "<profile>", "<profileinfo name=\"x\">",
        "<Mouse_DPI dpi_flag=\"5\" dpi_index=\"0\" dpi_count=\"4\">", "<DPI2 value=\"2500\" color=\"7\"/>",
        "</Mouse_DPI>", "</profileinfo>", "</profile>"});
    // `expected` is read before the import and changed by hand after it. Every field the file does
    // not give, such as the 6400 stage, must stay.
    ConfigValues expected = StoredConfig(store, kTarget);
    ASSERT_TRUE(ImportProfileFile(store, kTarget, Write("stages.xml", only_stages)).Ok());
    expected.dpi_index = 0;
    expected.dpi_count = 4;
    expected.dpi[1] = 2500;
    expected.rgb[1] = 7;
    EXPECT_EQ(StoredConfig(store, kTarget), expected);
    EXPECT_EQ(Assignments(store, kTarget).size(), 1u) << "no keyitems: the assignments stay";

    // keyitems is present but holds nothing: it clears the assignments and leaves the settings as
    // they were.
    const std::string no_keys = Lines({kXmlDeclaration, "<profile>", "<profileinfo name=\"x\">", "<keyitems>",
                                       "</keyitems>", "</profileinfo>", "</profile>"});
    ASSERT_TRUE(ImportProfileFile(store, kTarget, Write("keys.xml", no_keys)).Ok());
    EXPECT_TRUE(Assignments(store, kTarget).empty()) << "an empty keyitems removes them";
    EXPECT_EQ(StoredConfig(store, kTarget), expected);
}

TEST_F(ProfileFileTest, ValuesTheMouseReportsImportBesideThoseAUserSets)
{
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        ConfigKey key;
        int value;
    };
    // These values lie outside what a user can set, yet they are accepted: stages of 50 and 26000,
    // e-sports 0 and sensor flag 33.
    const Case kCases[] = {
        {"a stage the mouse reported below the pages' 200", "\"400\"", "\"50\"", DpiValueKey(0), 50},
        {"a stage the mouse reported above the pages' 14400", "\"12000\"", "\"26000\"", DpiValueKey(5), 26000},
        {"e-sports as the mouse reports it off", "<e-sports_flag value=\"2\"/>", "<e-sports_flag value=\"0\"/>",
         ConfigKey::EsportsFlag, 0},
        {"sensor bits of the default beside the user's", "\"61\"", "\"33\"", ConfigKey::SensorFlag, 33},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case edits kEdited and imports it over the previous case. Only the one key is
        // checked.
        const FileOutcome outcome = ImportProfileFile(store, kTarget, Write("v.xml", ReplaceAll(kEdited, c.from, c.to)));
        ASSERT_TRUE(outcome.Ok()) << outcome.where << ": " << outcome.why;
        EXPECT_EQ(StoredValue(store, kTarget, c.key), c.value);
    }
}

// Files that must change nothing at all.
struct BadFile {
    const char* name;
    std::string bytes;
    FileStatus status;
};

// Puts depth nested <a> elements inside profileinfo. Closed, they make a well-formed file of
// unknown elements, which is expected as BadContent. Left open, they make a file that is not
// well-formed, expected as NotValid.
std::string Nested(int depth, bool closed)
{
    std::string text = kXmlDeclaration + "<profile><profileinfo name=\"x\">";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; closed && i < depth; ++i)
        text += "</a>";
    return text + "</profileinfo></profile>";
}

// Items for the buttons 1..9 in turn, so that the count is what is wrong.
std::string ManyItems(int count)
{
    // key_code runs from 1 to 9 and then starts again, so ten items hold key 1 twice. The refusal
    // is still expected at "keyitems", so the count is what gets reported.
    std::string items;
    for (int i = 0; i < count; ++i)
        items += "<item key_code=\"" + std::to_string(i % 9 + 1)
            + "\" macro_type=\"3\" macro_value=\"1\" macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"122\"/>\r\n";
    const size_t begin = kEdited.find("<keyitems>");
    const size_t end = kEdited.find("</keyitems>");
    return kEdited.substr(0, begin) + "<keyitems>\r\n" + items + kEdited.substr(end);
}

std::vector<BadFile> BadProfileFiles()
{
    using S = FileStatus;
    // The text up to "<DPI4 val", which ends inside a start tag.
    const std::string cut = kEdited.substr(0, kEdited.find("<DPI4") + 9);
    // NotValid covers anything that is not a single well-formed profile document: a NUL byte,
    // text, markup or an open comment after the root, or a root other than profile. BadContent
    // covers a well-formed profile whose values, counts, lengths or references cannot be taken. A
    // string holding "\0" is built with an explicit length so that the zero byte is kept.
    return {
        {"0 bytes", "", S::NotValid},
        {"random bytes", RandomBytes(4096, 7), S::NotValid},
        {"cut in the middle of a tag", cut, S::NotValid},
        {"cut before its last end tag", kEdited.substr(0, kEdited.rfind("</profile>")), S::NotValid},
        {"plain text", "report_rate = 4\r\n", S::NotValid},
        {"a macro file", Lines({kXmlDeclaration, "<macro>", "<macroinfo macro_name=\"m\"/>", "</macro>"}),
         S::NotValid},
        {"two roots", kEdited + "<profile/>", S::NotValid},
        {"an HTML page", "<html><head><meta charset=\"utf-8\"></head><body>x</body></html>", S::NotValid},
        {"a profile with nothing of a profile", Lines({kXmlDeclaration, "<profile>", "<x/>", "</profile>"}),
         S::BadContent},
        {"deep nesting", Nested(100000, true), S::BadContent},
        {"deep nesting never closed", Nested(100000, false), S::NotValid},
        {"a huge number", ReplaceAll(kEdited, "\"12000\"", "\"99999999999999999999\""), S::BadContent},
        {"just past the int range", ReplaceAll(kEdited, "\"12000\"", "\"2147483648\""), S::BadContent},
        {"a negative stage", ReplaceAll(kEdited, "\"400\"", "\"-400\""), S::BadContent},
        {"a stage beyond the mouse", ReplaceAll(kEdited, "\"12000\"", "\"26100\""), S::BadContent},
        {"a report rate past its byte",
         ReplaceAll(kEdited, "<report_rate value=\"4\"/>", "<report_rate value=\"256\"/>"), S::BadContent},
        {"a response time past the wire's 20",
         ReplaceAll(kEdited, "<button_respondtime value=\"12\"/>", "<button_respondtime value=\"21\"/>"),
         S::BadContent},
        {"an unknown sensor bit", ReplaceAll(kEdited, "\"61\"", "\"64\""), S::BadContent},
        {"a colour beyond 24 bits", ReplaceAll(kEdited, "color=\"6\"", "color=\"16777216\""), S::BadContent},
        {"a stage byte past 255", ReplaceAll(kEdited, "dpi_index=\"3\"", "dpi_index=\"255\""), S::BadContent},
        {"a stage byte below 0", ReplaceAll(kEdited, "dpi_index=\"3\"", "dpi_index=\"-2\""), S::BadContent},
        {"a NUL byte", ReplaceAll(kEdited, "<Mouse>", std::string("<Mouse>\0", 8)), S::NotValid},
        {"a NUL byte in UTF-16", Utf16File(ReplaceAll(kEdited, "<Mouse>", std::string("<Mouse>\0", 8)), false),
         S::NotValid},
        {"text after the root element", kEdited + "garbage", S::NotValid},
        {"markup after the root element", kEdited + "<!DOCTYPE x>", S::NotValid},
        {"an unended comment after the root element", kEdited + "<!-- x", S::NotValid},
        {"a button playing a macro the database lacks",
         ReplaceAll(kEdited, "macro_type=\"16\" macro_value=\"1\"", "macro_type=\"23\" macro_value=\"77\""),
         S::BadContent},
        {"a value that is not a number", ReplaceAll(kEdited, "\"800\"", "\"8OO\""), S::BadContent},
        {"a fraction", ReplaceAll(kEdited, "\"800\"", "\"800.5\""), S::BadContent},
        {"an empty value", ReplaceAll(kEdited, "<scroll_flag value=\"1\"/>", "<scroll_flag value=\"\"/>"),
         S::BadContent},
        {"a stage without its colour", ReplaceAll(kEdited, " color=\"3\"", ""), S::BadContent},
        {"Mouse_DPI without its count", ReplaceAll(kEdited, " dpi_count=\"6\"", ""), S::BadContent},
        {"a button that is not there", ReplaceAll(kEdited, "key_code=\"6\"", "key_code=\"12\""), S::BadContent},
        {"an unknown button function", ReplaceAll(kEdited, "macro_type=\"16\"", "macro_type=\"13\""),
         S::BadContent},
        {"a negative button value", ReplaceAll(kEdited, "macro_value=\"4\"", "macro_value=\"-4\""),
         S::BadContent},
        {"modifier bits past a byte", ReplaceAll(kEdited, "macro_value2=\"3\"", "macro_value2=\"256\""),
         S::BadContent},
        {"one button twice", ReplaceAll(kEdited, "key_code=\"6\"", "key_code=\"3\""), S::BadContent},
        {"10 000 assignments", ManyItems(10000), S::BadContent},
        {"a description of 2000 bytes", ReplaceAll(kEdited, "\"151\"", "\"" + std::string(2000, 'x') + "\""),
         S::BadContent},
        {"a lighting mode past the seventh",
         ReplaceAll(kEdited, "<Lightitems light_mode=\"0\"/>", "<Lightitems light_mode=\"7\"/>"), S::BadContent},
    };
}

// Codes only the mouse brings (what reading it and its notifications store)
// go out in an export and come back in by its import.
TEST_F(ProfileFileTest, EveryCodeTheMouseMayHoldComesBackFromItsExport)
{
    struct Case {
        ConfigKey key;
        int value;
    };
    // Edge values of each code, such as -1 and 254 for the stage index and 0 and 0xFFFFFF for a
    // colour. Each must come through an export and an import unchanged.
    const Case kCases[] = {
        {ConfigKey::ReportRate, 0},       {ConfigKey::ReportRate, 5},      {ConfigKey::ReportRate, 7},
        {ConfigKey::ReportRate, 255},     {ConfigKey::LiftoffHeight, 0},   {ConfigKey::LiftoffHeight, 3},
        {ConfigKey::LiftoffHeight, 255},  {ConfigKey::ButtonRespondTime, 0}, {ConfigKey::ButtonRespondTime, 20},
        {ConfigKey::DpiCount, 0},         {ConfigKey::DpiCount, 7},        {ConfigKey::DpiCount, 255},
        {ConfigKey::DpiFlag, 0},          {ConfigKey::DpiFlag, 9},         {ConfigKey::DpiIndex, -1},
        {ConfigKey::DpiIndex, 6},         {ConfigKey::DpiIndex, 254},      {ConfigKey::ScrollFlag, 255},
        {ConfigKey::EsportsFlag, 0},      {ConfigKey::EsportsFlag, 255},   {ConfigKey::SensorFlag, 33},
        {ConfigKey::SensorFlag, 0},       {DpiValueKey(0), 50},            {DpiValueKey(5), 26000},
        {DpiRgbKey(3), 0},                {DpiRgbKey(3), 0xFFFFFF},
    };
    const fs::path file = files / "odd.xml";
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(KeyInfo(c.key).name) + " " + std::to_string(c.value));
        // The target and profile 1 are reset in every case, so the two profiles differ from the
        // defaults only in the one key.
        ASSERT_TRUE(store.ResetProfile(kTarget, LinkState::Receiver));
        ASSERT_TRUE(store.UpdateConfig(1, [&c](ConfigValues& v) { v.Set(c.key, c.value); }));
        ASSERT_TRUE(ExportProfileFile(store, 1, file).Ok());
        const FileOutcome outcome = ImportProfileFile(store, kTarget, file);
        ASSERT_TRUE(outcome.Ok()) << outcome.where << ": " << outcome.why;
        // The whole stored configuration of the target must equal that of profile 1, not just the
        // key that was set.
        EXPECT_EQ(StoredConfig(store, kTarget), StoredConfig(store, 1));
        ASSERT_TRUE(store.ResetProfile(1, LinkState::Receiver));
    }
}

// One item for each of the seven lighting modes is the most a file holds.
TEST_F(ProfileFileTest, SevenLightingItemsImportAndAnEighthIsRefused)
{
    // Makes n items, each with light_mode n % 7 and brightness n + 1, so eight items repeat mode
    // 0. The empty Lightitems of kEdited is replaced by one with light_mode 4 that holds the
    // items.
    auto with_items = [](int count) {
        std::string items;
        for (int n = 0; n < count; ++n)
            items += "<item light_mode=\"" + std::to_string(n % 7) + "\" brightness=\"" + std::to_string(n + 1)
                + "\" speed=\"2\" direction=\"0\" colorful=\"1\" colorindex=\"0\" color_value=\"255\"/>\r\n";
        return ReplaceAll(kEdited, "<Lightitems light_mode=\"0\"/>",
                          "<Lightitems light_mode=\"4\">\r\n" + items + "</Lightitems>");
    };
    // A database another installation made, with a row for every mode.
    for (int mode = 0; mode < 7; ++mode)
        Exec(data.File(), "INSERT INTO t_light_data(profile, mode) VALUES (" + std::to_string(kTarget) + ", "
                              + std::to_string(mode) + ");");
    // The rows for all seven modes exist before the import. ListLights returning 7 shows that the
    // import updated them and added none.
    const FileOutcome seven = ImportProfileFile(store, kTarget, Write("seven.xml", with_items(7)));
    ASSERT_TRUE(seven.Ok()) << seven.where << ": " << seven.why;
    EXPECT_EQ(store.GetActiveLightMode(kTarget), 4);
    std::vector<LightData> lights;
    ASSERT_EQ(store.ListLights(kTarget, lights), 7);
    // A brightness of mode + 1 shows that each item reached the row of its own mode.
    for (const LightData& light : lights)
        EXPECT_EQ(light.brightness, light.mode + 1) << "mode " << light.mode;

    const std::string before = DumpNow();
    // An eighth item is refused at "Lightitems", and the database stays as dumped.
    const FileOutcome eight = ImportProfileFile(store, kTarget, Write("eight.xml", with_items(8)));
    EXPECT_EQ(eight.status, FileStatus::BadContent);
    EXPECT_EQ(eight.where, "Lightitems");
    EXPECT_EQ(DumpNow(), before);
}

TEST_F(ProfileFileTest, AButtonPlayingAStoredMacroImportsAndOneThatIsNotIsNamed)
{
    const int macro = store.AddMacro("kept");
    ASSERT_GT(macro, 0);
    // Turns key 6 into macro_type 23 with macro_value set to the given id.
    const auto playing = [](int id) {
        return ReplaceAll(kEdited, "macro_type=\"16\" macro_value=\"1\"",
                          "macro_type=\"23\" macro_value=\"" + std::to_string(id) + "\"");
    };
    ASSERT_TRUE(ImportProfileFile(store, kTarget, Write("stored.xml", playing(macro))).Ok());
    KeyMacroData row;
    // The import keeps the id of the stored macro on key 6.
    ASSERT_TRUE(store.GetKeyAssignment(kTarget, 6, row));
    EXPECT_EQ(row.macro_value, macro);

    const std::string before = DumpNow();
    const FileOutcome gone = ImportProfileFile(store, kTarget, Write("gone.xml", playing(macro + 5)));
    EXPECT_EQ(gone.status, FileStatus::BadContent);
    // `where` names the item's place, counting from 1 (item 2 is key 6), and the attribute as it
    // is written in the file.
    EXPECT_EQ(gone.where, "keyitems/item 2 macro_value=\"" + std::to_string(macro + 5) + "\"");
    EXPECT_EQ(gone.why, "the database holds no macro " + std::to_string(macro + 5));
    EXPECT_EQ(DumpNow(), before);
}

TEST_F(ProfileFileTest, EveryButtonOnceIsTheMostAFileHolds)
{
    // kButtonPositions items, one for each button, are all accepted. One more is refused at
    // "keyitems".
    ASSERT_TRUE(ImportProfileFile(store, kTarget, Write("nine.xml", ManyItems(kButtonPositions))).Ok());
    EXPECT_EQ(Assignments(store, kTarget).size(), size_t{kButtonPositions});
    const FileOutcome ten = ImportProfileFile(store, kTarget, Write("ten.xml", ManyItems(kButtonPositions + 1)));
    EXPECT_EQ(ten.status, FileStatus::BadContent);
    EXPECT_EQ(ten.where, "keyitems");
}

TEST_F(ProfileFileTest, AFileThatCannotBeTakenChangesNothingAndSaysWhy)
{
    GiveTargetItsOwn(store);
    const std::string before = DumpNow();
    // Every bad file is imported into the target holding its own data, and each result is compared
    // with the one dump taken before the loop.
    for (const BadFile& bad : BadProfileFiles()) {
        SCOPED_TRACE(bad.name);
        const FileOutcome outcome = ImportProfileFile(store, kTarget, Write("bad.xml", bad.bytes));
        EXPECT_EQ(outcome.status, bad.status) << outcome.where << ": " << outcome.why;
        EXPECT_FALSE(outcome.why.empty());
        EXPECT_EQ(DumpNow(), before);
    }
}

TEST_F(ProfileFileTest, WhatIsNotAReadableFileChangesNothing)
{
    GiveTargetItsOwn(store);
    const std::string before = DumpNow();
    const fs::path fifo = files / "fifo.xml";
    // Opening a FIFO for reading blocks until a writer opens it, and this one never gets a writer.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path large = files / "large.xml";
    WriteBytes(large, kEdited);
    // resize_file pads kEdited with zero bytes up to 100 MB.
    fs::resize_file(large, uintmax_t{100} << 20);
    struct Case {
        const char* name;
        fs::path path;
        FileStatus status;
    };
    const Case kCases[] = {
        {"a missing file", files / "missing.xml", FileStatus::Unreadable},
        {"a folder", files.path(), FileStatus::Unreadable},
        {"a FIFO without a writer", fifo, FileStatus::Unreadable},
        {"a 100 MB file", large, FileStatus::NotValid},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const FileOutcome outcome = ImportProfileFile(store, kTarget, c.path);
        // Each import must end within a second, so neither the FIFO nor the large file may hold it
        // up.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(outcome.status, c.status) << outcome.why;
        // For each of these cases, `where` names the path itself.
        EXPECT_EQ(outcome.where, c.path.string());
        EXPECT_EQ(DumpNow(), before);
    }
}

// A file or a link to one is written (through the link); anything else that
// stands there is named and left as it was.
TEST_F(ProfileFileTest, AnExportReplacesOnlyAFile)
{
    const fs::path target = files / "target.xml";
    struct Case {
        const char* name;
        std::function<fs::path()> make;
        const char* refusal;  // null: written
    };
    const Case kCases[] = {
        {"a file", [&] { WriteBytes(files / "file.xml", "old"); return files / "file.xml"; }, nullptr},
        {"a link to a file",
         [&] {
             // target.xml is given "old", and link.xml points to it. The export must replace
             // target.xml's content and keep link.xml a link.
             WriteBytes(target, "old");
             fs::create_symlink(target, files / "link.xml");
             return files / "link.xml";
         },
         nullptr},
        {"a FIFO",
         [&] {
             EXPECT_EQ(::mkfifo((files / "fifo.xml").c_str(), 0600), 0);
             return files / "fifo.xml";
         },
         "it is a FIFO, not a file; nothing was written"},
        {"a device node",
         [&] {
             // Only root makes one; a link to /dev/null stands in for it otherwise.
             const fs::path node = files / "node.xml";
             // With an effective user id of 0, mknod makes a character device node.
             if (::geteuid() == 0)
                 EXPECT_EQ(::mknod(node.c_str(), S_IFCHR | 0600, ::makedev(1, 3)), 0);
             else
                 fs::create_symlink("/dev/null", node);
             return node;
         },
         "it is a device node, not a file; nothing was written"},
        {"a folder",
         [&] {
             fs::create_directory(files / "folder.xml");
             return files / "folder.xml";
         },
         "it is a folder, not a file; nothing was written"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path path = c.make();
        // symlink_status does not follow links, so the type before and after shows whether the
        // path itself was replaced.
        const fs::file_type before = fs::symlink_status(path).type();
        const FileOutcome outcome = ExportProfileFile(store, 1, path);
        EXPECT_EQ(fs::symlink_status(path).type(), before) << "a link stays a link, a node a node";
        if (!c.refusal) {
            EXPECT_TRUE(outcome.Ok()) << outcome.why;
            EXPECT_NE(ReadBytes(path).find("<profile>"), std::string::npos);
            continue;
        }
        EXPECT_EQ(outcome.status, FileStatus::WriteFailed);
        EXPECT_EQ(outcome.where, path.string());
        EXPECT_EQ(outcome.why, c.refusal);
    }
    EXPECT_NE(ReadBytes(target).find("<profile>"), std::string::npos) << "written through the link";
    std::vector<std::string> names = files.Files();
    // Six entries: file.xml, target.xml, link.xml, fifo.xml, node.xml and folder.xml.
    EXPECT_EQ(names.size(), 6u) << "no temporary file is left";
}

TEST_F(ProfileFileTest, AnExportThatCannotBeWrittenFailsAndLeavesNoFile)
{
    WriteBytes(files / "a file", "x");
    fs::create_directory(files / "taken.xml");
    struct Case {
        const char* name;
        fs::path path;
    };
    const Case kCases[] = {
        {"the path is a folder", files / "taken.xml"},
        {"the folder is missing", files / "missing" / "p.xml"},
        {"the folder is a file", files / "a file" / "p.xml"},
        {"the folder takes no files", "/proc/self/p.xml"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const FileOutcome outcome = ExportProfileFile(store, 1, c.path);
        EXPECT_EQ(outcome.status, FileStatus::WriteFailed);
        EXPECT_EQ(outcome.where, c.path.string());
    }
    // Only the two entries made before the loop remain.
    EXPECT_EQ(files.Files(), (std::vector<std::string>{"a file", "taken.xml"}));
    // taken.xml is still an empty folder, so nothing was written into it.
    EXPECT_TRUE(fs::is_empty(files / "taken.xml"));
}

// A list that cannot be read is not an empty one: written as empty, the
// file would take every assignment away from the profile it is imported to.
TEST_F(ProfileFileTest, AnExportWhoseListsCannotBeReadWritesNothing)
{
    struct Case {
        const char* table;
        const char* says;
    };
    const Case kCases[] = {
        {"t_key_macro_data", "the profile's buttons could not be read; no file was written"},
        {"t_light_data", "the profile's lighting could not be read; no file was written"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.table);
        // Renaming one table makes reading its list fail. The table is renamed back at the end of
        // each case, so the next case meets only its own failure.
        SQLiteDB& db = SettingsStoreProbe::Database(store);
        ASSERT_EQ(db.Execute(("ALTER TABLE " + std::string(c.table) + " RENAME TO away").c_str()), kSQLiteOk);
        const FileOutcome outcome = ExportProfileFile(store, 1, files / "out.xml");
        EXPECT_EQ(outcome.status, FileStatus::StoreFailed);
        EXPECT_EQ(outcome.why, c.says);
        EXPECT_FALSE(fs::exists(files / "out.xml"));
        ASSERT_EQ(db.Execute(("ALTER TABLE away RENAME TO " + std::string(c.table)).c_str()), kSQLiteOk);
    }
    // With both tables back in place, the export succeeds.
    EXPECT_TRUE(ExportProfileFile(store, 1, files / "out.xml").Ok());
}

TEST_F(ProfileFileTest, AProfileThatIsNotStoredIsNeitherExportedNorImported)
{
    const fs::path file = Write("edited.xml", kEdited);
    const std::string before = DumpNow();
    // 0, 6 and -1 are not stored profiles; the store holds five, as shown above. Both export and
    // import refuse them, with no file written and the database unchanged.
    for (int profile : {0, 6, -1}) {
        SCOPED_TRACE(profile);
        EXPECT_EQ(ExportProfileFile(store, profile, files / "out.xml").status, FileStatus::StoreFailed);
        EXPECT_EQ(ImportProfileFile(store, profile, file).status, FileStatus::StoreFailed);
    }
    EXPECT_FALSE(fs::exists(files / "out.xml"));
    EXPECT_EQ(DumpNow(), before);
}

}  // namespace
