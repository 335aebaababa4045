/*
 * Tests XmlDocument with gtest across several areas: loading bytes and files with encoding
 * detection, saving them back in the same encoding, building and editing markup in place,
 * navigating by a current element and nesting level, and reporting problems as a result log of
 * XML-like entries. Many tests are tables of cases run in a loop under SCOPED_TRACE, with a fresh
 * document for each case. Each case checks the exact text, an attribute read back, or the sequence
 * of entry names that LogNames extracts from ResultLog. FindElement searches forward among
 * siblings at the current level. EnterElement descends into the current element, LeaveElement
 * climbs back out, and SetDocument or ResetPosition return to the document level.
 */
#include "xmlfiles/xml_document.h"

#include "xml_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Names = std::vector<std::string>;

// Ends in CRLF. It is used as text that has no root, which SetDocument reports as false but keeps
// for editing. It is also used as the exact prefix expected in saved files. It is 40 characters
// long: 38 for the declaration plus 2 for the line break.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Loads `text` and walks to the first element named `name` below the root.
std::string AttributeOf(XmlDocument& doc, const std::string& element, const std::string& attribute)
{
    // The root is assumed to be named r, and the search only finds it when the position is at the
    // document level. A fresh load gives that, and so does ResetPosition, which the re-reading
    // loop below calls first.
    doc.FindElement("r");
    doc.EnterElement();
    // The marker cannot equal any expected value. So a missing element fails the comparison
    // visibly, even in cases whose expected value is empty.
    if (!doc.FindElement(element))
        return "<not found>";
    return doc.GetAttribute(attribute);
}

// ---------------------------------------------------------------- loading

struct EncodingCase {
    // Passed to SCOPED_TRACE so that a failure names its row.
    const char* name;
    std::string bytes;
    std::string value;   // attribute v of element e
    // The entry names expected in ResultLog, in the order the load writes them.
    Names log;
};

// Each row feeds raw bytes to LoadBytes, reads attribute v of element e back as UTF-8, and
// compares the log's entry names. The UTF-16 rows never log converted_to, while the UTF-8 and
// 8-bit rows do. So text that is already UTF-16 is taken without conversion. Only the big-endian
// row logs endian_swap. A declared encoding decides the decoding over what the bytes look like.
// Text with no mark and no declaration gets utf8_detection first and falls back to the 8-bit code
// page when that fails.
TEST(XmlDocumentLoad, DetectsEncodingAndDecodes)
{
    // Shared by the two UTF-16 rows. The second argument of Utf16Bytes is true in the big-endian
    // row and false in the little-endian one.
    const std::u16string utf16 = u"<r><e v=\"\u00e9\u20ac\"/></r>";
    // Note the contrast between the two rows with the same two bytes. Without a declaration, the
    // code page maps the second byte to the euro sign. With declared ISO-8859-1, it maps the same
    // byte to U+0080.
    const EncodingCase cases[] = {
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF<r><e v=\"\xC3\xA9\xE2\x82\xAC\"/></r>",
         "\u00e9\u20ac", {"bom", "read", "converted_to"}},
        {"UTF-16LE with byte-order mark", "\xFF\xFE" + Utf16Bytes(utf16, false),
         "\u00e9\u20ac", {"bom", "read"}},
        {"UTF-16BE with byte-order mark", "\xFE\xFF" + Utf16Bytes(utf16, true),
         "\u00e9\u20ac", {"bom", "endian_swap", "read"}},
        {"no mark, no declaration, valid UTF-8", "<r><e v=\"\xC3\xA9\xE2\x82\xAC\"/></r>",
         "\u00e9\u20ac", {"read", "utf8_detection", "converted_to"}},
        {"no mark, no declaration, invalid UTF-8: the 8-bit code page",
         "<r><e v=\"\xE9\x80\"/></r>", "\u00e9\u20ac", {"read", "converted_to"}},
        {"declared ISO-8859-1 is Latin-1, byte 80 is not the euro",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><e v=\"\xE9\x80\"/></r>",
         "\u00e9\u0080", {"read", "converted_to"}},
        {"declared windows-1252", "<?xml version='1.0' encoding='windows-1252'?><r><e v=\"\xE9\x80\"/></r>",
         "\u00e9\u20ac", {"read", "converted_to"}},
        {"declared name compared without case", "<?xml version=\"1.0\" encoding=\"Iso-8859-1\"?><r><e v=\"\xE9\"/></r>",
         "\u00e9", {"read", "converted_to"}},
        {"declared UTF-8 wins over the bytes being valid Latin-1",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><r><e v=\"a\xE9z\"/></r>", "a\uFFFDz",
         {"read", "converted_to"}},
        {"unknown declared name: the 8-bit code page, no detection",
         "<?xml version=\"1.0\" encoding=\"x-unknown\"?><r><e v=\"\xC3\xA9\"/></r>", "\u00c3\u00a9",
         {"read", "converted_to"}},
        {"HTML meta charset", "<r><meta charset=\"iso-8859-1\"/><e v=\"\xE9\"/></r>", "\u00e9",
         {"read", "converted_to"}},
        {"HTML meta Content-Type",
         "<r><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\"/><e v=\"\x80\"/></r>",
         "\u20ac", {"read", "converted_to"}},
        {"zero bytes are dropped", "<r><e v=\"a\0b\"/>\0</r>"s, "ab",
         {"nulls_removed", "read", "utf8_detection", "converted_to"}},
        {"zero units of UTF-16 are dropped",
         "\xFF\xFE" + Utf16Bytes(u"<r><e v=\"a\0b\"/></r>"s, false), "ab",
         {"bom", "nulls_removed", "read"}},
        {"a declaration claiming UTF-16 in 8-bit text is ignored",
         "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><e v=\"\xC3\xA9\"/></r>", "\u00e9",
         {"read", "utf8_detection", "converted_to"}},
        {"characters above FFFF in UTF-16", "\xFF\xFE" + Utf16Bytes(u"<r><e v=\"\U0001F600\"/></r>", false),
         "\U0001F600", {"bom", "read"}},
    };
    // A new document per row keeps the log and the position of one row out of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        // Streaming the log prints every entry when a load fails, which shows where it went wrong.
        EXPECT_TRUE(doc.LoadBytes(c.bytes)) << doc.ResultLog();
        EXPECT_EQ(AttributeOf(doc, "e", "v"), c.value);
        EXPECT_EQ(LogNames(doc.ResultLog()), c.log) << doc.ResultLog();
    }
}

