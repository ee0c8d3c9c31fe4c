#include "core/platform/rtf/rtfwriter.h"

#include "core/platform/codepage.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextOption>

#include <cmath>

namespace {

int twips(qreal pixels)
{
    return int(std::lround(pixels * 15.0));
}

class Writer
{
public:
    explicit Writer(const QTextDocument *doc) : m_doc(doc)
    {
        m_defaultFamily = doc->defaultFont().family();
        m_defaultPoints = doc->defaultFont().pointSizeF();
        if (m_defaultPoints <= 0)
            m_defaultPoints = 12;
        m_colors.append(QColor()); // index 0: automatic
        fontIndex(m_defaultFamily);
    }

    QByteArray run()
    {
        QByteArray body;
        body.reserve(m_doc->characterCount() * 2);
        for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next())
            writeBlock(block, body);

        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        for (qsizetype i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
            appendText(out, m_fonts[i], true);
            out += ";}";
        }
        out += "}\n{\\colortbl;";
        for (qsizetype i = 1; i < m_colors.size(); ++i) {
            const QColor &c = m_colors[i];
            out += "\\red" + QByteArray::number(c.red()) + "\\green" +
                   QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) + ';';
        }
        out += "}\n{\\*\\generator Morla;}\\viewkind4\n";
        out += body;
        out += "}\n";
        return out;
    }

private:
    int fontIndex(const QString &family)
    {
        qsizetype i = m_fonts.indexOf(family);
        if (i < 0) {
            m_fonts.append(family);
            i = m_fonts.size() - 1;
        }
        return int(i);
    }

    int colorIndex(const QColor &color)
    {
        const QColor c = color.toRgb();
        for (qsizetype i = 1; i < m_colors.size(); ++i) {
            if (m_colors[i].rgb() == c.rgb())
                return int(i);
        }
        m_colors.append(c);
        return int(m_colors.size() - 1);
    }

    static QColor brushColor(const QTextFormat &f, int property)
    {
        if (!f.hasProperty(property))
            return QColor();
        const QBrush brush = f.brushProperty(property);
        if (brush.style() == Qt::NoBrush)
            return QColor();
        return brush.color();
    }

    void writeBlock(const QTextBlock &block, QByteArray &out)
    {
        const QTextBlockFormat bf = block.blockFormat();
        out += "\\pard";
        const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignHCenter)
            out += "\\qc";
        else if (align & Qt::AlignJustify)
            out += "\\qj";
        else if (align & Qt::AlignRight)
            out += "\\qr";
        else
            out += "\\ql";
        const auto length = [&out](const char *word, qreal pixels) {
            const int t = twips(pixels);
            if (t != 0)
                out += QByteArray(word) + QByteArray::number(t);
        };
        // A list item keeps its place and its marker as text ("•" or its number, then a tab):
        // the marker is written as \pntext, which every reader of Rich Text shows.
        const QTextList *list = block.textList();
        qreal left = bf.leftMargin();
        qreal first = bf.textIndent();
        if (list) {
            const qreal step = m_doc->indentWidth();
            left += qMax(1, list->format().indent()) * step;
            first -= step / 2;
        }
        length("\\li", left);
        length("\\ri", bf.rightMargin());
        length("\\fi", first);
        length("\\sb", bf.topMargin());
        length("\\sa", bf.bottomMargin());
        for (const QTextOption::Tab &tab : bf.tabPositions()) {
            switch (tab.type) {
            case QTextOption::CenterTab:
                out += "\\tqc";
                break;
            case QTextOption::RightTab:
                out += "\\tqr";
                break;
            case QTextOption::DelimiterTab:
                out += "\\tqdec";
                break;
            default:
                break;
            }
            out += "\\tx" + QByteArray::number(twips(tab.position));
        }
        // The paragraph mark carries the block's character format (the height of an empty line).
        out += "\\plain";
        writeCharProps(block.charFormat(), out);
        out += ' ';
        if (list) {
            QString marker;
            switch (list->format().style()) {
            case QTextListFormat::ListDisc:
            case QTextListFormat::ListCircle:
            case QTextListFormat::ListSquare:
                marker = QString(QChar(0x2022));
                break;
            default:
                marker = list->itemText(block);
                break;
            }
            out += "{\\pntext ";
            appendText(out, marker, false);
            out += "\\tab}";
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            // Each run starts from plain text: inside the group it would otherwise keep what
            // the paragraph mark set (italics typed last before a new paragraph).
            out += "{\\plain";
            writeCharProps(fragment.charFormat(), out);
            out += ' ';
            appendText(out, fragment.text(), false);
            out += '}';
        }
        out += "\\par\n";
    }

    void writeCharProps(const QTextCharFormat &f, QByteArray &out)
    {
        QString family;
        const QVariant families = f.property(QTextFormat::FontFamilies);
        if (families.isValid())
            family = families.toStringList().value(0);
        if (family.isEmpty())
            family = m_defaultFamily;
        out += "\\f" + QByteArray::number(fontIndex(family));
        qreal points = f.fontPointSize();
        if (points <= 0)
            points = m_defaultPoints;
        out += "\\fs" + QByteArray::number(std::clamp(int(std::lround(points * 2)), 2, 3276));
        if (f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() > QFont::Medium)
            out += "\\b";
        if (f.fontItalic())
            out += "\\i";
        if (f.fontUnderline())
            out += "\\ul";
        if (f.fontStrikeOut())
            out += "\\strike";
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            out += "\\super";
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            out += "\\sub";
        const QColor fg = brushColor(f, QTextFormat::ForegroundBrush);
        if (fg.isValid())
            out += "\\cf" + QByteArray::number(colorIndex(fg));
        const QColor bg = brushColor(f, QTextFormat::BackgroundBrush);
        if (bg.isValid())
            out += "\\highlight" + QByteArray::number(colorIndex(bg));
    }

    // Text escaped for RTF; in a font name (inTable) tabs and breaks are left out.
    static void appendText(QByteArray &out, QStringView text, bool inTable)
    {
        for (QChar qc : text) {
            const char16_t c = qc.unicode();
            switch (c) {
            case u'\\':
                out += "\\\\";
                continue;
            case u'{':
                out += "\\{";
                continue;
            case u'}':
                out += "\\}";
                continue;
            case u'\t':
                if (!inTable)
                    out += "\\tab ";
                continue;
            case 0x2028:
            case 0x2029:
                if (!inTable)
                    out += "\\line ";
                continue;
            case 0x00A0:
                out += "\\~";
                continue;
            case 0x00AD:
                out += "\\-";
                continue;
            case 0x2011:
                out += "\\_";
                continue;
            case QChar::ObjectReplacementCharacter:
                continue; // an image: not written
            default:
                break;
            }
            if (c < 0x20)
                continue;
            if (c < 0x80) {
                out += char(c);
                continue;
            }
            const int b = cp1252::fromUnicode(c);
            if (b >= 0) {
                static const char hex[] = "0123456789abcdef";
                out += "\\'";
                out += hex[b >> 4];
                out += hex[b & 15];
                continue;
            }
            out += "\\u" + QByteArray::number(int(c) > 32767 ? int(c) - 65536 : int(c)) + '?';
        }
    }

    const QTextDocument *m_doc;
    QString m_defaultFamily;
    qreal m_defaultPoints = 12;
    QStringList m_fonts;
    QList<QColor> m_colors;
};

} // namespace

QByteArray RtfWriter::write(const QTextDocument *document)
{
    return Writer(document).run();
}
