#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The date and time as memos and printouts stamp them: English weekday and month whatever the
// user's language, e.g. "Sat Feb 28 10:12:13 2009".
inline QString stampText(const QDateTime &when)
{
    return QLocale::c().toString(when, QStringLiteral("ddd MMM dd hh:mm:ss yyyy"));
}
