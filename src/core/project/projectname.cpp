/*
 * Checks a typed project name, turns the typed text into the project name, and tests whether a
 * folder path lies in a project folder; the three functions share no state.
 */
#include "core/project/projectname.h"

using namespace Qt::StringLiterals;

ProjectNameCheck checkProjectName(const QString &typed)
{
    QString upper;
    upper.reserve(typed.size());
    for (QChar c : typed)
        upper += c.toUpper();
    qsizetype from = 0;
    qsizetype to = upper.size();
    // Only blanks are trimmed, so positions count from the first non-blank: "  a$" becomes "A$"
    // and reports Position 2.
    while (from < to && upper[from] == u' ')
        ++from;
    while (to > from && upper[to - 1] == u' ')
        --to;
    const QStringView trimmed = QStringView(upper).mid(from, to - from);

    ProjectNameCheck r;
    r.caption = u"Error in project name"_s;
    if (trimmed.isEmpty()) {
        r.ok = false;
        r.message = u"No project name"_s;
        return r;
    }
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        // A blank left inside after trimming counts as "_", so "MY PROJ" passes.
        const char16_t c = trimmed[i].unicode() == u' ' ? u'_' : trimmed[i].unicode();
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
        if (!allowed) {
            r.ok = false;
            r.position = int(i) + 1;
            r.message = u"Position "_s + QString::number(r.position);
            return r;
        }
    }
    return r;
}

QString projectNameFromTyped(const QString &typed)
{
    QString name = typed;
    // Neither trims nor upper-cases, unlike the check: " ab" becomes "_ab".
    name.replace(u' ', u'_');
    return name;
}

bool isInsideProjectFolder(const QString &folder)
{
    // A plain substring test, so a folder named "x.mpfold" also counts.
    return folder.contains(u".mpf"_s, Qt::CaseSensitive);
}
