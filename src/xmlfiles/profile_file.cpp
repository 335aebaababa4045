/*
 * Reads and writes one profile as XML. BuildProfileDocument writes profile, then profileinfo with
 * the name, and inside it keyitems, Lightitems, Mouse_DPI and Mouse, each only when the file has
 * it or gives one of its keys. ProfileReader reads the same elements either inside profileinfo or
 * directly inside profile. It checks every value, marks each configuration key it reads in
 * `given`, and keeps the first refusal in outcome_. Each read step places the cursor again from
 * the top through EnterPath, so no step depends on where the previous one left it.
 */
#include "xmlfiles/profile_file.h"

#include <algorithm>
#include <limits>

#include "buttons/button_function.h"
#include "platform/text.h"
#include "xmlfiles/xml_document.h"

namespace {

using Path = std::vector<std::string_view>;

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
constexpr int kMaxNumber = std::numeric_limits<int>::max();
// The upper bound of an item's macro_value2.
constexpr int kMaxModifierBits = 0xFF;
// The largest 24-bit value, used as the bound of a lighting row's color_value.
constexpr int kMaxColour = 0xFFFFFF;

// Mouse_DPI's attributes, then the seven children of Mouse.
constexpr ConfigKey kStageKeys[] = {ConfigKey::DpiFlag, ConfigKey::DpiIndex, ConfigKey::DpiCount};
// Each key is written as its own child of Mouse, named by the key's table name, with the number in
// a value attribute.
constexpr ConfigKey kMouseKeys[] = {ConfigKey::ButtonRespondTime, ConfigKey::ReportRate, ConfigKey::SensorFlag,
                                    ConfigKey::LiftoffHeight,     ConfigKey::ScrollFlag, ConfigKey::EsportsFlag,
                                    ConfigKey::LeftButtonLock};

// The three stage attributes, a value and a colour for each stage, and the seven Mouse keys. With
// five stages, for example, this is 3 + 10 + 7 = 20.
constexpr size_t kFileKeyCount = std::size(kStageKeys) + 2 * kDpiStages + std::size(kMouseKeys);

// Filled at compile time in the order BuildProfileDocument writes: the stage attributes, then each
// stage's value key followed by its colour key, then the Mouse keys.
constexpr std::array<ConfigKey, kFileKeyCount> FileKeys()
{
    std::array<ConfigKey, kFileKeyCount> keys{};
    size_t n = 0;
    for (ConfigKey key : kStageKeys)
        keys[n++] = key;
    for (int stage = 0; stage < kDpiStages; ++stage) {
        keys[n++] = DpiValueKey(stage);
        keys[n++] = DpiRgbKey(stage);
    }
    for (ConfigKey key : kMouseKeys)
        keys[n++] = key;
    return keys;
}
constexpr auto kFileKeys = FileKeys();

// Stages count from 0 here and from 1 in the file: stage 0 is DPI1.
std::string DpiElement(int stage)
{
    return "DPI" + std::to_string(stage + 1);
}

// The key's name from the store's table, used as either an attribute name or an element name.
const char* Name(ConfigKey key)
{
    return KeyInfo(key).name;
}

bool Given(const ProfileFile& file, ConfigKey key)
{
    return file.given[static_cast<size_t>(key)];
}

void SetNumber(XmlDocument& doc, std::string_view attribute, int value)
{
    doc.SetAttribute(attribute, std::to_string(value));
}

// Inside the element at `path`, before its first child: each name is the
// first element so named among its siblings, wherever it stands.
bool EnterPath(XmlDocument& doc, const Path& path)
{
    // Each search starts from the top level. On a missing name the cursor stays wherever the
    // search stopped, so callers enter a path again before each lookup.
    doc.ResetPosition();
    for (std::string_view name : path) {
        if (!doc.FindElement(name) || !doc.EnterElement())
            return false;
    }
    return true;
}

// Takes the path by value, so base_ itself is never changed.
Path Extend(Path path, std::string_view name)
{
    path.push_back(name);
    return path;
}

FileOutcome TooMany(std::string_view element, int most)
{
    return {FileStatus::BadContent, std::string(element),
            std::string(element) + " holds more than " + std::to_string(most) + " items"};
}

class ProfileReader {
public:
    ProfileReader(XmlDocument& doc, ProfileFile& file) : doc_(doc), file_(file) {}

