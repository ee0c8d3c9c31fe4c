#include "core/platform/dbase/dbffield.h"

#include "core/platform/codepage.h"

using namespace Qt::StringLiterals;

DbfField DbfField::integer(const QString &name)
{
    return DbfField{name, Type::Integer, integerWidth, 0};
}

DbfField DbfField::string(const QString &name, int size)
{
    return DbfField{name, Type::String, size, 0};
}

bool DbfField::checkName(const QString &name, QString *why)
{
    auto fail = [&](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (name.isEmpty())
        return fail(u"A column name cannot be empty."_s);
    if (name.size() > maxNameLength)
        return fail(u"The column name \""_s + name + u"\" is longer than "_s +
                    QString::number(maxNameLength) + u" characters."_s);
    // dBase and the programs that read its tables take letters, digits and "_" only, and
    // the name is stored in the table's code page.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool letter = c.isLetter();
        const bool allowed = letter || (i > 0 && (c.isDigit() || c == u'_'));
        if (!allowed || !cp1252::canEncode(QStringView(&c, 1))) {
            if (i == 0)
                return fail(u"The column name \""_s + name + u"\" must begin with a letter."_s);
            return fail(u"The column name \""_s + name + u"\" contains \""_s + c +
                        u"\"; only letters, digits and \"_\" are allowed."_s);
        }
    }
    return true;
}
