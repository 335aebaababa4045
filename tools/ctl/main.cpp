// qxv9ctl entry point: finds the command in the table and runs it.
#include "ctl.h"

#include "platform/user_folders.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

void PrintUsage(std::FILE* to)
{
    std::fputs("usage: qxv9ctl COMMAND [ARGUMENTS]\n       qxv9ctl --help | --version\n\ncommands:\n", to);
    for (const CtlCommand& command : CtlCommands()) {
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
               "--profile N picks a profile other than the current one.\n",
               to);
    std::fputs(AssignFunctionsHelp().c_str(), to);
}

// config.xml's version, the one the window shows.
int PrintVersion()
{
    const std::filesystem::path config = ResourceFolder() / "config.xml";
    const std::string version = LoadDeviceDescriptor(config).version;
    if (version.empty()) {
        std::fprintf(stderr, "qxv9ctl: %s gives no version\n", config.c_str());
        return kExitFailure;
    }
    std::printf("qxv9ctl %s\n", version.c_str());
    return kExitOk;
}

}  // namespace

void CtlContext::Scan()
{
    manager.SetCurrentDeviceType(kServedDeviceType);
    manager.Rescan(filter_list);
}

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
        CtlContext context{HidDeviceManager::Instance(), LoadDeviceDescriptor(ResourceFolder() / "config.xml"), {}};
        context.filter_list = FilterList(context.descriptor.modes);
        return command.run(context, std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "qxv9ctl: unknown command '%s'\n\n", argv[1]);
    PrintUsage(stderr);
    return kExitUsage;
}
