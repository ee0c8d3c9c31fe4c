#include "support/core/testregistry.h"

#include <QApplication>

// The windows' tests run on a widget application (headless, on the offscreen platform).
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return morlatest::runRegisteredTests(argc, argv);
}
