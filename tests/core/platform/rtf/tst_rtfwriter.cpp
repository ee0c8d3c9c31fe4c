#include "core/platform/rtf/rtfreader.h"
#include "core/platform/rtf/rtfwriter.h"
#include "docdescribe.h"
#include "support/core/testregistry.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Builder = std::function<void(QTextDocument &)>;

QTextCharFormat font(const QString &family, qreal points)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    f.setFontPointSize(points);
    return f;
}

QTextCharFormat bold(QTextCharFormat f)
{
    f.setFontWeight(QFont::Bold);
    return f;
}
QTextCharFormat italic(QTextCharFormat f)
{
    f.setFontItalic(true);
    return f;
}
QTextCharFormat underline(QTextCharFormat f)
{
    f.setFontUnderline(true);
    return f;
}
QTextCharFormat colored(QTextCharFormat f, const QColor &c)
{
    f.setForeground(c);
    return f;
}

QTextBlockFormat para(Qt::Alignment align, qreal left = 0, qreal right = 0, qreal first = 0)
{
    QTextBlockFormat f;
    f.setAlignment(align);
    f.setLeftMargin(left);
    f.setRightMargin(right);
    f.setTextIndent(first);
    return f;
}

// The documents of the round trip, by name.
const std::vector<std::pair<const char *, Builder>> &documents()
{
    static const std::vector<std::pair<const char *, Builder>> docs = {
        {"empty", [](QTextDocument &) {}},
        {"one plain paragraph",
         [](QTextDocument &d) {
             QTextCursor(&d).insertText(u"Hello world"_s, font(u"Arial"_s, 12));
         }},
        {"bold italic underline and colour",
         [](QTextDocument &d) {
             QTextCursor c(&d);
             const QTextCharFormat base = font(u"Times New Roman"_s, 11);
             c.insertText(u"plain "_s, base);
             c.insertText(u"bold "_s, bold(base));
             c.insertText(u"italic "_s, italic(base));
             c.insertText(u"underlined "_s, underline(base));
             c.insertText(u"all three "_s, underline(italic(bold(base))));
             c.insertText(u"red"_s, colored(base, QColor(255, 0, 0)));
             c.insertText(u" and teal"_s, colored(bold(base), QColor(0, 128, 128)));
         }},
        {"fonts and sizes",
         [](QTextDocument &d) {
             QTextCursor c(&d);
             c.insertText(u"Courier 9 "_s, font(u"Courier New"_s, 9));
             c.insertText(u"Arial 18.5 "_s, font(u"Arial"_s, 18.5));
             c.insertText(u"MS Sans Serif 8"_s, font(u"MS Sans Serif"_s, 8));
             c.insertBlock(QTextBlockFormat(), font(u"Arial"_s, 72));
             c.insertText(u"huge"_s, font(u"Arial"_s, 72));
         }},
        {"alignment and indents",
         [](QTextDocument &d) {
             QTextCursor c(&d);
             const QTextCharFormat f = font(u"Arial"_s, 10);
             c.setBlockFormat(para(Qt::AlignLeft));
             c.insertText(u"left"_s, f);
             c.insertBlock(para(Qt::AlignHCenter), f);
             c.insertText(u"centre"_s, f);
             c.insertBlock(para(Qt::AlignRight, 0, 40), f);
             c.insertText(u"right with right indent"_s, f);
             c.insertBlock(para(Qt::AlignJustify, 96, 0, -48), f);
             c.insertText(u"justified with a hanging indent"_s, f);
             c.insertBlock(para(Qt::AlignLeft, 24, 12, 36), f);
             c.insertText(u"first line indent"_s, f);
         }},
        {"tabs, line breaks and empty paragraphs",
         [](QTextDocument &d) {
             QTextCursor c(&d);
             const QTextCharFormat f = font(u"Arial"_s, 10);
             QTextBlockFormat tabs;
             tabs.setTabPositions({QTextOption::Tab(96, QTextOption::LeftTab),
                                   QTextOption::Tab(192, QTextOption::RightTab)});
             c.setBlockFormat(tabs);
             c.insertText(u"a\tb\tc"_s, f);
             c.insertBlock(QTextBlockFormat(), f);
             c.insertBlock(QTextBlockFormat(), f);
             c.insertText(u"line one"_s + QChar(QChar::LineSeparator) + u"line two"_s, f);
             c.insertBlock(QTextBlockFormat(), f);
         }},
        {"characters outside ascii",
         [](QTextDocument &d) {
             QTextCursor c(&d);
             c.insertText(u"Ærø café “quoted” – € … naïve \\ {braces} "_s, font(u"Arial"_s, 12));
             c.insertText(u"Привет αβγ 日本語 😀 \u00A0nbsp\u00ADsoft\u2011hyphen"_s,
                          font(u"Arial"_s, 12));
         }},
        {"font name outside ascii",
         [](QTextDocument &d) {
             QTextCursor(&d).insertText(u"text"_s, font(u"Sérif Ünïcode"_s, 12));
         }},
        {"strike super sub background",
         [](QTextDocument &d) {
             QTextCursor c(&d);
             QTextCharFormat f = font(u"Arial"_s, 12);
             QTextCharFormat s = f;
             s.setFontStrikeOut(true);
             c.insertText(u"struck"_s, s);
             QTextCharFormat sup = f;
             sup.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
             c.insertText(u"2"_s, sup);
             QTextCharFormat sub = f;
             sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
             c.insertText(u"i"_s, sub);
             QTextCharFormat bg = f;
             bg.setBackground(QColor(255, 255, 0));
             c.insertText(u"highlighted"_s, bg);
         }},
        {"runs without explicit font take the default",
         [](QTextDocument &d) {
             d.setDefaultFont(QFont(u"Liberation Serif"_s, 14));
             QTextCursor c(&d);
             c.insertText(u"default "_s);
             QTextCharFormat b;
             b.setFontWeight(QFont::Bold);
             c.insertText(u"bold default"_s, b);
         }},
    };
    return docs;
}

} // namespace