    FileOutcome Read()
    {
        file_ = ProfileFile();
        doc_.ResetPosition();
        if (!doc_.FindElement("profile"))
            return {FileStatus::NotValid, {}, "its root element is not profile"};
        // Written files keep everything inside profileinfo; a file without
        // one has the same elements directly inside profile.
        base_ = {"profile"};
        // Entering proves that profileinfo exists; LeaveElement then makes it current again so its
        // name attribute can be read. Without profileinfo the name stays empty.
        if (EnterPath(doc_, {"profile", "profileinfo"})) {
            base_.push_back("profileinfo");
            doc_.LeaveElement();
            if (!ReadTextAttribute(doc_, "profileinfo", "name", file_.name, outcome_))
                return outcome_;
            file_.name = WithoutControlCharacters(file_.name);
        }
        // Keys, then lighting, then stages, then Mouse; the first one that refuses ends the read
        // with its outcome.
        if (!ReadKeys() || !ReadLights() || !ReadStages() || !ReadMouse())
            return outcome_;
        // Not even an empty keyitems: nothing says this is a profile.
        const bool any_value = std::find(file_.given.begin(), file_.given.end(), true) != file_.given.end();
        // has_keys and has_lights are set by the elements alone, so an empty keyitems is enough. A
        // file with only profileinfo and its name is refused, naming profileinfo or profile as the
        // element.
        if (!file_.has_keys && !file_.has_lights && !any_value)
            return {FileStatus::BadContent, std::string(base_.back()), "the file holds no profile settings"};
        return {};
    }

private:
    bool ReadKeys()
    {
        // Without keyitems, has_keys stays false and keys stays empty.
        if (!EnterPath(doc_, Extend(base_, "keyitems")))
            return true;
        file_.has_keys = true;
        for (int n = 1; doc_.FindElement("item"); ++n) {
            // At most one item per button position.
            if (n > kButtonPositions) {
                outcome_ = TooMany("keyitems", kButtonPositions);
                return false;
            }
            const std::string element = "keyitems/item " + std::to_string(n);
            KeyMacroData& key = file_.keys.emplace_back();
            // key_code runs from 1 to kButtonPositions. macro_type may be any non-negative int
            // here and is narrowed below.
            if (!ReadNumberAttribute(doc_, element, "key_code", 1, kButtonPositions, key.key_code, outcome_)
                || !ReadNumberAttribute(doc_, element, "macro_type", 0, kMaxNumber, key.macro_type, outcome_)
                || !ReadNumberAttribute(doc_, element, "macro_value", 0, kMaxNumber, key.macro_value, outcome_)
                || !ReadNumberAttribute(doc_, element, "macro_value2", 0, kMaxModifierBits, key.macro_value2,
                                        outcome_)
                || !ReadNumberAttribute(doc_, element, "macro_value3", 0, kMaxNumber, key.macro_value3, outcome_)
                || !ReadTextAttribute(doc_, element, "macro_desc", key.macro_desc, outcome_))
                return false;
            // As the name: an export could not write them back.
            key.macro_desc = WithoutControlCharacters(key.macro_desc);
            // A macro_type of 0 is allowed as it is; any other value must be a button function.
            if (key.macro_type != 0 && !IsButtonFunction(key.macro_type))
                return RefuseAttribute(element, "macro_type", doc_.GetAttribute("macro_type"),
                                       "macro_type is not a button function", outcome_);
            const auto same = [&key](const KeyMacroData& other) { return other.key_code == key.key_code; };
            // The new item is already in keys, so a count above one means an earlier item has the
            // same key_code.
            if (std::count_if(file_.keys.begin(), file_.keys.end(), same) > 1)
                return RefuseAttribute(element, "key_code", doc_.GetAttribute("key_code"),
                                       "another item has the same key_code", outcome_);
        }
        return true;
    }

