#include "core/exchange/textpositions.h"

#include <algorithm>

namespace {

bool isBreak(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029;
}

} // namespace

TextPositions TextPositions::fromCatalogText(const QString &catalogText)
{
    TextPositions t;
    t.m_catalog = catalogText;
    QString plain;
    plain.reserve(catalogText.size());
    qint64 p = 0;
    const qsizetype n = catalogText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = catalogText[i].unicode();
        if (c == u'\r' && i + 1 < n && catalogText[i + 1] == u'\n') {
            t.m_specials.push_back({p, i, 1, 2, true});
            plain.append(u'\n');
            ++i;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n &&
                   QChar::isLowSurrogate(catalogText[i + 1].unicode())) {
            t.m_specials.push_back({p, i, 1, 2, false});
            plain.append(catalogText[i]);
            plain.append(catalogText[i + 1]);
            ++i;
        } else {
            plain.append(QChar(c));
        }
        ++p;
    }
    t.m_plain = plain;
    t.m_plainLength = p;
    return t;
}

TextPositions TextPositions::fromPlainText(const QString &plainText)
{
    TextPositions t;
    t.m_plain = plainText;
    QString catalog;
    catalog.reserve(plainText.size() + plainText.size() / 16);
    qint64 p = 0;
    const qsizetype n = plainText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = plainText[i].unicode();
        if (c == u'\r' && i + 1 < n && plainText[i + 1] == u'\n') {
            t.m_specials.push_back({p, catalog.size(), 2, 2, true});
            catalog.append(u"\r\n");
            ++i;
            p += 2;
            continue;
        }
        if (isBreak(c)) {
            t.m_specials.push_back({p, catalog.size(), 1, 2, true});
            catalog.append(u"\r\n");
        } else if (QChar::isHighSurrogate(c) && i + 1 < n &&
                   QChar::isLowSurrogate(plainText[i + 1].unicode())) {
            t.m_specials.push_back({p, catalog.size(), 1, 2, false});
            catalog.append(plainText[i]);
            catalog.append(plainText[i + 1]);
            ++i;
        } else {
            catalog.append(QChar(c));
        }
        ++p;
    }
    t.m_catalog = catalog;
    t.m_plainLength = p;
    return t;
}

qint64 TextPositions::toCatalog(qint64 plainPos, Side side) const
{
    plainPos = std::clamp<qint64>(plainPos, 0, m_plainLength);
    // The last special that starts at or before pos, or end().
    auto specialAt = [this](qint64 pos) {
        auto it = std::upper_bound(m_specials.begin(), m_specials.end(), pos,
                                   [](qint64 v, const Special &s) { return v < s.plain; });
        return it == m_specials.begin() ? m_specials.end() : std::prev(it);
    };
    // An end just after a break of one character: the catalog's stretches of whole lines end
    // at the break's LF.
    if (side == Side::End && plainPos > 0) {
        const auto before = specialAt(plainPos - 1);
        if (before != m_specials.end() && before->lineEnd && before->plainWidth == 1 &&
            before->catalogWidth == 2 && before->plain + 1 == plainPos)
            return before->catalog + 1;
    }
    const auto at = specialAt(plainPos);
    if (at == m_specials.end())
        return plainPos;
    const Special &s = *at;
    const qint64 into = plainPos - s.plain;
    if (into < s.plainWidth)
        return s.catalog + std::min<qint64>(into, s.catalogWidth - 1);
    return s.catalog + s.catalogWidth + (into - s.plainWidth);
}

qint64 TextPositions::toPlain(qint64 catalogPos, Side side) const
{
    catalogPos = std::clamp<qint64>(catalogPos, 0, catalogLength());
    auto it = std::upper_bound(m_specials.begin(), m_specials.end(), catalogPos,
                               [](qint64 v, const Special &s) { return v < s.catalog; });
    if (it == m_specials.begin())
        return catalogPos;
    const Special &s = *std::prev(it);
    const qint64 into = catalogPos - s.catalog;
    if (into == 0)
        return s.plain;
    if (into < s.catalogWidth) {
        if (s.plainWidth == s.catalogWidth)
            return s.plain + into;
        return side == Side::Begin ? s.plain : s.plain + s.plainWidth;
    }
    return s.plain + s.plainWidth + (into - s.catalogWidth);
}
