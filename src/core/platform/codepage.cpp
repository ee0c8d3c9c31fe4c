#include "core/platform/codepage.h"

#include <QStringDecoder>

#include <array>

namespace {

// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

} // namespace

namespace cp1252 {

char16_t toUnicode(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F)
        return kHigh[b - 0x80];
    return b;
}

int fromUnicode(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == c)
            return int(0x80 + i);
    }
    return -1;
}

QString decode(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(toUnicode(static_cast<unsigned char>(bytes[i])));
    return out;
}

bool encode(QStringView text, QByteArray *out)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *d = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = fromUnicode(text[i].unicode());
        if (b < 0)
            return false;
        d[i] = static_cast<char>(b);
    }
    *out = std::move(bytes);
    return true;
}

bool canEncode(QStringView text)
{
    for (QChar c : text) {
        if (fromUnicode(c.unicode()) < 0)
            return false;
    }
    return true;
}

} // namespace cp1252

namespace storedtext {

bool hasUtf8Bom(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView(utf8Bom, 3));
}

QByteArray encode(QStringView text)
{
    QByteArray out;
    // cp1252 text that begins with the mark's three bytes ("ï»¿") would be read
    // back as UTF-8: it is written as UTF-8 behind a mark of its own.
    if (cp1252::encode(text, &out) && !hasUtf8Bom(out))
        return out;
    return QByteArray(utf8Bom, 3) + text.toUtf8();
}

QString decode(QByteArrayView bytes)
{
    if (hasUtf8Bom(bytes)) {
        // Only the first mark is the encoding's: a U+FEFF after it is text and stays.
        QStringDecoder utf8(QStringConverter::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                        QStringDecoder::Flag::Stateless);
        return utf8.decode(bytes.sliced(3));
    }
    return cp1252::decode(bytes);
}

} // namespace storedtext
