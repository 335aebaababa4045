// Random damage to valid documents: loading and using them never crashes,
// and edits keep the element index in step with the text.
#include "xmlfiles/xml_document.h"

#include "xml_test_util.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

const std::vector<std::string> kNames = {"config", "device", "mouse", "mode", "software", "profile",
                                         "item", "a", "b", "r", "e", "x"};
const std::vector<std::string> kAttributes = {"name", "value", "vid", "v", "a", "x", "k"};
const std::vector<std::string> kValues = {"", "1", "0xF5A1", "<&>'\"", "\u00e9\u20ac\U0001F600",
                                          "a\xFF" "b", "&amp;lt;", "line\r\nbreak"};
// The s suffix keeps the embedded null byte; a plain "\0" would become an empty std::string when
// converted.
const std::vector<std::string> kInserts = {"<", ">", "/>", "\"", "'", "=", "&", "&#x", "&#1114112;",
                                           "</a>", "<a>", "<!--", "-->", "<![CDATA[", "]]>", "<?",
                                           "?>", "<!DOCTYPE r [", "]>", "\0"s, "\xEF\xBB\xBF",
                                           "\xFF\xFE", "\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xED\xA0\x80"};

std::vector<std::string> BaseDocuments()
{
    const std::string descriptor =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<config>\r\n\t<device>\r\n"
        "\t\t<mouse name=\"QX-V9\" device_type=\"101\" device_attr=\"QX-V9\">\r\n"
        "\t\t\t<mode value=\"0\" desc=\"cable\" vid=\"0x3554\" pid=\"0xF5A1\" hid_interface=\"&amp;MI_01\"/>\r\n"
        "\t\t\t<mode value=\"1\" desc=\"receiver\" vid=\"0x3554\" pid=\"0xF5A2\"/>\r\n"
        "\t\t</mouse>\r\n\t</device>\r\n\t<software caption=\"c\" version=\"1.2.0.1\">\r\n"
        "\t\t<website url=\"x\"/>\r\n\t</software>\r\n</config>\r\n";
    const std::string mixed =
        "<!DOCTYPE r [<!ENTITY e \"v\">]><!-- c --><r a='1' b=\"&lt;&#233;\"><![CDATA[<x>]]>"
        "<?pi x?><e v=\"\xC3\xA9\"><x/></e>text<item k=\"1\"/><item k=\"2\"></item></r>";
    return {
        descriptor,
        "\xEF\xBB\xBF" + mixed,
        "\xFF\xFE" + Utf16Bytes(u"<r><e v=\"\u00e9\"/><item k=\"\U0001F600\"/></r>", false),
        "\xFE\xFF" + Utf16Bytes(u"<r><e v=\"\u00e9\"/><item k=\"x\"/></r>", true),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><e v=\"\xE9\"/></r>",
        "<r><e v=\"\xE9\x80\"/><a><b><x/></b></a></r>",
    };
}

// Applies 1 to 4 random damage steps to a copy of the bytes: overwrite a byte, insert a fragment
// from kInserts, erase up to 15 bytes, truncate, copy a slice of up to 31 bytes back in, or
// overwrite a byte with a markup character. For example, rng() % 4 == 2 gives three steps.
std::string Mutate(std::string bytes, std::mt19937& rng)
{
    const int count = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < count; ++i) {
        // The position can equal the size, so insertions can land at the very end; the cases that
        // overwrite a byte check for this themselves.
        const size_t at = bytes.empty() ? 0 : rng() % (bytes.size() + 1);
        switch (rng() % 6) {
        case 0:
            if (at < bytes.size())
                bytes[at] = static_cast<char>(rng());
            break;
        case 1:
            bytes.insert(at, kInserts[rng() % kInserts.size()]);
            break;
        case 2:
            // erase clips the count to the end of the string, so a long erase near the end just
            // truncates.
            bytes.erase(at, rng() % 16);
            break;
        case 3:
            // At the end of the string this leaves it unchanged.
            bytes.resize(at);
            break;
        case 4:
            // substr clips the length to what is left after the start, and a start equal to the
            // size yields an empty slice, so this never throws.
            bytes.insert(at, bytes.substr(rng() % (bytes.size() + 1), rng() % 32));
            break;
        default:
            if (at < bytes.size())
                bytes[at] = "<>\"'/&=!?-[]"[rng() % 12];
        }
    }
    return bytes;
}

