#pragma once

#include "core/platform/dbase/dbffield.h"

#include <QString>
#include <QStringList>

class DbfTable;
class VariableTable;

// The user's variables of a variable table: the columns after the five of the program, added
// and removed by rebuilding the table through "_$tbl.dbf". The checks here are those the
// "Add variables" dialog and morla-cli make before anything is rebuilt, so that a name the
// table cannot take is refused with its reason while the user can still change it.

// A table holds at most this many columns (dBase IV's limit).
inline constexpr int maxVariableTableFields = 255;

// The size text of an alphabetical variable as typed in the size box: blanks removed, it must be
// a non-negative decimal integer. On success *sizeText is that number without leading zeros, so
// that "00" is the numerical size "0". False when the text is no such number ("Data error in
// size").
bool readSizeText(const QString &typed, QString *sizeText);

// Why a variable with this size text cannot be made, or empty: a string column holds 1 to 255
// characters ("0" makes a numerical variable).
QString sizeRefusal(const QString &sizeText);

// Why a variable named name cannot be added to a table with the columns tableFields when the
// names pending are already waiting to be added, or empty. Names compare without regard to
// letter case, as dBase column names do.
QString variableNameRefusal(const QString &name, const QStringList &tableFields,
                            const QStringList &pending);

// The column of a variable: size text exactly "0" gives an integer column, any other number a
// string column of that size.
DbfField variableField(const QString &name, const QString &sizeText);

// The names of the user's variables of table, in table order: every column but "z__ix",
// "z__id", "Name", "SeqNum" and "NumCod".
QStringList userVariableNames(const DbfTable &table);
bool isBaseFieldName(const QString &name);

// Rebuilds table with the variables names (sizes sizeTexts, entry k of one list belonging to
// entry k of the other) appended after its columns, every row kept with its values; the new
// columns are empty. Every name and size is checked first (as above); a refusal changes nothing.
bool addVariables(VariableTable &table, const QStringList &names, const QStringList &sizeTexts,
                  const QString &projectFolder, QString *error);

// Rebuilds table without the variables named in toRemove, keeping the other columns in table
// order and every row with its values. Nothing is done (and true returned) when toRemove is
// empty; a name that is no user variable of the table is refused and nothing changes.
bool removeVariables(VariableTable &table, const QStringList &toRemove,
                     const QString &projectFolder, QString *error);