    bool ReadLights()
    {
        // Lightitems is found among the children of the base element, wherever it stands.
        if (!EnterPath(doc_, base_) || !doc_.FindElement("Lightitems"))
            return true;
        const ConfigKeyInfo& mode = KeyInfo(ConfigKey::LightMode);
        file_.has_lights = true;
        // The element's own light_mode is checked before its items, against the same range as
        // theirs.
        if (!ReadNumberAttribute(doc_, "Lightitems", "light_mode", mode.min, mode.max, file_.light_mode, outcome_))
            return false;
        doc_.EnterElement();
        // At most one row per mode: a mode range of 0 to 3, for example, allows 4 items.
        const int most = mode.max - mode.min + 1;
        for (int n = 1; doc_.FindElement("item"); ++n) {
            if (n > most) {
                outcome_ = TooMany("Lightitems", most);
                return false;
            }
            const std::string element = "Lightitems/item " + std::to_string(n);
            LightData& light = file_.lights.emplace_back();
            if (!ReadNumberAttribute(doc_, element, "light_mode", mode.min, mode.max, light.mode, outcome_)
                || !ReadNumberAttribute(doc_, element, "brightness", 0, kMaxNumber, light.brightness, outcome_)
                || !ReadNumberAttribute(doc_, element, "speed", 0, kMaxNumber, light.speed, outcome_)
                || !ReadNumberAttribute(doc_, element, "direction", 0, kMaxNumber, light.direction, outcome_)
                || !ReadNumberAttribute(doc_, element, "colorful", 0, kMaxNumber, light.colorful, outcome_)
                || !ReadNumberAttribute(doc_, element, "colorindex", 0, kMaxNumber, light.colorindex, outcome_)
                || !ReadNumberAttribute(doc_, element, "color_value", 0, kMaxColour, light.color_value, outcome_))
                return false;
            const auto same = [&light](const LightData& other) { return other.mode == light.mode; };
            // As for keys, a count above one means an earlier row has the same mode.
            if (std::count_if(file_.lights.begin(), file_.lights.end(), same) > 1)
                return RefuseAttribute(element, "light_mode", doc_.GetAttribute("light_mode"),
                                       "another item has the same light_mode", outcome_);
        }
        return true;
    }

    bool ReadStages()
    {
        if (!EnterPath(doc_, base_) || !doc_.FindElement("Mouse_DPI"))
            return true;
        // Once Mouse_DPI exists, each stage attribute is required; a missing one reaches ReadValue
        // as empty text.
        for (ConfigKey key : kStageKeys) {
            if (!ReadValue("Mouse_DPI", Name(key), key))
                return false;
        }
        const Path stages = Extend(base_, "Mouse_DPI");
        for (int stage = 0; stage < kDpiStages; ++stage) {
            const std::string element = DpiElement(stage);
            // Entering Mouse_DPI again for each stage lets the DPIn elements stand in any order. A
            // missing DPIn element is skipped.
            if (!EnterPath(doc_, stages) || !doc_.FindElement(element))
                continue;
            // Once a DPIn element exists, it needs both value and color.
            if (!ReadValue("Mouse_DPI/" + element, "value", DpiValueKey(stage))
                || !ReadValue("Mouse_DPI/" + element, "color", DpiRgbKey(stage)))
                return false;
        }
        return true;
    }

    bool ReadMouse()
    {
        const Path mouse = Extend(base_, "Mouse");
        for (ConfigKey key : kMouseKeys) {
            // A missing Mouse element, or a missing child for a key, skips that key. Entering
            // again for each key lets the children stand in any order.
            if (!EnterPath(doc_, mouse) || !doc_.FindElement(Name(key)))
                continue;
            if (!ReadValue("Mouse/" + std::string(Name(key)), "value", key))
                return false;
        }
        return true;
    }

    // A configuration value from `attribute` of the current element.
    bool ReadValue(const std::string& element, std::string_view attribute, ConfigKey key)
    {
        const std::string text = doc_.GetAttribute(attribute);
        int value = 0;
        // The text must parse as a whole number before CheckKeptValue sees it. Either refusal
        // names the element, the attribute and the text.
        if (!ParseWholeNumber(text, value))
            return RefuseAttribute(element, attribute, text, std::string(Name(key)) + " takes a whole number",
                                   outcome_);
        std::string why;
        if (!CheckKeptValue(key, value, why))
            return RefuseAttribute(element, attribute, text, why, outcome_);
        // A key counts as given only after its value has passed both checks.
        file_.config.Set(key, value);
        file_.given[static_cast<size_t>(key)] = true;
        return true;
    }

    XmlDocument& doc_;
    ProfileFile& file_;
    // Either {"profile"} or {"profile", "profileinfo"}: the element whose children hold the
    // sections.
    Path base_;
    FileOutcome outcome_;
};

}  // namespace

