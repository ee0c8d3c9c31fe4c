#include "support/core/testregistry.h"

#include <QCoreApplication>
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

namespace morlatest {

// Runs every registered test class. "-class Name" runs only that class; the other arguments go
// to QTest as usual (for example a test function's name). The caller has made the application
// object: a QGuiApplication for the core's tests, a QApplication for the windows'.
int runRegisteredTests(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("VorneTest"));
    QCoreApplication::setApplicationName(QStringLiteral("MorlaTest"));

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

} // namespace morlatest
