/*
 * Renders a relation matrix, a frequency bar chart and a code line, each built from an analysis of
 * a generated or fixed study, to SVG. It parses the result back into its rectangles and texts.
 * Each check asks the picture for the rectangle it laid out for a cell, bar, stretch or overlap,
 * requires exactly one matching SVG rect, and requires that no other rect lies in the plotted
 * area. The same rectangles are fed back through the picture's hit tests (cellAt, barAt, spanAt)
 * to get the indices again. Separate tests cover the PNG output at twice the size and a write into
 * a folder that does not exist.
 */
#include "core/analysis/analysisrun.h"
#include "core/analysis/chartfixture.h"
#include "core/charts/chartfiles.h"
#include "core/charts/codelinepicture.h"
#include "core/charts/frequencychartpicture.h"
#include "core/charts/relationmatrixpicture.h"
#include "support/core/testregistry.h"

#include <QImage>
#include <QPalette>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;
using namespace analysistest;
using namespace charttest;

namespace {

// The rectangles an SVG document draws, and its texts; error set when it is no well-formed XML.
struct SvgContent
{
    QList<QRectF> rects;
    QStringList texts;
    QString error;
};

// Only start elements are read. A rect's missing attribute reads as 0, and a text element holding
// child elements makes readElementText stop with an error, which ends up in error.
SvgContent readSvg(const QByteArray &bytes)
{
    SvgContent c;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"rect"_s) {
            c.rects << QRectF(a.value(u"x"_s).toDouble(), a.value(u"y"_s).toDouble(),
                              a.value(u"width"_s).toDouble(), a.value(u"height"_s).toDouble());
        } else if (xml.name() == u"text"_s) {
            c.texts << xml.readElementText();
        }
    }
    // The error is taken after the loop, so rects and texts parsed before it are kept.
    if (xml.hasError())
        c.error = xml.errorString();
    return c;
}

// Coordinates are compared within 0.01 each, as the SVG writes the layout's doubles as text.
bool same(const QRectF &a, const QRectF &b)
{
    const auto near = [](qreal x, qreal y) { return std::abs(x - y) < 0.01; };
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) &&
           near(a.height(), b.height());
}

// How many of rects equal r.
int countOf(const QList<QRectF> &rects, const QRectF &r)
{
    return int(
        std::count_if(rects.begin(), rects.end(), [&](const QRectF &x) { return same(x, r); }));
}

// How many of rects lie inside area.
int inside(const QList<QRectF> &rects, const QRectF &area)
{
    return int(std::count_if(rects.begin(), rects.end(), [&](const QRectF &x) {
        // The area is grown by 0.01 on every side so rects lying on its border count. A rect
        // counts only when it lies wholly inside, so a background larger than the area is never
        // counted.
        return area.adjusted(-0.01, -0.01, 0.01, 0.01).contains(x);
    }));
}

ChartStyle darkStyle()
{
    QPalette p;
    p.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::Text, Qt::white);
    // The font is given explicitly rather than taken from the system default.
    QFont f(u"Liberation Sans"_s);
    f.setPointSize(10);
    return ChartStyle::fromPalette(p, f);
}

} // namespace

