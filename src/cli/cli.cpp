#include "cli/cli.h"

using namespace Qt::StringLiterals;

namespace cli {

std::vector<Command> &commands()
{
    static std::vector<Command> c;
    return c;
}

int fail(Io &io, const QString &message)
{
    io.err << u"morla-cli: "_s << message << Qt::endl;
    return 1;
}

} // namespace cli
