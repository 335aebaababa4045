// XmlDocument speed on large macro-file-like documents, with pugixml's parser
// and writer on the same bytes as the reference.
#include "xmlfiles/xml_document.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

// A macro list like the exchange files, grown to at least `bytes`: many
// elements, each with several attributes, some texts with escapes and
// non-ASCII characters.
std::string MakeDocument(size_t bytes)
{
    // Both the declaration and the root open with CRLF line ends, and every line added after them
    // ends in "\r\n" as well, so the file on disk and the text in memory hold exactly the same
    // bytes.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro_list>\r\n";
    // The test runs before each macro and never inside one, so the text can pass `bytes` by up to
    // one whole macro of 40 items. A request of 0 still yields the declaration and an empty
    // macro_list.
    for (int macro = 0; text.size() < bytes; ++macro) {
        // Each name carries a multi-byte UTF-8 sequence and an escaped ampersand, so both decoding
        // and unescaping are timed. The index attribute repeats the macro number.
        text += "<macro name=\"Macro " + std::to_string(macro) + " caf\xC3\xA9 &amp; co\" index=\"" +
                std::to_string(macro) + "\" loop_type=\"1\" loop_count=\"3\">\r\n";
        for (int item = 0; item < 40; ++item) {
            // The values cycle with the item number. For example, item 15 gives type "0", key
            // "0x19" (decimal 4 + 15 % 20 = 19 behind the prefix), action "release", delay "25", x
            // "105" and y "-15".
            text += "<item type=\"" + std::to_string(item % 3) + "\" key=\"0x" + std::to_string(4 + item % 20) +
                    "\" action=\"" + (item % 2 ? "release" : "press") + "\" delay=\"" +
                    std::to_string(10 + item) + "\" x=\"" + std::to_string(item * 7) + "\" y=\"-" +
                    std::to_string(item) + "\"/>\r\n";
        }
        text += "</macro>\r\n";
    }
    text += "</macro_list>\r\n";
    return text;
}

// Owns one generated text and a temporary folder holding it as doc.xml. The save benchmarks use
// out.xml in the same folder as their target, and the whole folder goes with the fixture.
class Fixture {
public:
    explicit Fixture(size_t bytes) : text_(MakeDocument(bytes))
    {
        // The random number in the folder name keeps two runs at the same time from writing into
        // the same folder.
        folder_ = fs::temp_directory_path() / ("qx-xml-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder_);
        // Binary mode writes the CRLF bytes unchanged, so the file loads and the memory loads
        // parse identical input and report the same byte count.
        std::ofstream(file(), std::ios::binary).write(text_.data(), static_cast<std::streamsize>(text_.size()));
    }
    ~Fixture()
    {
        // This is the error_code overload, so a folder that cannot be removed never throws out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    const std::string& text() const { return text_; }
    fs::path file() const { return folder_ / "doc.xml"; }
    fs::path out() const { return folder_ / "out.xml"; }

private:
    std::string text_;
    fs::path folder_;
};

// Both statics are built the first time this runs, whichever size is asked for, and both live
// until the program exits. Any argument other than 1 gets the 10 MiB document.
Fixture& Document(int megabytes)
{
    static Fixture one(size_t{1} << 20);
    static Fixture ten(size_t{10} << 20);
    return megabytes == 1 ? one : ten;
}

// Throughput is counted as iterations times the generated text's size. For example, 100 iterations
// over the 1 MiB document report 100 MiB.
void Bytes(benchmark::State& state, const Fixture& f)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text().size()));
}

// Loading from a file: read, detect the encoding, parse.
void BM_XmlLoadFile(benchmark::State& state)
{
    const Fixture& f = Document(static_cast<int>(state.range(0)));
    // A new document in each iteration puts construction and teardown inside the timing, as a real
    // load pays them.
    for (auto _ : state) {
        XmlDocument doc;
        if (!doc.LoadFile(f.file()))
            state.SkipWithError("load failed");
        // Keeps the loaded document observable, so the load cannot be optimised away.
        benchmark::DoNotOptimize(doc);
    }
    Bytes(state, f);
}

void BM_PugiLoadFile(benchmark::State& state)
{
    const Fixture& f = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_file(f.file().c_str()))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc);
    }
    Bytes(state, f);
}

// Loading from memory: both copy the buffer, then decode and parse it.
void BM_XmlLoadBytes(benchmark::State& state)
{
    const Fixture& f = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        XmlDocument doc;
        if (!doc.LoadBytes(f.text()))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc);
    }
    Bytes(state, f);
}

void BM_PugiLoadBuffer(benchmark::State& state)
{
    const Fixture& f = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_buffer(f.text().data(), f.text().size()))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc);
    }
    Bytes(state, f);
}

