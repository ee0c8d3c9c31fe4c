#pragma once

#include <QString>

// The program's name as captions, the About box and questions show it.
inline QString programTitle()
{
    return QStringLiteral("Velmoran Morla");
}
