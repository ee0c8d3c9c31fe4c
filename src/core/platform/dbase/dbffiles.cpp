#include "core/platform/dbase/dbftable.h"

#include "core/platform/atomicfile.h"
#include "core/platform/codepage.h"
#include "core/platform/dbase/dbfformat_p.h"
#include "core/platform/dbase/mdxfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>

using namespace Qt::StringLiterals;
using namespace dbfformat;

// ---------------------------------------------------------------------------------------------
// Creating, removing, renaming

bool DbfTable::checkIndexes(const QList<DbfField> &fields, const QList<DbfIndex> &indexes,
                            QString *why)
{
    auto refuse = [&](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (indexes.size() > MdxFile::maxTags)
        return refuse(u"an index file holds at most "_s + QString::number(MdxFile::maxTags) +
                      u" tags."_s);
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const DbfIndex &index = indexes[i];
        QString nameWhy;
        if (!DbfField::checkName(index.tag, &nameWhy) ||
            !std::all_of(index.tag.begin(), index.tag.end(),
                         [](QChar c) { return c.unicode() < 0x80; }))
            return refuse(u"the index tag name "_s + quoted(index.tag) +
                          u" is not 1 to 10 letters, digits and \"_\", beginning with a letter."_s);
        for (qsizetype j = 0; j < i; ++j) {
            if (indexes[j].tag.compare(index.tag, Qt::CaseInsensitive) == 0)
                return refuse(u"the index tag "_s + quoted(index.tag) + u" occurs twice."_s);
        }
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const DbfField &f) {
            return f.name.compare(index.field.trimmed(), Qt::CaseInsensitive) == 0;
        });
        if (field == fields.end())
            return refuse(u"the index tag "_s + quoted(index.tag) + u" is on "_s +
                          quoted(index.field) + u", which is no column of the table."_s);
        if (field->type == DbfField::Type::Logical || field->type == DbfField::Type::Date ||
            (field->type == DbfField::Type::String && field->size > MdxFile::maxCharKeyLength))
            return refuse(u"the column "_s + quoted(field->name) + u" cannot be indexed."_s);
    }
    return true;
}

bool DbfTable::create(const QString &path, const QList<DbfField> &fields,
                      const QList<DbfIndex> &indexes, QString *error)
{
    auto refuse = [&](const QString &what) {
        if (error)
            *error = u"Cannot create table "_s + native(path) + u": "_s + what;
        return false;
    };
    if (fields.isEmpty() || fields.size() > maxFields)
        return refuse(u"a table has 1 to "_s + QString::number(maxFields) + u" columns."_s);
    QList<DbfField> defs;
    int recordLength = 1;
    for (const DbfField &given : fields) {
        DbfField f = given;
        QString why;
        if (!DbfField::checkName(f.name, &why))
            return refuse(why);
        for (const DbfField &other : std::as_const(defs)) {
            if (other.name.compare(f.name, Qt::CaseInsensitive) == 0)
                return refuse(u"the column name "_s + quoted(f.name) + u" occurs twice."_s);
        }
        switch (f.type) {
        case DbfField::Type::Integer:
            f.size = DbfField::integerWidth;
            f.decimals = 0;
            break;
        case DbfField::Type::String:
            if (f.size < 1 || f.size > DbfField::maxStringSize)
                return refuse(u"the text column "_s + quoted(f.name) + u" has the size "_s +
                              QString::number(f.size) + u"; sizes run from 1 to 255."_s);
            f.decimals = 0;
            break;
        case DbfField::Type::Numeric:
        case DbfField::Type::Float:
            if (f.size < 1 || f.size > maxNumericWidth || f.decimals < 0 ||
                (f.decimals > 0 && f.decimals > f.size - 2))
                return refuse(u"the number column "_s + quoted(f.name) + u" has the width "_s +
                              QString::number(f.size) + u" with "_s + QString::number(f.decimals) +
                              u" decimals."_s);
            break;
        case DbfField::Type::Logical:
            f.size = 1;
            f.decimals = 0;
            break;
        case DbfField::Type::Date:
            f.size = 8;
            f.decimals = 0;
            break;
        }
        recordLength += f.size;
        defs.append(f);
    }
    if (recordLength > maxRecordLength)
        return refuse(u"the columns need "_s + QString::number(recordLength) +
                      u" bytes per row; a table row holds at most "_s +
                      QString::number(maxRecordLength) + u"."_s);
    QString why;
    if (!checkIndexes(defs, indexes, &why))
        return refuse(why);

    const int headerLength = level4Layout.start + level4Layout.size * int(defs.size()) + 1;
    QByteArray header(headerLength, '\0');
    header[hdrVersion] = versionDbase4;
    header.replace(hdrDate, 3, todayBytes());
    putU32(header, hdrCount, 0);
    putU16(header, hdrHeaderLength, quint32(headerLength));
    putU16(header, hdrRecordLength, quint32(recordLength));
    header[hdrLanguageDriver] = ansiDriver;
    int pos = level4Layout.start;
    for (const DbfField &f : std::as_const(defs)) {
        QByteArray name;
        cp1252::encode(f.name, &name);
        header.replace(pos, name.size(), name);
        char code = 'C';
        switch (f.type) {
        case DbfField::Type::Integer:
        case DbfField::Type::Numeric:
            code = 'N';
            break;
        case DbfField::Type::String:
            code = 'C';
            break;
        case DbfField::Type::Float:
            code = 'F';
            break;
        case DbfField::Type::Logical:
            code = 'L';
            break;
        case DbfField::Type::Date:
            code = 'D';
            break;
        }
        header[pos + level4Layout.type] = code;
        header[pos + level4Layout.length] = char(f.size);
        header[pos + level4Layout.decimals] = char(f.decimals);
        pos += level4Layout.size;
    }
    header[pos] = terminator;

    // The new table goes through the same reader as any other, then takes its index marks.
    DbfTable table;
    table.m_path = path;
    if (!table.load(header + QByteArray(1, eofMarker)))
        return refuse(table.errorString());
    table.m_indexes = indexes;
    table.markIndexes(&table.m_header);
    if (!table.writeWhole(table.m_header, {})) {
        if (error)
            *error = table.errorString();
        return false;
    }
    if (indexes.isEmpty()) {
        // An index file left from an earlier table of this name would travel with this one.
        const QString stale = findIndexFile(path);
        if (!stale.isEmpty() && !QFile::remove(stale))
            return refuse(u"the old index file "_s + native(stale) + u" cannot be deleted."_s);
        return true;
    }
    if (!table.writeIndex()) {
        if (error)
            *error = table.errorString();
        return false;
    }
    return true;
}