// Load and read every attribute, as an import does. pugixml unescapes while
// parsing; XmlDocument when an attribute is read.
void BM_XmlLoadAndReadAll(benchmark::State& state)
{
    const Fixture& f = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        XmlDocument doc;
        // The load result goes unchecked here; a failed load would only leave nothing to find, and
        // total would stay small.
        doc.LoadBytes(f.text());
        size_t total = 0;
        // The cursor is moved to the root and then inside it; the following FindElement("macro")
        // calls then walk the macros one after another.
        doc.FindElement("macro_list");
        doc.EnterElement();
        while (doc.FindElement("macro")) {
            // Only the lengths are summed, but summing them forces every read, and DoNotOptimize
            // below keeps the total.
            total += doc.GetAttribute("name").size() + doc.GetAttribute("index").size();
            doc.EnterElement();
            while (doc.FindElement("item")) {
                for (const char* name : {"type", "key", "action", "delay", "x", "y"})
                    total += doc.GetAttribute(name).size();
            }
            // Back to the macro level, so the next FindElement("macro") continues among the root's
            // children rather than among the items.
            doc.LeaveElement();
        }
        benchmark::DoNotOptimize(total);
    }
    Bytes(state, f);
}

void BM_PugiLoadAndReadAll(benchmark::State& state)
{
    const Fixture& f = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(f.text().data(), f.text().size());
        size_t total = 0;
        for (pugi::xml_node macro : doc.child("macro_list").children("macro")) {
            // pugixml values are C strings, so strlen stands in for size() on the XmlDocument
            // side; a missing attribute reads as an empty string.
            total += std::strlen(macro.attribute("name").value()) + std::strlen(macro.attribute("index").value());
            for (pugi::xml_node item : macro.children("item")) {
                for (const char* name : {"type", "key", "action", "delay", "x", "y"})
                    total += std::strlen(item.attribute(name).value());
            }
        }
        benchmark::DoNotOptimize(total);
    }
    Bytes(state, f);
}

// Saving a loaded document to a file.
void BM_XmlSaveFile(benchmark::State& state)
{
    const Fixture& f = Document(static_cast<int>(state.range(0)));
    // The document is loaded once, outside the loop, so only the writing is timed; every iteration
    // overwrites the same out.xml.
    XmlDocument doc;
    doc.LoadBytes(f.text());
    for (auto _ : state) {
        if (!doc.SaveFile(f.out()))
            state.SkipWithError("save failed");
    }
    Bytes(state, f);
}

void BM_PugiSaveFile(benchmark::State& state)
{
    const Fixture& f = Document(static_cast<int>(state.range(0)));
    pugi::xml_document doc;
    doc.load_buffer(f.text().data(), f.text().size());
    for (auto _ : state) {
        // format_raw adds no indentation or line breaks, and the indent string is empty, so
        // pugixml writes its most compact output.
        if (!doc.save_file(f.out().c_str(), "", pugi::format_raw))
            state.SkipWithError("save failed");
    }
    Bytes(state, f);
}

// Building a macro file element by element, as an export does.
void BM_XmlBuild(benchmark::State& state)
{
    const int macros = static_cast<int>(state.range(0));
    for (auto _ : state) {
        XmlDocument doc;
        // A document holding only the declaration is the empty starting point to which elements
        // are added.
        doc.SetDocument("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
        // Attributes set after AddElement go on the element just added; EnterElement then makes
        // later additions its children.
        doc.AddElement("macro_list");
        doc.EnterElement();
        for (int m = 0; m < macros; ++m) {
            doc.AddElement("macro");
            doc.SetAttribute("name", "Macro " + std::to_string(m));
            doc.SetAttribute("index", std::to_string(m));
            doc.EnterElement();
            for (int i = 0; i < 40; ++i) {
                doc.AddElement("item");
                doc.SetAttribute("type", "1");
                doc.SetAttribute("key", "0x04");
                doc.SetAttribute("delay", std::to_string(i));
            }
            // Returns to the list level, so the next macro is added as a sibling of this one.
            doc.LeaveElement();
        }
        benchmark::DoNotOptimize(doc.GetDocument().size());
    }
    // 41 counts each macro element plus its 40 items. For example, Arg(100) reports 4100 elements
    // per iteration.
    state.SetItemsProcessed(state.iterations() * macros * 41);
}

void BM_PugiBuild(benchmark::State& state)
{
    const int macros = static_cast<int>(state.range(0));
    for (auto _ : state) {
        pugi::xml_document doc;
        // No XML declaration is written on this side, unlike BM_XmlBuild's SetDocument.
        pugi::xml_node list = doc.append_child("macro_list");
        for (int m = 0; m < macros; ++m) {
            pugi::xml_node macro = list.append_child("macro");
            macro.append_attribute("name") = ("Macro " + std::to_string(m)).c_str();
            macro.append_attribute("index") = std::to_string(m).c_str();
            for (int i = 0; i < 40; ++i) {
                pugi::xml_node item = macro.append_child("item");
                item.append_attribute("type") = "1";
                item.append_attribute("key") = "0x04";
                item.append_attribute("delay") = std::to_string(i).c_str();
            }
        }
        benchmark::DoNotOptimize(doc);
    }
    state.SetItemsProcessed(state.iterations() * macros * 41);
}

}  // namespace

// The arguments are document sizes in MiB, resolved by Document().
BENCHMARK(BM_XmlLoadFile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiLoadFile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlLoadBytes)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiLoadBuffer)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlLoadAndReadAll)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiLoadAndReadAll)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlSaveFile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiSaveFile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
// Here the arguments are macro counts, not document sizes.
BENCHMARK(BM_XmlBuild)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiBuild)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
