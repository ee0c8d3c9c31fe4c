#include "core/platform/dbase/dbftable.h"

#include "core/platform/codepage.h"
#include "core/platform/dbase/dbfformat_p.h"

#include <QDate>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace dbfformat;

// ---------------------------------------------------------------------------------------------
// Cell values: the bytes of a column in a record, and back

QVariant DbfTable::decode(const Column &c, const char *data, bool *ok) const
{
    if (ok)
        *ok = true;
    auto bad = [&] {
        if (ok)
            *ok = false;
        return QVariant();
    };
    const int length = c.field.size;
    switch (c.code) {
    case 'C': {
        qsizetype n = length;
        while (n > 0 && (data[n - 1] == ' ' || data[n - 1] == '\0'))
            --n;
        return cp1252::decode(QByteArrayView(data, n));
    }
    case 'N':
    case 'F': {
        QByteArray text;
        const Parsed p = storedNumber(data, length, &text);
        if (p == Parsed::Empty)
            return {};
        if (p == Parsed::Bad)
            return bad();
        bool good = false;
        if (c.field.type == DbfField::Type::Integer) {
            qint64 v = text.toLongLong(&good);
            if (!good) {
                // A whole number some writers store with a point ("12.").
                const double d = text.toDouble(&good);
                good = good && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e18;
                v = good ? qint64(d) : 0;
            }
            if (!good)
                return bad();
            if (v >= int32Min && v <= int32Max)
                return int(v);
            return v;
        }
        const double d = text.toDouble(&good);
        if (!good || !std::isfinite(d))
            return bad();
        return d;
    }
    case 'L':
        switch (data[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return true;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return false;
        case '?':
        case ' ':
        case '\0':
            return {};
        default:
            return bad();
        }
    case 'D': {
        QByteArray text(data, 8);
        text.replace('\0', ' ');
        text = text.trimmed();
        if (text.isEmpty() || text == "00000000")
            return {};
        if (text.size() != 8 ||
            !std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            return bad();
        const QDate d(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
        if (!d.isValid())
            return bad();
        return d;
    }
    case 'I': {
        // Big-endian with the sign bit flipped, so that the bytes sort as the numbers do;
        // all zeros is the empty value.
        quint32 u = 0;
        for (int i = 0; i < 4; ++i)
            u = (u << 8) | uchar(data[i]);
        if (u == 0)
            return {};
        return int(qint32(u ^ 0x80000000u));
    }
    default:
        return bad();
    }
}

bool DbfTable::encode(const Column &c, const QVariant &value, QByteArray *out, QString *why) const
{
    const QString &name = c.field.name;
    const int width = c.field.size;
    auto refuse = [&](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    switch (c.code) {
    case 'C': {
        const QString text = value.isValid() && !value.isNull() ? value.toString() : QString();
        // A line break would break every printout and export of the table into lines.
        if (text.contains(u'\n') || text.contains(u'\r'))
            return refuse(u"Column "_s + quoted(name) + u" cannot hold a line break."_s);
        QByteArray bytes;
        if (!cp1252::encode(text, &bytes)) {
            for (QChar ch : text) {
                if (cp1252::fromUnicode(ch.unicode()) < 0) {
                    return refuse(
                        u"Column "_s + quoted(name) + u" cannot hold the character "_s +
                        quoted(ch.isSurrogate() ? u"\uFFFD"_s : QString(ch)) + u" (U+"_s +
                        QString::number(ch.unicode(), 16).toUpper().rightJustified(4, u'0') +
                        u"): the table stores text in Windows code page 1252."_s);
                }
            }
        }
        if (bytes.size() > width)
            return refuse(u"Column "_s + quoted(name) + u" holds at most "_s +
                          QString::number(width) + u" characters; the text has "_s +
                          QString::number(bytes.size()) + u"."_s);
        *out = bytes.leftJustified(width, ' ');
        return true;
    }
    case 'N':
    case 'F': {
        QByteArray text;
        if (c.field.type == DbfField::Type::Integer) {
            qint64 v = 0;
            switch (toInteger(value, &v)) {
            case Parsed::Empty:
                *out = QByteArray(width, ' ');
                return true;
            case Parsed::Bad:
                return refuse(u"Column "_s + quoted(name) + u" takes whole numbers; "_s +
                              shown(value) + u" is not one."_s);
            case Parsed::Value:
                break;
            }
            // The program's integers are 32-bit; a narrower column holds fewer digits.
            qint64 lo = int32Min, hi = int32Max;
            if (width < DbfField::integerWidth) {
                qint64 p = 1;
                for (int i = 0; i < width; ++i)
                    p *= 10;
                hi = std::min(hi, p - 1);
                lo = std::max(lo, -(p / 10 - 1));
            }
            if (v < lo || v > hi)
                return refuse(u"Column "_s + quoted(name) + u" takes whole numbers from "_s +
                              QString::number(lo) + u" to "_s + QString::number(hi) + u"; "_s +
                              QString::number(v) + u" is outside."_s);
            text = QByteArray::number(v);
        } else {
            double v = 0;
            switch (toReal(value, &v)) {
            case Parsed::Empty:
                *out = QByteArray(width, ' ');
                return true;
            case Parsed::Bad:
                return refuse(u"Column "_s + quoted(name) + u" takes numbers; "_s + shown(value) +
                              u" is not one."_s);
            case Parsed::Value:
                break;
            }
            text = QByteArray::number(v, 'f', c.field.decimals);
            if (text.size() > width)
                return refuse(u"Column "_s + quoted(name) + u" holds numbers of at most "_s +
                              QString::number(width) + u" characters; "_s +
                              QString::fromLatin1(text) + u" does not fit."_s);
        }
        *out = text.rightJustified(width, ' ');
        return true;
    }
    case 'I': {
        qint64 v = 0;
        switch (toInteger(value, &v)) {
        case Parsed::Empty:
            *out = QByteArray(4, '\0');
            return true;
        case Parsed::Bad:
            return refuse(u"Column "_s + quoted(name) + u" takes whole numbers; "_s + shown(value) +
                          u" is not one."_s);
        case Parsed::Value:
            break;
        }
        // The smallest 32-bit value would be stored as all zeros, which means empty.
        if (v <= int32Min || v > int32Max)
            return refuse(u"Column "_s + quoted(name) + u" takes whole numbers from "_s +
                          QString::number(int32Min + 1) + u" to "_s + QString::number(int32Max) +
                          u"; "_s + QString::number(v) + u" is outside."_s);
        const quint32 u = quint32(qint32(v)) ^ 0x80000000u;
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char((u >> (8 * (3 - i))) & 0xFF);
        *out = b;
        return true;
    }
    case 'L': {
        if (!value.isValid() || value.isNull()) {
            *out = QByteArray(1, '?');
            return true;
        }
        if (value.typeId() == QMetaType::Bool) {
            *out = QByteArray(1, value.toBool() ? 'T' : 'F');
            return true;
        }
        const QString t = value.toString().trimmed().toUpper();
        if (t.isEmpty() || t == u"?"_s)
            *out = QByteArray(1, '?');
        else if (t == u"T"_s || t == u"Y"_s || t == u"TRUE"_s)
            *out = QByteArray(1, 'T');
        else if (t == u"F"_s || t == u"N"_s || t == u"FALSE"_s)
            *out = QByteArray(1, 'F');
        else
            return refuse(u"Column "_s + quoted(name) + u" takes T or F; "_s + shown(value) +
                          u" is neither."_s);
        return true;
    }
    case 'D': {
        if (!value.isValid() || value.isNull()) {
            *out = QByteArray(8, ' ');
            return true;
        }
        QDate d;
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
            d = value.toDate();
        } else {
            const QString t = value.toString().trimmed();
            if (t.isEmpty()) {
                *out = QByteArray(8, ' ');
                return true;
            }
            d = QDate::fromString(t, u"yyyyMMdd"_s);
            if (!d.isValid())
                d = QDate::fromString(t, Qt::ISODate);
        }
        if (!d.isValid() || d.year() < 0 || d.year() > 9999)
            return refuse(u"Column "_s + quoted(name) + u" takes dates; "_s + shown(value) +
                          u" is not one."_s);
        *out = d.toString(u"yyyyMMdd"_s).toLatin1();
        return true;
    }
    default:
        return refuse(u"Column "_s + quoted(name) + u" cannot be written."_s);
    }
}

bool DbfTable::checkValue(const QString &field, const QVariant &value, QString *why) const
{
    const int col = fieldIndex(field);
    if (col < 0) {
        if (why)
            *why = u"Table "_s + native(m_path) + u" has no column "_s + quoted(field) + u'.';
        return false;
    }
    QByteArray bytes;
    return encode(m_columns[col], value, &bytes, why);
}

QByteArray DbfTable::blankRecord() const
{
    QByteArray rec(m_recordLength, ' ');
    for (const Column &c : m_columns) {
        QByteArray blank;
        encode(c, QVariant(), &blank, nullptr);
        rec.replace(c.offset, c.field.size, blank);
    }
    return rec;
}

bool DbfTable::buildRecord(QByteArray *rec, const QVariantMap &values)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int col = fieldIndex(it.key());
        if (col < 0)
            return failFile(u"there is no column "_s + quoted(it.key()) + u'.');
        QByteArray bytes;
        QString why;
        if (!encode(m_columns[col], it.value(), &bytes, &why))
            return fail(why);
        rec->replace(m_columns[col].offset, bytes.size(), bytes);
    }
    return true;
}

bool DbfTable::indexTouched(const QVariantMap &values) const
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        for (const DbfIndex &i : m_indexes) {
            if (i.field.compare(it.key().trimmed(), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}