// Checks the exact attributes of each log entry. The read length 13 counts the bytes after the
// mark: 6 for the opening, 4 for the one character, and 3 for the closing. The converted length 11
// counts UTF-16 units, where that character becomes a surrogate pair: 6 + 2 + 3.
TEST(XmlDocumentLoad, LogsWhatItRead)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadBytes("\xEF\xBB\xBF<r a=\"\xF0\x9F\x98\x80\"/>"));
    EXPECT_EQ(doc.ResultLog(),
              "<bom encoding=\"UTF-8\"/><read encoding=\"UTF-8\" length=\"13\"/>"
              "<converted_to encoding=\"UTF-16\" length=\"11\"/>");
}

// Damaged input still loads, and the readable part is kept. A cut-off UTF-8 sequence or half a
// surrogate pair at the end becomes one U+FFFD and logs truncation_error. An odd trailing byte in
// UTF-16 is dropped with no replacement. A lone surrogate, overlong forms and encoded surrogates
// in the middle are each replaced silently. GetDocument returns the text without its byte-order
// mark.
TEST(XmlDocumentLoad, DamagedEncodingsKeepTheReadablePart)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
        Names log;
    };
    const Case cases[] = {
        {"UTF-8 ending inside a character", "\xEF\xBB\xBF<r/>\xE2\x82",
         "<r/>\uFFFD", {"bom", "read", "truncation_error", "converted_to"}},
        {"UTF-16 with an odd byte at the end", "\xFF\xFE" + Utf16Bytes(u"<r/>", false) + "x",
         "<r/>", {"bom", "read", "truncation_error"}},
        {"UTF-16 ending on half a surrogate pair", "\xFF\xFE" + Utf16Bytes(u"<r/>\xD83D", false),
         "<r/>\uFFFD", {"bom", "read", "truncation_error"}},
        {"a lone surrogate inside UTF-16", "\xFF\xFE" + Utf16Bytes(u"<r a=\"\xDC00x\"/>", false),
         "<r a=\"\uFFFDx\"/>", {"bom", "read"}},
        {"overlong and surrogate forms in declared UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"\xC0\xAFx\xED\xA0\x80y\"/>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"\uFFFDx\uFFFDy\"/>", {"read", "converted_to"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        EXPECT_TRUE(doc.LoadBytes(c.bytes)) << doc.ResultLog();
        EXPECT_EQ(doc.GetDocument(), c.text);
        EXPECT_EQ(LogNames(doc.ResultLog()), c.log) << doc.ResultLog();
    }
}

// After the mark there are 11 bytes of 8-bit text. Paired into little-endian units, they leave one
// byte over, which logs truncation_error, and they form no element, which logs no_root_element. So
// LoadBytes returns false and nothing can be found.
TEST(XmlDocumentLoad, ByteOrderMarkThatLiesGivesNoDocument)
{
    XmlDocument doc;
    EXPECT_FALSE(doc.LoadBytes("\xFF\xFE<r a=\"12\"/>"));
    EXPECT_EQ(LogNames(doc.ResultLog()), (Names{"bom", "read", "truncation_error", "no_root_element"}));
    EXPECT_FALSE(doc.FindElement("r"));
}

// ------------------------------------------------------------ file access

class XmlDocumentFile : public ::testing::Test {
protected:
    // A fresh temporary folder for each test. Its Files() list lets tests check that nothing extra
    // was left behind.
    TempFolder folder_;
};

// Every case must fail. An empty file still goes through decoding like empty UTF-8 and fails only
// for having no root. A missing file, a folder, or a file beyond the size limit fail before
// reading and log just file_error.
TEST_F(XmlDocumentFile, MissingFileEmptyFileAndFolderFail)
{
    WriteBytes(folder_ / "empty.xml", "");
    std::filesystem::create_directory(folder_ / "folder.xml");
    // Sparse: takes no room, but is far larger than any document of ours.
    WriteBytes(folder_ / "huge.xml", "");
    // 300 shifted left by 20 is 300 MiB, which the expected file_error shows is past the size
    // LoadFile accepts.
    std::filesystem::resize_file(folder_ / "huge.xml", uintmax_t{300} << 20);
    struct Case {
        const char* name;
        std::string file;
        Names log;
    };
    const Case cases[] = {
        {"missing", "missing.xml", {"file_error"}},
        {"empty", "empty.xml", {"read", "utf8_detection", "converted_to", "no_root_element"}},
        {"a folder", "folder.xml", {"file_error"}},
        {"too large", "huge.xml", {"file_error"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        // Loading a valid document first lets the test prove that a failed load discards it.
        // Afterwards old cannot be found and attributes read as empty.
        ASSERT_TRUE(doc.SetDocument("<old/>"));
        EXPECT_FALSE(doc.LoadFile(folder_ / c.file));
        EXPECT_EQ(LogNames(doc.ResultLog()), c.log) << doc.ResultLog();
        EXPECT_FALSE(doc.FindElement("old"));
        EXPECT_EQ(doc.GetAttribute("x"), "");
    }
    XmlDocument doc;
    doc.LoadFile(folder_ / "missing.xml");
    // The entry carries the system's error text and its number, here the ones for a file that does
    // not exist.
    EXPECT_EQ(doc.ResultLog(), "<file_error msg=\"No such file or directory\" n=\"2\"/>");
}

// Load then save to another path must give identical bytes. That covers the mark, the declared
// encoding, CRLF or LF line ends, tabs, and entities left as written. ResultLog after SaveFile
// holds only the save's entries, so each operation starts a new log. UTF-16 saves skip
// converted_from, while the UTF-8 and 8-bit saves convert from the internal UTF-16.
TEST_F(XmlDocumentFile, RoundTripsKeepEveryByte)
{
    const std::u16string utf16 = u"<?xml version=\"1.0\"?>\r\n<r>\r\n<e v=\"\u00e9 &amp; \U0001F600\"/>\r\n</r>\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        Names save_log;
    };
    const Case cases[] = {
        {"UTF-8 with mark", "\xEF\xBB\xBF<r>\r\n<e v=\"\xC3\xA9\"/>\r\n</r>\r\n",
         {"bom", "converted_from", "write"}},
        {"UTF-16LE with mark", "\xFF\xFE" + Utf16Bytes(utf16, false), {"bom", "write"}},
        {"UTF-16BE with mark", "\xFE\xFF" + Utf16Bytes(utf16, true), {"bom", "write"}},
        {"declared ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r><e v=\"\xE9\x80\xFF\"/></r>",
         {"converted_from", "write"}},
        {"declared windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<r><e v=\"\xE9\x80\x9F\"/></r>",
         {"converted_from", "write"}},
        {"no mark, no declaration", "<r>\n\t<e v=\"\xC3\xA9\"/>\n</r>\n", {"converted_from", "write"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(folder_ / "in.xml", c.bytes);
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(folder_ / "in.xml")) << doc.ResultLog();
        ASSERT_TRUE(doc.SaveFile(folder_ / "out.xml")) << doc.ResultLog();
        EXPECT_EQ(ReadBytes(folder_ / "out.xml"), c.bytes);
        EXPECT_EQ(LogNames(doc.ResultLog()), c.save_log) << doc.ResultLog();
    }
}

// The encoding and mark found at load time are kept through an edit and a save over the same file.
// The write length 10 counts UTF-16 units of the new element text, not the 20 bytes they fill.
TEST_F(XmlDocumentFile, EditedUtf16FileIsWrittenBackAsUtf16)
{
    WriteBytes(folder_ / "in.xml", "\xFE\xFF" + Utf16Bytes(u"<r/>", true));
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(folder_ / "in.xml"));
    ASSERT_TRUE(doc.FindElement("r"));
    // FindElement alone makes r current, so no EnterElement is needed before editing its
    // attributes.
    ASSERT_TRUE(doc.SetAttribute("v", "\u00e9"));
    ASSERT_TRUE(doc.SaveFile(folder_ / "in.xml"));
    EXPECT_EQ(ReadBytes(folder_ / "in.xml"), "\xFE\xFF" + Utf16Bytes(u"<r v=\"\u00e9\"/>", true));
    EXPECT_EQ(doc.ResultLog(), "<bom encoding=\"UTF-16BE\"/><write encoding=\"UTF-16BE\" length=\"10\"/>");
}

// Text built with SetDocument is saved in the encoding its declaration names. Here there is no
// Latin-1 byte for the euro, so it is written as '?'. conversion_loss is logged between
// converted_from and write, and the save still succeeds.
TEST_F(XmlDocumentFile, UnrepresentableCharactersAreReplacedAndLogged)
{
    XmlDocument doc;
    // Returns false because there is no root, but the declaration stays as the text that
    // AddElement appends to.
    doc.SetDocument("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n");
    doc.AddElement("r");
    doc.SetAttribute("v", "\u00e9\u20ac");
    ASSERT_TRUE(doc.SaveFile(folder_ / "out.xml"));
    EXPECT_EQ(ReadBytes(folder_ / "out.xml"),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r v=\"\xE9?\"/>\r\n");
    EXPECT_EQ(LogNames(doc.ResultLog()), (Names{"converted_from", "conversion_loss", "write"}));
}

// A declaration naming UTF-16 on text that was not loaded from a marked file gives little-endian
// units with no mark. The declaration itself is written in UTF-16 too.
TEST_F(XmlDocumentFile, DeclaredUtf16WithoutFlagsWritesUnitsWithoutMark)
{
    XmlDocument doc;
    doc.SetDocument("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>");
    ASSERT_TRUE(doc.SaveFile(folder_ / "out.xml"));
    EXPECT_EQ(ReadBytes(folder_ / "out.xml"),
              Utf16Bytes(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>", false));
}

TEST_F(XmlDocumentFile, FailedSaveLeavesTheOldFileAndNoTemporaryFile)
{
    XmlDocument doc;
    doc.SetDocument(kDeclaration + "<r/>\r\n");

    // A folder in place of the file: the rename over it fails.
    std::filesystem::create_directory(folder_ / "taken.xml");
    // A non-empty folder at the target path makes the final replace fail. The file inside shows
    // that the failed save touched nothing there.
    WriteBytes(folder_ / "taken.xml" / "inside", "keep");
    EXPECT_FALSE(doc.SaveFile(folder_ / "taken.xml"));
    EXPECT_EQ(LogNames(doc.ResultLog()), (Names{"converted_from", "file_error"}));
    EXPECT_EQ(ReadBytes(folder_ / "taken.xml" / "inside"), "keep");

    // A missing folder.
    EXPECT_FALSE(doc.SaveFile(folder_ / "no-such-folder" / "out.xml"));
    // Neither failure may leave a temporary file behind, so only the earlier folder remains.
    EXPECT_EQ(folder_.Files(), (std::vector<std::string>{"taken.xml"}));

    // A good save replaces the old contents whole and leaves nothing else.
    WriteBytes(folder_ / "out.xml", std::string(10000, 'x'));
    ASSERT_TRUE(doc.SaveFile(folder_ / "out.xml"));
    EXPECT_EQ(ReadBytes(folder_ / "out.xml"), kDeclaration + "<r/>\r\n");
    // Only taken.xml and out.xml remain after the successful save.
    EXPECT_EQ(folder_.Files().size(), 2u);
}

// The save must change the file the link points to and keep the link as a link, rather than
// replacing the link with a regular file.
TEST_F(XmlDocumentFile, SaveThroughASymbolicLinkWritesTheLinkedFile)
{
    WriteBytes(folder_ / "real.xml", "old");
    std::filesystem::create_symlink(folder_ / "real.xml", folder_ / "link.xml");
    XmlDocument doc;
    doc.SetDocument("<r/>");
    ASSERT_TRUE(doc.SaveFile(folder_ / "link.xml"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "link.xml"));
    EXPECT_EQ(ReadBytes(folder_ / "real.xml"), "<r/>");
}

// ------------------------------------------------------------- building

TEST(XmlDocumentBuild, FiveLineDocumentHasExactBytes)
{
    // A local folder, since this test does not use the file fixture.
    TempFolder folder;
    XmlDocument doc;
    EXPECT_FALSE(doc.SetDocument(kDeclaration));  // no root yet
    // AddElement at the document level makes a the root. EnterElement then makes b its first
    // child, and a, which was empty, is split over three lines. c follows b on its own line, and
    // SetAttribute escapes the '<'.
    ASSERT_TRUE(doc.AddElement("a"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement("b"));
    ASSERT_TRUE(doc.SetAttribute("x", "1<2"));
    ASSERT_TRUE(doc.AddElement("c"));
    ASSERT_TRUE(doc.SaveFile(folder / "five.xml"));
    EXPECT_EQ(ReadBytes(folder / "five.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<a>\r\n"
              "<b x=\"1&lt;2\"/>\r\n"
              "<c/>\r\n"
              "</a>\r\n");
    // The internal text is UTF-16. Since it is all ASCII, its 74 units match the 74 bytes written:
    // 40 + 5 + 17 + 6 + 6 for the five lines.
    EXPECT_EQ(doc.ResultLog(),
              "<converted_from encoding=\"UTF-16\" length=\"74\"/><write encoding=\"UTF-8\" length=\"74\"/>");
}

// Where AddElement puts the new element. As a child, it goes before the parent's end tag, and an
// empty parent is first opened over three lines. As a sibling, it goes after the current element,
// past any line break or blanks that follow it, with a CRLF after it. At the document level with
// nothing current, it goes at the end.
TEST(XmlDocumentBuild, AddElementLineRules)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> path;  // elements to find and enter before adding; "-" finds without entering
        std::string expected;
    };
    const Case cases[] = {
        {"child of an empty element splits it over three lines", "<r/>", {"r"},
         "<r>\r\n<n/>\r\n</r>"},
        {"child of an empty element with attributes", "<r a=\"1\" />", {"r"},
         "<r a=\"1\" >\r\n<n/>\r\n</r>"},
        {"last child goes before the end tag", "<r>\r\n<a/>\r\n</r>", {"r"},
         "<r>\r\n<a/>\r\n<n/>\r\n</r>"},
        {"after the current element, on the next line", "<r>\r\n<a/>\r\n<b/>\r\n</r>", {"r", "-a"},
         "<r>\r\n<a/>\r\n<n/>\r\n<b/>\r\n</r>"},
        {"after the current element when text follows it", "<r><a/>text<b/></r>", {"r", "-a"},
         "<r><a/><n/>\r\ntext<b/></r>"},
        {"after an element with content", "<r><a><x/></a>  <b/></r>", {"r", "-a"},
         "<r><a><x/></a>  <n/>\r\n<b/></r>"},
        {"document level appends at the end", "<?xml version=\"1.0\"?>\r\n", {},
         "<?xml version=\"1.0\"?>\r\n<n/>\r\n"},
        {"after the root", "<r/>\r\n", {"-r"}, "<r/><n/>\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        doc.SetDocument(c.text);
        for (const auto& step : c.path) {
            // A leading '-' means find only, which leaves that element current so the next add
            // becomes its sibling.
            const bool enter = step[0] != '-';
            ASSERT_TRUE(doc.FindElement(enter ? step : step.substr(1)));
            if (enter) {
                ASSERT_TRUE(doc.EnterElement());
            }
        }
        ASSERT_TRUE(doc.AddElement("n"));
        EXPECT_EQ(doc.GetDocument(), c.expected);
        // The new element is current and the index knows where it is.
        ASSERT_TRUE(doc.SetAttribute("k", "v"));
        std::string with_attribute = c.expected;
        // 4 is the length of "<n/>". Only its first occurrence is replaced.
        with_attribute.replace(with_attribute.find("<n/>"), 4, "<n k=\"v\"/>");
        EXPECT_EQ(doc.GetDocument(), with_attribute);
    }
}

// An empty element's tag may end in more than one slash, one of them part of
// an unquoted value. Opening it for a child must not leave a tag that still
// ends in "/>", and must keep the value.
TEST(XmlDocumentBuild, ChildOfAnEmptyElementWithASlashBeforeItsEnd)
{
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
        std::string value;  // attribute a of p
    };
    const Case cases[] = {
        {"a stray slash", "<r><p//></r>", "<r><p/ >\r\n<n/>\r\n</p></r>", ""},
        {"an unquoted value ending in a slash", "<r><p a=x//></r>", "<r><p a=x/ >\r\n<n/>\r\n</p></r>", "x/"},
        {"a quoted value", "<r><p a=\"x/\"/></r>", "<r><p a=\"x/\">\r\n<n/>\r\n</p></r>", "x/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        // The unquoted-value case reads back "x/", so the parser takes the first of the two
        // slashes as part of the value.
        ASSERT_TRUE(doc.SetDocument(c.text)) << doc.ResultLog();
        ASSERT_EQ(AttributeOf(doc, "p", "a"), c.value);
        ASSERT_TRUE(doc.EnterElement());
        ASSERT_TRUE(doc.AddElement("n"));
        ASSERT_TRUE(doc.SetAttribute("k", "v"));
        // Splices the attribute into the expected text at the place of the new element.
        const std::string edited = c.expected.substr(0, c.expected.find("<n/>")) + "<n k=\"v\"/>" +
                                   c.expected.substr(c.expected.find("<n/>") + 4);
        EXPECT_EQ(doc.GetDocument(), edited);

        XmlDocument fresh;
        // Re-parsing the edited text checks that the output is well formed and reads the same as
        // the edited document's own index.
        ASSERT_TRUE(fresh.SetDocument(doc.GetDocument())) << fresh.ResultLog();
        for (XmlDocument* read : {&doc, &fresh}) {
            // Returns to the document level, since AttributeOf starts by finding the root there.
            read->ResetPosition();
            EXPECT_EQ(AttributeOf(*read, "p", "a"), c.value);
            ASSERT_TRUE(read->EnterElement());
            ASSERT_TRUE(read->FindElement("n"));
            EXPECT_EQ(read->GetAttribute("k"), "v");
            // Exactly one n exists at that level.
            EXPECT_FALSE(read->FindElement("n"));
            ASSERT_TRUE(read->LeaveElement());
            ASSERT_TRUE(read->LeaveElement());
            EXPECT_FALSE(read->FindElement("p"));  // n went into p, not beside it
        }
    }
}

// SetAttribute replaces an existing value where it stands. Otherwise it appends the attribute
// after the last one, before any blanks that end the tag. Values are always written double-quoted
// and escaped. A name must match whole, so a as a prefix of ab is not a match. A value cut at a
// NUL, or with invalid UTF-8 replaced by U+FFFD, reads back changed, which read_back records.
TEST(XmlDocumentBuild, SetAttributeReplacesInPlaceOrAppends)
{
    struct Case {
        const char* name;
        std::string text;
        std::string attribute;
        std::string value;
        std::string expected;
        // Left empty when the value reads back unchanged.
        std::string read_back = {};
    };
    const Case cases[] = {
        {"new attributes follow in the order set", "<r a=\"1\"/>", "b", "2", "<r a=\"1\" b=\"2\"/>"},
        {"existing value replaced where it stands", "<r a=\"1\" b=\"2\"/>", "a", "9", "<r a=\"9\" b=\"2\"/>"},
        {"single quotes become double quotes", "<r a='1'>x</r>", "a", "2", "<r a=\"2\">x</r>"},
        {"unquoted value gets quotes", "<r a=1 b=\"2\"></r>", "a", "3", "<r a=\"3\" b=\"2\"></r>"},
        {"attribute without value gets one", "<r a b=\"2\"/>", "a", "3", "<r a=\"3\" b=\"2\"/>"},
        {"appended before the blanks that close the tag", "<r a=\"1\"  />", "b", "2", "<r a=\"1\" b=\"2\"  />"},
        {"all five special characters escaped", "<r/>", "v", "<&>'\"", "<r v=\"&lt;&amp;&gt;&apos;&quot;\"/>"},
        {"a name that is a prefix of another is not it", "<r ab=\"1\"/>", "a", "2", "<r ab=\"1\" a=\"2\"/>"},
        {"a quoted part outside any value is left whole", "<r x'y=\"1'/>", "y", "2",
         "<r x'y=\"1' y=\"2\"/>"},
        {"quotes inside an unquoted value", "<r b=x\"y z\" c=\"1\"/>", "b", "2", "<r b=\"2\" c=\"1\"/>"},
        {"a NUL ends the value", "<r/>", "v", std::string("ab\0cd", 5), "<r v=\"ab\"/>", "ab"},
        {"invalid UTF-8 becomes U+FFFD", "<r/>", "v", "a\xFFz", "<r v=\"a\uFFFDz\"/>", "a\uFFFDz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        ASSERT_TRUE(doc.SetDocument(c.text));
        ASSERT_TRUE(doc.FindElement("r"));
        ASSERT_TRUE(doc.SetAttribute(c.attribute, c.value));
        EXPECT_EQ(doc.GetDocument(), c.expected);
        EXPECT_EQ(doc.GetAttribute(c.attribute), c.read_back.empty() ? c.value : c.read_back);
    }
}

// Invalid names are rejected before anything is written, so the document stays "<r/>". Element
// names may not start with a digit or '-'. Names starting with an underscore, and names with a
// colon or a non-ASCII letter, are accepted.
TEST(XmlDocumentBuild, RejectsWhatWouldBreakTheMarkup)
{
    XmlDocument doc;
    // With no document and no current element, there is nothing to set an attribute on.
    EXPECT_FALSE(doc.SetAttribute("a", "1"));  // nothing current
    doc.SetDocument("<r/>");
    ASSERT_TRUE(doc.FindElement("r"));
    for (const char* name : {"", "a b", "a>", "a/", "a=b", "a\"", "<a", "a&b"})
        EXPECT_FALSE(doc.SetAttribute(name, "1")) << name;
    for (const char* name : {"", "1a", "-a", "a b", "a/", "a>", "a<b", "a=b", "a'b"})
        EXPECT_FALSE(doc.AddElement(name)) << name;
    EXPECT_EQ(doc.GetDocument(), "<r/>");
    EXPECT_TRUE(doc.AddElement("_a:b\u00e9"));
}

// Each edit changes the length of a and of the root. So b, y, the end tags and the root's end must
// all shift by the right amount for the later finds, reads and inserts to land correctly.
TEST(XmlDocumentBuild, EditsKeepTheIndexOfLaterElementsRight)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<r><a v=\"1\"><x v=\"x\"/></a><b v=\"2\"><y v=\"y\"/></b></r>"));
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("a"));
    ASSERT_TRUE(doc.SetAttribute("v", "a much longer value than before"));
    ASSERT_TRUE(doc.SetAttribute("w", "new"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement("x2"));  // last child: placed by a's grown length
    ASSERT_TRUE(doc.SetAttribute("v", "x2"));
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.FindElement("b"));
    EXPECT_EQ(doc.GetAttribute("v"), "2");
    // An empty value is allowed and written as v="".
    ASSERT_TRUE(doc.SetAttribute("v", ""));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("y"));
    EXPECT_EQ(doc.GetAttribute("v"), "y");
    ASSERT_TRUE(doc.LeaveElement());
    // After leaving y's level, b is current. So c goes right after b, and since no text follows b,
    // a CRLF follows c.
    ASSERT_TRUE(doc.AddElement("c"));
    // Last child of the root: placed by the root's length, grown by every edit.
    doc.ResetPosition();
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement("d"));

    const std::string expected =
        "<r><a v=\"a much longer value than before\" w=\"new\"><x v=\"x\"/><x2 v=\"x2\"/>\r\n</a>"
        "<b v=\"\"><y v=\"y\"/></b><c/>\r\n<d/>\r\n</r>";
    EXPECT_EQ(doc.GetDocument(), expected);
    XmlDocument fresh;
    // The edited text must parse again as one well-formed tree.
    EXPECT_TRUE(fresh.SetDocument(doc.GetDocument())) << fresh.ResultLog();
}