template <typename T>
const T& Pick(const std::vector<T>& items, std::mt19937& rng)
{
    // The vector must not be empty, or the modulo divides by zero.
    return items[rng() % items.size()];
}

// Random navigation and edits. Elements are only added below the root, so
// a well-formed document stays well-formed.
void Edit(XmlDocument& doc, std::mt19937& rng)
{
    // Counts the element levels entered minus those left, using each call's return value. This
    // lets AddElement run only inside at least one entered element.
    int depth = 0;
    for (int step = 0; step < 40; ++step) {
        switch (rng() % 7) {
        case 0:
        case 1:
            doc.FindElement(Pick(kNames, rng));
            break;
        case 2:
            depth += doc.EnterElement();
            break;
        case 3:
            depth -= doc.LeaveElement();
            break;
        case 4:
            doc.GetAttribute(Pick(kAttributes, rng));
            break;
        case 5:
            if (depth > 0)
                doc.AddElement(Pick(kNames, rng));
            break;
        default:
            doc.SetAttribute(Pick(kAttributes, rng), Pick(kValues, rng));
        }
    }
}

// The same read-only walk on two documents must see the same things.
void ExpectSameReads(XmlDocument& edited, XmlDocument& fresh, std::mt19937& rng)
{
    // Each step draws from rng once for both documents, so they get the identical call sequence. A
    // failed ASSERT ends only this helper, not the calling test.
    for (int step = 0; step < 200; ++step) {
        const std::string& name = Pick(kNames, rng);
        const std::string& attribute = Pick(kAttributes, rng);
        switch (rng() % 4) {
        case 0:
            ASSERT_EQ(edited.FindElement(name), fresh.FindElement(name)) << step;
            break;
        case 1:
            ASSERT_EQ(edited.EnterElement(), fresh.EnterElement()) << step;
            break;
        case 2:
            ASSERT_EQ(edited.LeaveElement(), fresh.LeaveElement()) << step;
            break;
        default:
            ASSERT_EQ(edited.GetAttribute(attribute), fresh.GetAttribute(attribute)) << step;
        }
    }
}

TEST(XmlDocumentMutation, DamagedDocumentsNeverBreakTheDocument)
{
    // A fixed seed makes every round reproducible.
    std::mt19937 rng(20240611);
    const std::vector<std::string> bases = BaseDocuments();
    TempFolder folder;
    int loaded = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::string bytes = Mutate(Pick(bases, rng), rng);
        XmlDocument doc;
        // Edit runs even when loading fails, so calls on a document that did not load are
        // exercised too.
        const bool well_formed = doc.LoadBytes(bytes);
        loaded += well_formed;
        Edit(doc, rng);
        if (!well_formed)
            continue;

        // Every failure below is reported with the edited text.
        SCOPED_TRACE(doc.GetDocument());
        XmlDocument fresh;
        // Parsing the edited text from scratch gives an index built only from the text. If the
        // edits left the original index out of step, the reads below differ.
        ASSERT_TRUE(fresh.SetDocument(doc.GetDocument())) << fresh.ResultLog();
        // Edit left doc somewhere in its tree, while fresh starts at the beginning; both walks
        // must start from the same place.
        doc.ResetPosition();
        ExpectSameReads(doc, fresh, rng);

        // Saving and reloading a file is slower, so only one round in 25 does it, 800 of the
        // 20000.
        if (round % 25 == 0) {
            ASSERT_TRUE(doc.SaveFile(folder / "saved.xml")) << doc.ResultLog();
            // A character the file's encoding cannot hold is written as '?',
            // which may well break the markup; anything else reads back as it was.
            XmlDocument again;
            const bool reloaded = again.LoadFile(folder / "saved.xml");
            // Only when the save log reports no conversion_loss must the file reload and give back
            // the same text.
            if (doc.ResultLog().find("conversion_loss") == std::string::npos) {
                EXPECT_TRUE(reloaded) << again.ResultLog();
                EXPECT_EQ(again.GetDocument(), doc.GetDocument());
            }
        }
    }
    // The damage must leave enough documents readable for the edit checks to mean something.
    EXPECT_GT(loaded, 3000) << loaded;
}

}  // namespace
