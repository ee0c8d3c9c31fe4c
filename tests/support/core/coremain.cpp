#include "support/core/testregistry.h"

#include <QGuiApplication>

// The core's tests need fonts and text documents but never a widget.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    return morlatest::runRegisteredTests(argc, argv);
}
