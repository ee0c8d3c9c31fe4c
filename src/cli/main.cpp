#include "cli/cli.h"
#include "core/platform/memorytuning.h"

#include <QCoreApplication>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Qt's own warnings (a missing runtime folder, fonts of the offscreen platform) are not the
// user's business on the command line; MORLA_CLI_DEBUG=1 shows them.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtFatalMsg || qEnvironmentVariableIsSet("MORLA_CLI_DEBUG"))
        fprintf(stderr, "%s\n", qPrintable(msg));
}

// Whether the subcommand of argv runs in the text module: one built there alone, or one given
// the option that needs the module.
bool runsInTextModule(int argc, char **argv)
{
    for (const cli::Command &c : cli::commands()) {
        if (std::strcmp(c.name, argv[1]) != 0)
            continue;
        if (!c.run)
            return true;
        for (int i = 2; c.textOption && i < argc; ++i) {
            if (std::strcmp(argv[i], c.textOption) == 0)
                return true;
        }
        return false;
    }
    return false;
}

// Loads the text module and hands this run to it. The module lies beside this program in the
// build folder, and in the program folder (MORLA_CLI_MODULE_DIR, relative to this program's
// folder) when installed; nothing else is searched.
int runInTextModule(int argc, char **argv)
{
    namespace fs = std::filesystem;
    const char *const file = "morla-cli-text.so";
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !self.is_absolute()) {
        // Never the working folder: a module found there would run as this program.
        fprintf(stderr,
                "morla-cli: the subcommand \"%s\" needs to know where morla-cli lies, and "
                "/proc/self/exe does not say (%s)\n",
                argv[1], ec ? ec.message().c_str() : self.c_str());
        return 1;
    }
    const fs::path dir = self.parent_path();
    const fs::path installed = (dir / MORLA_CLI_MODULE_DIR / file).lexically_normal();
    for (const fs::path &path : {dir / file, installed}) {
        if (!fs::exists(path, ec))
            continue;
        void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            fprintf(stderr,
                    "morla-cli: the subcommand \"%s\" needs %s, which cannot be loaded: %s\n",
                    argv[1], path.c_str(), dlerror());
            return 1;
        }
        using Entry = int (*)(int, char **);
        const auto entry = reinterpret_cast<Entry>(dlsym(module, "morlaCliTextMain"));
        if (!entry) {
            fprintf(stderr, "morla-cli: %s is not Morla's text module: %s\n", path.c_str(),
                    dlerror());
            return 1;
        }
        return entry(argc, argv);
    }
    fprintf(stderr,
            "morla-cli: the subcommand \"%s\" needs %s, which is missing; reinstall Morla\n",
            argv[1], installed.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    keepFreedMemoryForReuse();
    qInstallMessageHandler(quietMessages);
    if (argc > 1 && runsInTextModule(argc, argv))
        return runInTextModule(argc, argv);
    QCoreApplication app(argc, argv);
    return cli::runApplication();
}