std::span<const ConfigKey> ProfileFileKeys()
{
    // The span refers to the constexpr array, which lives for the whole program.
    return kFileKeys;
}

void BuildProfileDocument(const ProfileFile& file, XmlDocument& doc)
{
    // Sections always go inside profileinfo, which is written even when the name is empty. Each
    // LeaveElement makes the section just written current again, so the next section is added
    // after it.
    doc.SetDocument(kDeclaration);
    doc.AddElement("profile");
    doc.EnterElement();
    doc.AddElement("profileinfo");
    doc.SetAttribute("name", file.name);
    doc.EnterElement();

    if (file.has_keys) {
        doc.AddElement("keyitems");
        doc.EnterElement();
        for (const KeyMacroData& key : file.keys) {
            doc.AddElement("item");
            SetNumber(doc, "key_code", key.key_code);
            SetNumber(doc, "macro_type", key.macro_type);
            SetNumber(doc, "macro_value", key.macro_value);
            SetNumber(doc, "macro_value2", key.macro_value2);
            SetNumber(doc, "macro_value3", key.macro_value3);
            doc.SetAttribute("macro_desc", key.macro_desc);
        }
        doc.LeaveElement();
    }

    if (file.has_lights) {
        doc.AddElement("Lightitems");
        // Set before EnterElement, while Lightitems is still the current element.
        SetNumber(doc, "light_mode", file.light_mode);
        doc.EnterElement();
        for (const LightData& light : file.lights) {
            doc.AddElement("item");
            SetNumber(doc, "light_mode", light.mode);
            SetNumber(doc, "brightness", light.brightness);
            SetNumber(doc, "speed", light.speed);
            SetNumber(doc, "direction", light.direction);
            SetNumber(doc, "colorful", light.colorful);
            SetNumber(doc, "colorindex", light.colorindex);
            SetNumber(doc, "color_value", light.color_value);
        }
        doc.LeaveElement();
    }

    // Written when any of its three attributes is given, and only with the attributes that are
    // given.
    if (std::any_of(std::begin(kStageKeys), std::end(kStageKeys), [&](ConfigKey k) { return Given(file, k); })) {
        doc.AddElement("Mouse_DPI");
        for (ConfigKey key : kStageKeys) {
            if (Given(file, key))
                SetNumber(doc, Name(key), file.config.Get(key));
        }
        doc.EnterElement();
        for (int stage = 0; stage < kDpiStages; ++stage) {
            // A stage gets a DPIn element when its value or its colour is given, and that element
            // holds only those attributes.
            if (!Given(file, DpiValueKey(stage)) && !Given(file, DpiRgbKey(stage)))
                continue;
            doc.AddElement(DpiElement(stage));
            if (Given(file, DpiValueKey(stage)))
                SetNumber(doc, "value", file.config.dpi[static_cast<size_t>(stage)]);
            if (Given(file, DpiRgbKey(stage)))
                SetNumber(doc, "color", file.config.rgb[static_cast<size_t>(stage)]);
        }
        doc.LeaveElement();
    }

    // Written when at least one Mouse key is given; each given key gets its own child.
    if (std::any_of(std::begin(kMouseKeys), std::end(kMouseKeys), [&](ConfigKey k) { return Given(file, k); })) {
        doc.AddElement("Mouse");
        doc.EnterElement();
        for (ConfigKey key : kMouseKeys) {
            if (!Given(file, key))
                continue;
            doc.AddElement(Name(key));
            SetNumber(doc, "value", file.config.Get(key));
        }
        doc.LeaveElement();
    }
}

FileOutcome ReadProfileFile(const std::filesystem::path& path, ProfileFile& file)
{
    XmlDocument doc;
    FileOutcome outcome = LoadExchangeFile(path, doc);
    // A load failure is returned as it is, before `file` is touched.
    if (!outcome.Ok())
        return outcome;
    return ProfileReader(doc, file).Read();
}

FileOutcome ParseProfileFile(std::string_view bytes, ProfileFile& file)
{
    XmlDocument doc;
    FileOutcome outcome = LoadExchangeBytes(bytes, doc);
    if (!outcome.Ok())
        return outcome;
    return ProfileReader(doc, file).Read();
}