// ----------------------------------------------------------- navigation

TEST(XmlDocumentNavigate, FindsSuccessiveSiblingsWithoutWrapping)
{
    // FindElement only moves forward among siblings at the current level. A nested item is
    // skipped, and a failed search leaves the current element as it was.
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDocument(
        "<list><head/><item n=\"1\"/><other/><item n=\"2\"><item n=\"inner\"/></item><item n=\"3\"/></list>"));
    EXPECT_FALSE(doc.FindElement("item"));  // not a top-level element
    ASSERT_TRUE(doc.FindElement("list"));
    ASSERT_TRUE(doc.EnterElement());
    std::vector<std::string> found;
    while (doc.FindElement("item"))
        found.push_back(doc.GetAttribute("n"));
    EXPECT_EQ(found, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(doc.GetAttribute("n"), "3");  // the last one stays current
    EXPECT_FALSE(doc.FindElement("head"));  // only before the current one
    EXPECT_FALSE(doc.FindElement("other"));
    EXPECT_EQ(doc.GetAttribute("n"), "3");
    EXPECT_FALSE(doc.FindElement("Item"));  // names are case-sensitive
}

// Each level remembers its last visited child. EnterElement continues from there, and LeaveElement
// makes the parent current again at its own level.
TEST(XmlDocumentNavigate, EnterAndLeaveRememberThePlace)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<r><a><x n=\"1\"/><x n=\"2\"/></a><a><x n=\"3\"/></a></r>"));
    EXPECT_FALSE(doc.EnterElement());  // nothing current
    EXPECT_FALSE(doc.LeaveElement());  // already at the document level
    EXPECT_EQ(doc.GetAttribute("n"), "");
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("a"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("x"));
    EXPECT_EQ(doc.GetAttribute("n"), "1");
    ASSERT_TRUE(doc.LeaveElement());
    // Entering again continues after the child visited last.
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("x"));
    EXPECT_EQ(doc.GetAttribute("n"), "2");
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.FindElement("a"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("x"));
    EXPECT_EQ(doc.GetAttribute("n"), "3");
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_FALSE(doc.LeaveElement());
    // At the document level r is already current, and the search only looks after it.
    EXPECT_FALSE(doc.FindElement("r"));  // r is current: nothing after it
    // A parse resets the position.
    doc.SetDocument("<r/>");
    EXPECT_FALSE(doc.LeaveElement());
    EXPECT_TRUE(doc.FindElement("r"));
}