class TestRtfWriter final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void write_thenRead_givesSameTextAndFormats_data()
    {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < documents().size(); ++i)
            QTest::newRow(documents()[i].first) << int(i);
    }
    void write_thenRead_givesSameTextAndFormats()
    {
        QFETCH(int, index);
        QTextDocument original;
        documents()[size_t(index)].second(original);

        const QByteArray rtf = RtfWriter::write(&original);
        for (char c : rtf)
            QVERIFY2(uchar(c) < 0x80, "the writer writes ASCII only");

        QTextDocument back;
        back.setDefaultFont(original.defaultFont());
        RtfReader reader;
        QVERIFY2(reader.read(rtf, &back), qPrintable(reader.errorString()));
        QCOMPARE(back.toRawText(), original.toRawText());
        QCOMPARE(rtftest::describe(back), rtftest::describe(original));

        // Writing what was read gives the same bytes again.
        QCOMPARE(RtfWriter::write(&back), rtf);
    }

    // A new paragraph's mark keeps the format typed last (italics); the runs typed after it
    // without italics must not take them on when the document is read back.
    void write_runsAfterAnItalicParagraphMark_keepTheirOwnFormat()
    {
        QTextDocument original;
        QTextCursor c(&original);
        const QTextCharFormat base = font(u"Arial"_s, 12);
        c.insertText(u"ends in italics"_s, italic(base));
        c.insertBlock(QTextBlockFormat(), italic(base));
        c.insertText(u"plain again "_s, base);
        c.insertText(u"and bold"_s, bold(base));
        QTextDocument back;
        RtfReader reader;
        QVERIFY(reader.read(RtfWriter::write(&original), &back));
        QCOMPARE(rtftest::describe(back), rtftest::describe(original));
    }

    // A bulleted or numbered list made in the editor keeps its markers as text.
    void write_listItems_keepTheirMarkers()
    {
        QTextDocument d;
        QTextCursor c(&d);
        c.insertText(u"Intro"_s);
        c.insertBlock();
        QTextListFormat bullets;
        bullets.setStyle(QTextListFormat::ListDisc);
        c.createList(bullets);
        c.insertText(u"first point"_s);
        c.insertBlock();
        c.insertText(u"second point"_s);
        c.insertBlock();
        QTextListFormat numbers;
        numbers.setStyle(QTextListFormat::ListDecimal);
        c.createList(numbers);
        c.insertText(u"step"_s);
        QTextDocument back;
        RtfReader reader;
        QVERIFY(reader.read(RtfWriter::write(&d), &back));
        QCOMPARE(back.toPlainText(),
                 u"Intro\n\u2022\tfirst point\n\u2022\tsecond point\n1.\tstep"_s);
    }

    void write_header_hasFontAndColourTables()
    {
        QTextDocument d;
        QTextCursor(&d).insertText(u"x"_s, colored(font(u"Arial"_s, 12), QColor(1, 2, 3)));
        const QByteArray rtf = RtfWriter::write(&d);
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"));
        QVERIFY(rtf.contains("\\fnil\\fcharset0 Arial;}"));
        QVERIFY(rtf.contains("{\\colortbl;\\red1\\green2\\blue3;}"));
        QVERIFY(rtf.contains("\\cf1 x}"));
        QVERIFY(rtf.trimmed().endsWith('}'));
    }

    void write_characters_escapedAsCp1252OrUnicode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("ascii") << u"abc"_s << QByteArray(" abc}");
        QTest::newRow("specials") << u"\\{}"_s << QByteArray(" \\\\\\{\\}}");
        QTest::newRow("cp1252") << u"é€"_s << QByteArray(" \\'e9\\'80}");
        QTest::newRow("outside cp1252") << u"П"_s << QByteArray(" \\u1055?}");
        QTest::newRow("above 32767") << u"\uFB01"_s << QByteArray(" \\u-1279?}");
        QTest::newRow("surrogate pair") << u"😀"_s << QByteArray(" \\u-10179?\\u-8704?}");
        QTest::newRow("tab and line")
            << (u"a\tb"_s + QChar(QChar::LineSeparator)) << QByteArray(" a\\tab b\\line }");
    }
    void write_characters_escapedAsCp1252OrUnicode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QTextDocument d;
        QTextCursor(&d).insertText(text, font(u"Arial"_s, 12));
        const QByteArray rtf = RtfWriter::write(&d);
        QVERIFY2(rtf.contains(expected), rtf.constData());
    }
};

MORLA_TEST(TestRtfWriter)
#include "tst_rtfwriter.moc"