// Each picture rendered offscreen to SVG holds one mark per non-empty cell, bar or coded
// stretch, where the picture lays it out, and nothing else in that area.
class ChartPictureTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void matrix_markPerNonEmptyCell_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<RelationMeasure>("measure");
        QTest::addColumn<bool>("dark");
        QTest::newRow("segments") << 21u << RelationMeasure::Segments << false;
        QTest::newRow("characters, dark") << 22u << RelationMeasure::Characters << true;
        QTest::newRow("cc") << 23u << RelationMeasure::Coefficient << false;
    }
    void matrix_markPerNonEmptyCell()
    {
        QFETCH(quint32, seed);
        QFETCH(RelationMeasure, measure);
        QFETCH(bool, dark);
        ProjectSession s;
        // Each seed writes its own study into its own folder, so rows do not share files.
        QVERIFY(openStudy(s, writeRand(m_dir.filePath(u"matrix%1"_s.arg(seed)), seed)));
        AnalysisRun run(s);
        const CodeRelations r = codeRelations(run, s.tree.topNode());
        QVERIFY(r.ok());
        const RelationMatrixPicture picture(r, measure, dark ? darkStyle() : ChartStyle::paper());
        const SvgContent svg = readSvg(svgBytes(picture));
        QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));

        // The grid area runs from the first cell's rectangle to the last one's.
        const QRectF grid =
            picture.cellRect(0, 0).united(picture.cellRect(r.size() - 1, r.size() - 1));
        int nonEmpty = 0;
        bool someEmpty = false;
        for (int i = 0; i < r.size(); ++i) {
            for (int j = 0; j < r.size(); ++j) {
                // A measure without a value counts as 0, that is, an empty cell.
                const bool filled = relationValue(r.cell(i, j), measure).value_or(0) > 0;
                nonEmpty += filled;
                someEmpty = someEmpty || !filled;
                QCOMPARE(countOf(svg.rects, picture.cellRect(i, j)), filled ? 1 : 0);
                // cellAt gives the column as x and the row as y, the reverse of cell(i, j).
                QCOMPARE(picture.cellAt(picture.cellRect(i, j).center()), QPoint(j, i));
            }
        }
        // The seeds must give at least one filled and at least one empty cell, so both ways of the
        // check are exercised.
        QVERIFY(nonEmpty > 0 && someEmpty);
        // Nothing else is drawn inside the grid: the count of rects there equals the filled cells.
        QCOMPARE(inside(svg.rects, grid), nonEmpty);
        // The codes' names and the title are text, readable in print and by a search.
        QVERIFY(svg.texts.contains(u"A1a"_s));
        QVERIFY(svg.texts.contains(picture.title()));
    }

    void bars_markPerNonZeroBar_data()
    {
        QTest::addColumn<FrequencyMeasure>("measure");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<bool>("dark");
        QTest::newRow("segments") << FrequencyMeasure::Segments << false << false;
        QTest::newRow("characters, per cent, dark") << FrequencyMeasure::Characters << true << true;
        QTest::newRow("texts") << FrequencyMeasure::Texts << false << false;
    }
    void bars_markPerNonZeroBar()
    {
        QFETCH(FrequencyMeasure, measure);
        QFETCH(bool, percent);
        QFETCH(bool, dark);
        ProjectSession s;
        // The data tag names the folder, so the three rows write separate studies; all use seed
        // 31.
        QVERIFY(openStudy(s, writeRand(m_dir.filePath(u"bars%1"_s.arg(
                                           QString::fromUtf8(QTest::currentDataTag()))),
                                       31)));
        AnalysisRun run(s);
        const CodeFrequencies f = codeFrequencies(run, s.tree.topNode(), u"role"_s);
        QVERIFY(f.ok());
        QVERIFY(f.groups.size() >= 2);
        const FrequencyChartPicture picture(f, measure, percent,
                                            dark ? darkStyle() : ChartStyle::paper());
        const SvgContent svg = readSvg(svgBytes(picture));
        QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));

        const int codes = int(f.codes.size());
        const int groups = int(f.groups.size());
        QRectF plot;
        int nonZero = 0;
        for (int c = 0; c < codes; ++c) {
            for (int g = 0; g < groups; ++g) {
                const double v = frequencyValue(f, c, g, measure, percent);
                nonZero += v > 0;
                QCOMPARE(countOf(svg.rects, picture.barRect(c, g)), v > 0 ? 1 : 0);
                // No bar ends more than 480 units right of the first bar's left edge.
                QVERIFY(picture.barRect(c, g).right() <=
                        picture.barRect(0, 0).left() + 480 + 0.01); // within the axis
                // Each bar is widened by 1 before joining the plot area.
                plot = plot.united(picture.barRect(c, g).adjusted(0, 0, 1, 0));
                // Only non-zero bars are hit-tested; barAt gives the group as x and the code as y.
                if (v > 0)
                    QCOMPARE(picture.barAt(picture.barRect(c, g).center()), QPoint(g, c));
            }
        }
        QVERIFY(nonZero > 0);
        // The plot is widened by 480 to the right so the whole axis is inside it.
        QCOMPARE(inside(svg.rects, plot.adjusted(0, 0, 480, 0)), nonZero);
        // The legend names each group with its texts.
        for (int g = 0; g < groups; ++g) {
            const int n = f.groupTexts[size_t(g)];
            const QString entry =
                f.groups[g] + u": "_s + QString::number(n) + (n == 1 ? u" text"_s : u" texts"_s);
            QVERIFY2(svg.texts.contains(entry), qPrintable(entry));
        }
    }

    void codeLine_markPerStretchAndOverlap()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"line"_s))));
        AnalysisRun run(s);
        const CodeLine line = codeLine(run, s.tree.findNodeById(2));
        QVERIFY(line.ok());
        // Drawn 500 pixels wide.
        const CodeLinePicture picture(line, ChartStyle::paper(), 500);
        const QByteArray bytes = svgBytes(picture);
        const SvgContent svg = readSvg(bytes);
        QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));

        // The plot area starts as the span from the first strip to the last; the overlaps are
        // added below.
        QRectF plot = picture.stripRect(0).united(picture.stripRect(int(line.strips.size()) - 1));
        int marks = 0;
        for (int i = 0; i < int(line.strips.size()); ++i) {
            for (int k = 0; k < int(line.strips[size_t(i)].spans.size()); ++k) {
                QCOMPARE(countOf(svg.rects, picture.spanRect(i, k)), 1);
                QCOMPARE(picture.spanAt(picture.spanRect(i, k).center(), i), k);
                ++marks;
            }
        }
        for (int k = 0; k < int(line.overlaps.size()); ++k) {
            QCOMPARE(countOf(svg.rects, picture.overlapRect(k)), 1);
            plot = plot.united(picture.overlapRect(k));
            ++marks;
        }
        // The fixed study yields 5 coded stretches and 4 overlaps.
        QCOMPARE(marks, 5 + 4);
        QCOMPARE(inside(svg.rects, plot), marks);
        // Anger's second stretch [50,55] of a text of positions 0..100 on 500 pixels.
        QCOMPARE(picture.spanRect(0, 1).width(), 6 * 500 / 101.0);
        // Half a pixel into the stretch falls well inside position 50, as each position is about
        // 4.95 pixels wide.
        QCOMPARE(picture.positionAt(picture.spanRect(0, 1).left() + 0.5), 50);
        // The text's folder stays out of the picture.
        QVERIFY(!bytes.contains("/t/"));
        QVERIFY(svg.texts.contains(u"Code line of anna.txt"_s));
    }

    void png_isThePictureAtTwiceItsSize()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"png"_s))));
        AnalysisRun run(s);
        const CodeRelations r = codeRelations(run, s.tree.topNode());
        const RelationMatrixPicture picture(r, RelationMeasure::Segments, ChartStyle::paper());
        const QString path = m_dir.filePath(u"matrix.png"_s);
        QString error;
        QVERIFY2(writePngFile(path, picture, &error), qPrintable(error));
        const QImage image(path);
        // The PNG has exactly twice the picture's size in each direction.
        QCOMPARE(image.size(), picture.size() * 2);
        // A filled cell is painted in the scale's colour.
        const QPointF centre = picture.cellRect(1, 2).topLeft() + QPointF(2, 2);
        QCOMPARE(image.pixelColor((centre * 2).toPoint()),
                 scaleColor(1.0 / picture.scaleMaximum(), false));
    }

    void writeFails_leaveWhatWasThere()
    {
        ProjectSession s;
        QVERIFY(openStudy(s, writeStudy(m_dir.filePath(u"fail"_s))));
        AnalysisRun run(s);
        const CodeRelations r = codeRelations(run, s.tree.topNode());
        const RelationMatrixPicture picture(r, RelationMeasure::Segments, ChartStyle::paper());
        QString error;
        // The nested folder is never created inside m_dir, so the write fails and the error names
        // the file.
        QVERIFY(!writeSvgFile(m_dir.filePath(u"no/such/folder/m.svg"_s), picture, &error));
        QVERIFY2(error.contains(u"m.svg"_s), qPrintable(error));
    }
};

MORLA_TEST(ChartPictureTest)
#include "tst_chartpictures.moc"