// Entities are expanded in a single pass, so &amp;lt; gives &lt;. Case tells é from É, yet
// all-caps or mixed-case forms of amp, lt and euro still resolve. Anything malformed stays as
// written: a zero code, a surrogate, a code above 10FFFF, an overflowing number, an uppercase X,
// missing digits or a missing semicolon, an unknown name, a lone &. Tabs and line breaks are not
// normalized.
TEST(XmlDocumentNavigate, GetAttributeUnescapes)
{
    struct Case {
        const char* raw;
        std::string value;
    };
    const Case cases[] = {
        {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"&amp;lt;", "&lt;"},
        {"&#65;&#x42;&#x1F600;&#0000067;", "AB\U0001F600C"},
        {"&eacute;&Eacute;&nbsp;&euro;&thetasym;&yuml;&Yuml;", "\u00e9\u00c9\u00a0\u20ac\u03d1\u00ff\u0178"},
        {"&AMP;&Lt;&EURO;", "&<\u20ac"},
        {"&#0;&#xD800;&#x110000;&#99999999999999999999;", "&#0;&#xD800;&#x110000;&#99999999999999999999;"},
        {"&#X41;&#;&#x;&#12a;&#65", "&#X41;&#;&#x;&#12a;&#65"},
        {"&nosuch;&thetasyms;&;& amp;&amp", "&nosuch;&thetasyms;&;& amp;&amp"},
        {"R&D > 3 & more", "R&D > 3 & more"},
        {"tab\tand\r\nbreak", "tab\tand\r\nbreak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        XmlDocument doc;
        ASSERT_TRUE(doc.SetDocument(std::string("<r v=\"") + c.raw + "\"/>"));
        ASSERT_TRUE(doc.FindElement("r"));
        EXPECT_EQ(doc.GetAttribute("v"), c.value);
    }
}

// Covers the value forms the reader accepts: single quotes around a double quote, blanks around
// '=', a bare value, and '>' inside quotes. An attribute with no value reads as empty, the same as
// a missing one.
TEST(XmlDocumentNavigate, AttributeForms)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<r a='x\"y' b = \"1\" c=bare d e=\"&gt;\" f=\"a>b\" ab=\"no\"/>"));
    ASSERT_TRUE(doc.FindElement("r"));
    EXPECT_EQ(doc.GetAttribute("a"), "x\"y");
    EXPECT_EQ(doc.GetAttribute("b"), "1");
    EXPECT_EQ(doc.GetAttribute("c"), "bare");
    EXPECT_EQ(doc.GetAttribute("d"), "");
    EXPECT_EQ(doc.GetAttribute("e"), ">");
    EXPECT_EQ(doc.GetAttribute("f"), "a>b");
    EXPECT_EQ(doc.GetAttribute("missing"), "");
    EXPECT_EQ(doc.GetAttribute("r"), "");  // the tag name is no attribute
    EXPECT_EQ(doc.GetAttribute(""), "");
}

