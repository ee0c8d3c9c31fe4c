/*
 * Checks and applies changes to the user's variable columns of a variable table. Typed sizes are
 * normalised by readSizeText, then the name and size refusals decide whether a column may be made,
 * and variableField turns an accepted name and size into a DbfField. addVariables and
 * removeVariables build the complete new column list and pass it to rebuildVariableTable, which
 * copies the rows into a table of that layout; every check runs before that call. The program's
 * five base columns are told apart by name, compared without regard to letter case.
 */
#include "core/variables/variableschema.h"

#include "core/platform/dbase/dbftable.h"
#include "core/variables/variabletable.h"

using namespace Qt::StringLiterals;

namespace {

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

bool readSizeText(const QString &typed, QString *sizeText)
{
    // Blanks anywhere are dropped, so " 0 07 " gives the digits "007" and then the size "7"; a
    // sign, a point or a letter refuses the text, and text of blanks alone has no digits and is
    // refused.
    QString digits;
    for (QChar c : typed) {
        if (c.isSpace())
            continue;
        if (c < u'0' || c > u'9')
            return false;
        digits.append(c);
    }
    if (digits.isEmpty())
        return false;
    // "007" and "7" are the same size, and "00" is the numerical "0".
    qsizetype first = 0;
    // The loop stops at the last digit, so at least one digit is kept: "000" becomes "0".
    while (first < digits.size() - 1 && digits[first] == u'0')
        ++first;
    *sizeText = digits.mid(first);
    return true;
}

QString sizeRefusal(const QString &sizeText)
{
    bool ok = false;
    // A number too large for an int fails toInt and is refused like any size above the maximum;
    // "0" passes and means an integer column.
    const int size = sizeText.toInt(&ok);
    if (ok && size >= 0 && size <= DbfField::maxStringSize)
        return {};
    return u"An alphabetical variable holds at most "_s + QString::number(DbfField::maxStringSize) +
           u" characters; the size "_s + sizeText + u" is too large."_s;
}

QString variableNameRefusal(const QString &name, const QStringList &tableFields,
                            const QStringList &pending)
{
    QString why;
    // The name's own form is checked first, and its reason is returned as it is.
    if (!DbfField::checkName(name, &why))
        return why;
    if (containsName(tableFields, name))
        return u"The table already has a column named \""_s + name +
               u"\" (names are compared without regard to letter case)."_s;
    if (containsName(pending, name))
        return u"The variable \""_s + name + u"\" is already in the list of variables to add."_s;
    // The + 1 counts the new name: with 250 columns and 4 pending, a fifth name makes 255 and
    // passes, a sixth is refused.
    if (tableFields.size() + pending.size() + 1 > maxVariableTableFields)
        return u"A table holds at most "_s + QString::number(maxVariableTableFields) +
               u" columns; there is no room for \""_s + name + u"\"."_s;
    return {};
}

DbfField variableField(const QString &name, const QString &sizeText)
{
    // Only the exact text "0" makes an integer column; readSizeText already turns "000" into that
    // text.
    if (sizeText == u"0"_s)
        return DbfField::integer(name);
    return DbfField::string(name, sizeText.toInt());
}

bool isBaseFieldName(const QString &name)
{
    for (const QString &base : {kFieldIx, kFieldId, kFieldName, kFieldSeqNum, kFieldNumCod}) {
        if (name.compare(base, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Base columns are recognised by name, not position, so they are left out wherever they stand.
QStringList userVariableNames(const DbfTable &table)
{
    QStringList names;
    for (const DbfField &f : table.fields()) {
        if (!isBaseFieldName(f.name))
            names.append(f.name);
    }
    return names;
}

bool addVariables(VariableTable &table, const QStringList &names, const QStringList &sizeTexts,
                  const QString &projectFolder, QString *error)
{
    // Names and sizes are paired by position, so lists of different length are refused before the
    // table is touched.
    if (names.size() != sizeTexts.size())
        return setError(error, u"Each variable to add needs its size."_s);
    if (!table.isOpen() && !table.open())
        return setError(error, table.errorString());
    QList<DbfField> fields = table.dbf().fields();
    QStringList tableNames;
    for (const DbfField &f : std::as_const(fields))
        tableNames.append(f.name);
    QStringList pending;
    // Each name is checked against the table's columns and the names accepted earlier in this
    // call, so a duplicate within the list is caught; the first refusal returns before any
    // rebuild.
    for (qsizetype k = 0; k < names.size(); ++k) {
        QString why = variableNameRefusal(names[k], tableNames, pending);
        if (why.isEmpty())
            why = sizeRefusal(sizeTexts[k]);
        if (!why.isEmpty())
            return setError(error, why);
        pending.append(names[k]);
        fields.append(variableField(names[k], sizeTexts[k]));
    }
    // An empty list still opens the table but rebuilds nothing.
    if (names.isEmpty())
        return true;
    return rebuildVariableTable(table, fields, projectFolder, error);
}

bool removeVariables(VariableTable &table, const QStringList &toRemove,
                     const QString &projectFolder, QString *error)
{
    if (toRemove.isEmpty())
        return true;
    if (!table.isOpen() && !table.open())
        return setError(error, table.errorString());
    const QStringList variables = userVariableNames(table.dbf());
    for (const QString &name : toRemove) {
        // This comparison is exact in letter case, and base columns are no user variables, so
        // asking to remove "Name" is refused.
        if (!variables.contains(name))
            return setError(error, u"The table "_s + table.path().section(u'/', -1) +
                                       u" has no variable named \""_s + name + u"\"."_s);
    }
    // The columns that stay keep the table's order, whatever order the names came in.
    QList<DbfField> fields;
    // Every name was matched exactly above, so this case-sensitive test drops just those columns.
    for (const DbfField &f : table.dbf().fields()) {
        if (!toRemove.contains(f.name))
            fields.append(f);
    }
    return rebuildVariableTable(table, fields, projectFolder, error);
}
