#include "cli/cli.h"

using namespace Qt::StringLiterals;

namespace cli {

std::vector<Command> &commands()
{
    static std::vector<Command> c;
    return c;
}

namespace {
bool inUse = false;
} // namespace

void setProjectInUse()
{
    inUse = true;
}

bool projectInUse()
{
    return inUse;
}

int fail(Io &io, const QString &message)
{
    io.err << u"morla-cli: "_s << message << Qt::endl;
    return 1;
}

QString oneLine(const QString &message, const QString &caption)
{
    QString text = message;
    text.replace(u"\n\n"_s, u": "_s).replace(u'\n', u' ');
    return caption.isEmpty() ? text : caption + u": "_s + text;
}

} // namespace cli