// ------------------------------------------------------------ malformed

TEST(XmlDocumentParse, MalformedTextsFailWithTheirLogEntry)
{
    struct Case {
        const char* name;
        std::string text;
        Names log;
    };
    const Case cases[] = {
        {"two top-level elements", "<a/><b/>", {"root_has_sibling"}},
        {"no element at all", "just text <!-- and a comment -->", {"no_root_element"}},
        {"empty text", "", {"no_root_element"}},
        {"end tag closes its element while a child is open", "<r><a><b></a></r>", {"unended_start_tag"}},
        {"end tag without start tag", "<r></x></r>", {"lone_end_tag"}},
        {"end tag before any element", "</x><r/>", {"lone_end_tag"}},
        {"element still open at the end", "<r><a>", {"unended_start_tag", "unended_start_tag"}},
        {"'<' followed by a digit", "<r><1/></r>", {"first_tag_syntax"}},
        {"'<' followed by a blank", "<r>a < b</r>", {"first_tag_syntax"}},
        {"'<!' followed by something unknown", "<r><!x></r>", {"exclamation_tag_syntax"}},
        {"'<!-' not a comment", "<r><!-x></r>", {"comment_tag_syntax"}},
        {"'<![' not character data", "<r><![x[]]></r>", {"cdata_section_syntax"}},
        {"bad declaration in a document type subset",
         "<!DOCTYPE r [<!ELEMENT r ANY><!-- no -->]><r/>", {"doctype_tag_syntax"}},
        {"unterminated start tag", "<r><a x=\"1\"", {"unterminated_tag_syntax", "unended_start_tag"}},
        {"quoted '>' does not end a tag", "<r a=\"x>", {"unterminated_tag_syntax", "no_root_element"}},
        {"unterminated end tag", "<r></r", {"unterminated_tag_syntax", "unended_start_tag"}},
        {"unterminated comment", "<r/><!-- x", {"unterminated_tag_syntax"}},
        {"unterminated character data", "<r><![CDATA[ x", {"unterminated_tag_syntax", "unended_start_tag"}},
        {"unterminated processing instruction", "<?xml version=\"1.0\"", {"unterminated_tag_syntax", "no_root_element"}},
        {"unterminated document type", "<!DOCTYPE r [ <!ENTITY a \"b\"> ", {"unterminated_tag_syntax", "no_root_element"}},
        {"'<' at the very end", "<r/><", {"unterminated_tag_syntax"}},
        {"'<!-' at the very end", "<r/><!-", {"unterminated_tag_syntax"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        EXPECT_FALSE(doc.SetDocument(c.text));
        EXPECT_EQ(LogNames(doc.ResultLog()), c.log) << doc.ResultLog();
    }
}

// Each text parses with an empty log. Markup-like text inside quotes, CDATA, comments, processing
// instructions and a document type subset is skipped over. Leading blanks and trailing text around
// the root are allowed, and names may begin with '_', ':', '{' or a non-ASCII letter.
TEST(XmlDocumentParse, WellFormedOddities)
{
    const char* texts[] = {
        "<?xml version=\"1.0\"?><!-- a > b --><!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA \"]>\">]><r/>",
        "<r><![CDATA[ <not> </a> tag ]]></r>",
        "<r a=\"</r>\" b='<x>'>text > more</r>",
        "<r><?pi <x> ?></r>",
        "<_:r><:a/><{b/><\u00e9l\u00e9ment/></_:r>",
        "  \r\n<r/>\r\n  trailing text",
        "<r></r >",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        XmlDocument doc;
        EXPECT_TRUE(doc.SetDocument(text)) << doc.ResultLog();
        EXPECT_EQ(doc.ResultLog(), "");
    }
}

// The offset counts UTF-16 units. Here 6 units for the opening, 2 for the surrogate pair, 1 for é
// and 2 for the closing put the stray end tag at 11. In the second text, offset is where each
// unclosed start tag begins and offset2 is the end tag at 9 that closed them. The inner element is
// listed first.
TEST(XmlDocumentParse, LogOffsetsCountUtf16Units)
{
    XmlDocument doc;
    EXPECT_FALSE(doc.SetDocument("<r a=\"\U0001F600\u00e9\"></x></r>"));
    EXPECT_EQ(doc.ResultLog(), "<lone_end_tag tagname=\"x\" offset=\"11\"/>");
    EXPECT_FALSE(doc.SetDocument("<r><a><b></r>"));
    EXPECT_EQ(doc.ResultLog(),
              "<unended_start_tag tagname=\"b\" offset=\"6\" offset2=\"9\"/>"
              "<unended_start_tag tagname=\"a\" offset=\"3\" offset2=\"9\"/>");
}

// There are 1000 lone end tags with 300-character names. The bounds expect the log to pass 999
// characters yet stay under 1199, so entries stop being appended soon after a limit is passed.
TEST(XmlDocumentParse, LogStopsGrowingPastItsLimit)
{
    std::string text = "<r>";
    for (int i = 0; i < 1000; ++i)
        text += "</" + std::string(300, 'x') + ">";
    text += "</r>";
    XmlDocument doc;
    EXPECT_FALSE(doc.SetDocument(text));
    const std::string& log = doc.ResultLog();
    EXPECT_GT(log.size(), 999u);
    EXPECT_LT(log.size(), 999u + 200u);
    // The long name was cut in the entry.
    EXPECT_EQ(log.find(std::string(101, 'x')), std::string::npos);
}

// ------------------------------------------------------ size and depth

TEST(XmlDocumentParse, DeepNestingNeedsNoRecursion)
{
    constexpr int kDepth = 100000;
    std::string opening;
    for (int i = 0; i < kDepth; ++i)
        opening += "<e d=\"" + std::to_string(i) + "\">";
    std::string closing;
    for (int i = 0; i < kDepth; ++i)
        closing += "</e>";
    const std::string text = opening + closing;
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDocument(text)) << doc.ResultLog().substr(0, 200);
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_TRUE(doc.FindElement("e"));
        if (i == kDepth - 1) {
            EXPECT_EQ(doc.GetAttribute("d"), std::to_string(i));
        }
        ASSERT_TRUE(doc.EnterElement());
    }
    EXPECT_FALSE(doc.FindElement("e"));
    ASSERT_TRUE(doc.AddElement("leaf"));
    int levels = 0;
    while (doc.LeaveElement())
        ++levels;
    EXPECT_EQ(levels, kDepth);

    // Never closed: every level logs (up to the log's limit) and nothing breaks.
    EXPECT_FALSE(doc.SetDocument(opening));
    EXPECT_EQ(LogNames(doc.ResultLog()).front(), "unended_start_tag");
    // Lone end tags under a deep open stack stay linear.
    std::string lone = opening;
    for (int i = 0; i < kDepth; ++i)
        lone += "</x>";
    EXPECT_FALSE(doc.SetDocument(lone));
    EXPECT_EQ(LogNames(doc.ResultLog()).front(), "lone_end_tag");
}

// 8 shifted left by 20 is 8388608 characters. The value is compared whole on reading. After the
// replacement, only its size is checked, to keep the failure output short.
TEST(XmlDocumentParse, HugeAttributeValue)
{
    const std::string value(8 << 20, 'v');
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<r a=\"" + value + "\"/>"));
    ASSERT_TRUE(doc.FindElement("r"));
    EXPECT_EQ(doc.GetAttribute("a"), value);
    ASSERT_TRUE(doc.SetAttribute("a", value + "w"));
    EXPECT_EQ(doc.GetAttribute("a").size(), value.size() + 1);
}

}  // namespace
