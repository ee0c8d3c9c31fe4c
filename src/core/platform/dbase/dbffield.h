#pragma once

#include <QString>

// One column of a dBase table. The program itself makes only integer and string columns; the
// other types come from tables written by other programs and are read (and written back when
// such a table is updated or rebuilt) so that no value is lost.
struct DbfField
{
    enum class Type {
        Integer, // a whole number: "N" with no decimals (11 wide when we write it) or level 7 "I"
        String,  // "C", space padded, 1..255 bytes of cp1252
        Numeric, // "N" with decimals, or wider than a 32-bit value
        Float,   // "F"
        Logical, // "L"
        Date,    // "D", yyyymmdd
    };

    QString name;
    Type type = Type::String;
    // Bytes in the record: the string size, the width of a number; fixed for the other types.
    int size = 0;
    int decimals = 0;

    // The two kinds of column the program creates.
    static DbfField integer(const QString &name);
    static DbfField string(const QString &name, int size);

    // True when name can be a column name of a table we write: 1 to 10 characters, a letter
    // first, then letters, digits and "_", all of them in cp1252. *why says what is wrong.
    static bool checkName(const QString &name, QString *why);

    // Width of the "N" column that holds every 32-bit signed value ("-2147483648").
    static constexpr int integerWidth = 11;
    static constexpr int maxNameLength = 10;
    static constexpr int maxStringSize = 255;

    friend bool operator==(const DbfField &, const DbfField &) = default;
};

// A tag of the table's production index (the .MDX file beside the table): its name and the
// column whose values are its keys.
struct DbfIndex
{
    QString tag;
    QString field;

    friend bool operator==(const DbfIndex &, const DbfIndex &) = default;
};
