// qxv9ctl entry point: finds the command in the table and runs it.
#include "ctl.h"

#include "platform/text.h"
#include "platform/user_folders.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Prints one line per entry of CtlCommands: its name, a space and its arguments text, padded to 34
// columns, then its summary. After those come the fixed help text and the assign-functions help.
void PrintUsage(std::FILE* to)
{
    std::fputs("usage: qxv9ctl COMMAND [ARGUMENTS]\n       qxv9ctl --help | --version\n\ncommands:\n", to);
    for (const CtlCommand& command : CtlCommands()) {
        // `*command.arguments` tests the first character, so a command with an empty arguments
        // string gets no trailing space before the padding.
        const std::string head = std::string(command.name) + (*command.arguments ? " " : "") + command.arguments;
        std::fprintf(to, "  %-34s %s\n", head.c_str(), command.summary);
    }
    std::fputs("\nexit status: 0 done, 1 no mouse, no answer, a failed command or a file that\n"
               "cannot be read or written, 2 usage error or a file that is not a valid profile\n"
               "or macro file (the reason on standard error)\n"
               "config.xml is read from the program's folder (../share/qx-v9 when installed);\n"
               "--version prints its version. read, apply, set, monitor, the file commands and\n"
               "dump-macro-image use the program's database (Documents/QX-V9 MouseDbFiles/db/\n"
               "QX-V9_data_qvd.db) unless --db FOLDER/db/NAME_data_qvd.db names another one;\n"
               "only read makes a database that is not there yet. --profile N picks a profile\n"
               "other than the current one. apply and read wait (at most 10 s) while another\n"
               "program talks to the mouse. read leaves a profile whose changes the mouse has\n"
               "not received yet as it is and exits 1: apply sends them, read --discard takes\n"
               "the mouse's values.\n",
               to);
    std::fputs(AssignFunctionsHelp().c_str(), to);
}

// config.xml's version, the one the window shows.
int PrintVersion()
{
    // Reads the same config.xml that main loads for commands, from ResourceFolder.
    const std::filesystem::path config = ResourceFolder() / "config.xml";
    const std::string version = LoadDeviceDescriptor(config).version;
    // A descriptor that yields an empty version, whether from a missing or an unreadable file,
    // makes --version fail with exit 1 and a message on stderr.
    if (version.empty()) {
        std::fprintf(stderr, "qxv9ctl: %s gives no version\n", config.c_str());
        return kExitFailure;
    }
    std::printf("qxv9ctl %s\n", version.c_str());
    return kExitOk;
}

}  // namespace

// The device type is set before Rescan, so the scan uses it together with the filter list that
// main builds from the descriptor's modes.
void CtlContext::Scan()
{
    manager.SetCurrentDeviceType(kServedDeviceType);
    manager.Rescan(filter_list);
}

// Returns true only when config.xml was read. The Missing state gets its own message; every other
// unread state is reported as damaged, with the descriptor's damage text made printable.
bool CtlContext::DescriptorUsable()
{
    if (descriptor.state == DescriptorState::Read)
        return true;
    const std::string file = (ResourceFolder() / "config.xml").string();
    if (descriptor.state == DescriptorState::Missing)
        std::fprintf(err, "qxv9ctl: %s is missing, so no mouse can be recognised; reinstall the program\n",
                     file.c_str());
    else
        std::fprintf(err, "qxv9ctl: %s is damaged (%s), so no mouse can be recognised; reinstall the program\n",
                     file.c_str(), PrintableText(descriptor.damage).c_str());
    return false;
}

// Returns true only when it printed a runtime-folder problem. FindMouse prints its generic "no
// mouse found" line only when this returns false, so the user gets one reason, not two.
bool TellRuntimeFolderProblem(CtlContext& context)
{
    const RuntimeFolderCheck runtime = CheckRuntimeFolder();
    if (runtime.usable())
        return false;
    std::fprintf(context.err,
                 "qxv9ctl: the runtime folder %s cannot be used: %s; virtual mice are not looked for there and "
                 "no mouse can be locked\n",
                 PrintableText(runtime.folder.string()).c_str(), RuntimeFolderProblemText(runtime.problem));
    return true;
}

// Accepts only 1 to 9 ASCII digits, so the value is at most 999999999 and fits an int. Signs,
// blanks and an empty string fail, and `value` is left untouched on failure.
bool ParseCount(std::string_view text, int& value)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    value = ParseDecimal(text);
    return true;
}

std::string PrintableText(std::string_view text)
{
    const std::string valid = Utf16ToUtf8(Utf8ToUtf16(text));
    std::string out;
    out.reserve(valid.size());
    // Bytes below 0x20 and 0x7F become "\xNN". A C1 control, 0xC2 followed by 0x80..0x9F, becomes
    // one escape of its second byte: C2 85 gives "\x85". Every other byte, including the other
    // multibyte UTF-8 sequences, is copied unchanged.
    for (size_t i = 0; i < valid.size(); ++i) {
        unsigned code = static_cast<unsigned char>(valid[i]);
        // A C1 control is 0xC2 0x80..0x9F in UTF-8.
        const bool c1 = code == 0xC2 && i + 1 < valid.size() && static_cast<unsigned char>(valid[i + 1]) < 0xA0;
        if (c1)
            code = static_cast<unsigned char>(valid[++i]);
        if (code >= 0x20 && code != 0x7F && !c1) {
            out += valid[i];
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
        out += escaped;
    }
    return out;
}

bool ParseMacroId(CtlContext& context, std::string_view text, int& id)
{
    // Zero passes ParseCount but is rejected here. Because of the 9-digit limit, very long numbers
    // are reported with this same message.
    if (ParseCount(text, id) && id > 0)
        return true;
    std::fprintf(context.err, "qxv9ctl: a macro id is a number from 1 on, not '%.*s'\n", int(text.size()), text.data());
    return false;
}

// Only argv[1] chooses what happens. With no arguments, usage goes to stderr with exit 2. --help,
// -h and help print usage to stdout with exit 0.
int main(int argc, char** argv)
{
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0) {
        PrintUsage(stdout);
        return kExitOk;
    }
    if (std::strcmp(argv[1], "--version") == 0)
        return PrintVersion();
    for (const CtlCommand& command : CtlCommands()) {
        if (std::strcmp(argv[1], command.name) != 0)
            continue;
        // The context is built only once a command name has matched, so config.xml is loaded and
        // the device manager obtained only for real commands. A missing or damaged descriptor is
        // not refused here; DescriptorUsable reports it when a command needs the mouse.
        CtlContext context{HidDeviceManager::Instance(), LoadDeviceDescriptor(ResourceFolder() / "config.xml"), {}};
        context.filter_list = FilterList(context.descriptor.modes);
        // The command gets every argument after its name, starting at argv[2].
        return command.run(context, std::vector<std::string>(argv + 2, argv + argc));
    }
    // An unknown command prints its name, then the full usage on stderr, and exits 2.
    std::fprintf(stderr, "qxv9ctl: unknown command '%s'\n\n", argv[1]);
    PrintUsage(stderr);
    return kExitUsage;
}
