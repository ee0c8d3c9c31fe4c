#include "support/testregistry.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include <cstring>

namespace morlatest {

std::vector<std::pair<const char *, Factory>> &registry()
{
    static std::vector<std::pair<const char *, Factory>> r;
    return r;
}

} // namespace morlatest

// Runs every registered test class. "-class Name" runs only that class; the other arguments go
// to QTest as usual (for example a test function's name).
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    app.setOrganizationName(QStringLiteral("VorneTest"));
    app.setApplicationName(QStringLiteral("MorlaTest"));

    const char *only = nullptr;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-class") == 0 && i + 1 < argc) {
            only = argv[++i];
            continue;
        }
        args.push_back(argv[i]);
    }
    int failed = 0;
    for (auto &[name, make] : morlatest::registry()) {
        if (only && std::strcmp(only, name) != 0)
            continue;
        std::unique_ptr<QObject> test = make();
        failed += QTest::qExec(test.get(), int(args.size()), args.data());
    }
    return failed == 0 ? 0 : 1;
}
