#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// Test classes register themselves with MORLA_TEST(Class); the one main of each test
// executable runs every registered class in turn, so one executable serves a whole subsystem.
namespace morlatest {

using Factory = std::function<std::unique_ptr<QObject>()>;

std::vector<std::pair<const char *, Factory>> &registry();
int runRegisteredTests(int argc, char **argv);

struct Registrar
{
    Registrar(const char *name, Factory f) { registry().emplace_back(name, std::move(f)); }
};

} // namespace morlatest

#define MORLA_TEST(Class)                                                                          \
    static const morlatest::Registrar morlaTestRegistrar_##Class(                                  \
        #Class, [] { return std::unique_ptr<QObject>(new Class); });