bool DbfTable::exists(const QString &path)
{
    return QFileInfo(path).isFile();
}

QString DbfTable::indexPath(const QString &tablePath)
{
    const QString found = findIndexFile(tablePath);
    if (!found.isEmpty())
        return found;
    const QFileInfo fi(tablePath);
    return fi.absoluteDir().filePath(fi.completeBaseName() + u".MDX"_s);
}

bool DbfTable::remove(const QString &path, QString *error)
{
    if (isInReadOnlyFolder(path)) {
        checkWritableTarget(path, error); // says why
        return false;
    }
    const QString mdx = findIndexFile(path);
    QFile table(path);
    if (table.exists() && !table.remove()) {
        if (error)
            *error =
                u"Cannot delete table "_s + native(path) + u" ("_s + table.errorString() + u")."_s;
        return false;
    }
    QFile index(mdx);
    if (!mdx.isEmpty() && !index.remove()) {
        if (error)
            *error = u"Cannot delete the index file "_s + native(mdx) + u" ("_s +
                     index.errorString() + u")."_s;
        return false;
    }
    return true;
}

bool DbfTable::rename(const QString &from, const QString &to, QString *error)
{
    auto refuse = [&](const QString &what) {
        if (error)
            *error =
                u"Cannot rename table "_s + native(from) + u" to "_s + native(to) + u": "_s + what;
        return false;
    };
    if (!exists(from))
        return refuse(u"there is no such table."_s);
    const QString fromIndex = findIndexFile(from);
    const QString oldIndex = findIndexFile(to);
    const QFileInfo target(to);
    const QString toIndex = target.absoluteDir().filePath(target.completeBaseName() + u".MDX"_s);

    // Everything that can fail for want of room or rights happens before the table is renamed:
    // the index file first gets the new table name in its header, in its own place.
    if (!fromIndex.isEmpty()) {
        QFile in(fromIndex);
        if (!in.open(QIODevice::ReadOnly))
            return refuse(u"the index file "_s + native(fromIndex) + u" cannot be read ("_s +
                          in.errorString() + u")."_s);
        QByteArray bytes = in.readAll();
        in.close();
        constexpr int nameAt = 4, nameLength = 16;
        if (bytes.size() >= nameAt + nameLength) {
            QByteArray name;
            if (cp1252::encode(target.completeBaseName().toUpper(), &name)) {
                name.truncate(nameLength);
                bytes.replace(nameAt, nameLength, name.leftJustified(nameLength, '\0'));
            }
        }
        QString why;
        if (!writeFileAtomically(fromIndex, bytes, &why))
            return refuse(why);
    }
    QString why;
    if (!checkWritableTarget(to, &why) ||
        (!oldIndex.isEmpty() && !checkWritableTarget(oldIndex, &why)))
        return refuse(why);

    // rename() replaces the target in one step, so the name always holds a whole table.
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec)
        return refuse(QString::fromLocal8Bit(ec.message()));
    auto indexLeft = [&](const QString &what) {
        if (error)
            *error = u"Table "_s + native(to) + u" is in place, but "_s + what +
                     u" Its index is made anew at the next change of the table."_s;
        return false;
    };
    if (!fromIndex.isEmpty()) {
        std::filesystem::rename(fsPath(fromIndex), fsPath(toIndex), ec);
        if (ec)
            return indexLeft(u"its index file "_s + native(fromIndex) + u" cannot be renamed ("_s +
                             QString::fromLocal8Bit(ec.message()) + u")."_s);
    }
    if (!oldIndex.isEmpty() && oldIndex != toIndex &&
        (fromIndex.isEmpty() || oldIndex != fromIndex) && QFileInfo::exists(oldIndex) &&
        !QFile::remove(oldIndex))
        return indexLeft(u"the old index file "_s + native(oldIndex) + u" cannot be deleted."_s);
    if (fromIndex.isEmpty() && !oldIndex.isEmpty() && oldIndex == toIndex &&
        !QFile::remove(oldIndex))
        return indexLeft(u"the old index file "_s + native(oldIndex) + u" cannot be deleted."_s);
    return true;
}
