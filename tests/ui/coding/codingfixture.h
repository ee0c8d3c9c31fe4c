#pragma once

#include "core/catalog/catalog.h"
#include "core/catalog/catalogfilename.h"
#include "core/platform/settings.h"
#include "core/text/loadedtext.h"
#include "support/core/testutil.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/coding/codingtextpane.h"
#include "ui/coding/codingwindow.h"
#include "ui/coding/segmentlistmodel.h"
#include "ui/shell/mainwindow.h"

#include <QDir>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <memory>
#include <vector>

// The project the coding window tests work in, in tree order (identifier, colour):
//
// Alpha (0, grey)
//   files (1, values node)
//     <folder>/interview1.txt (2; "Fixed line length" as the test asks)
//   Emotions (3, red)
//     Anger (4, red)
//     Joy (5, green)
//   Work (6, blue)
//     Anger (7, blue)        the same name as 4 under another parent
//   Passive (8, passive)
//     Calm (9)
struct CodingFixture
{
    struct Seg
    {
        qint32 begin;
        qint32 end;
        qint32 node;
        qint32 number;
    };

    QTemporaryDir dir;
    ScriptedInteraction ui;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MainWindow> w;
    CodingWindow *win = nullptr;
    QString folder;
    QString textPath;

    explicit CodingFixture(const QByteArray &text, bool fixedLines = true,
                           const std::vector<Seg> &segments = {}, int catalogLength = -2,
                           const QString &fileName = QStringLiteral("interview1.txt"))
    {
        folder = dir.filePath(QStringLiteral("Alpha.mpf"));
        textPath = dir.filePath(fileName);
        morlatest::writeAll(textPath, text);
        const QByteArray nodeFile = "0 0 0 8421504 0 Alpha\r\n"
                                    "1 1 0 8421376 8 files\r\n"
                                    "2 2 " +
                                    QByteArray(fixedLines ? "1" : "0") + " 8421376 0 " +
                                    textPath.toUtf8() +
                                    "\r\n"
                                    "3 1 0 255 0 Emotions\r\n"
                                    "4 2 0 255 0 Anger\r\n"
                                    "5 2 0 32768 0 Joy\r\n"
                                    "6 1 0 16711680 0 Work\r\n"
                                    "7 2 0 16711680 0 Anger\r\n"
                                    "8 1 0 0 1 Passive\r\n"
                                    "9 2 0 0 0 Calm\r\n";
        QVERIFY(morlatest::makeProjectFolder(folder, nodeFile));
        if (!segments.empty() || catalogLength != -2)
            writeCatalog(catalogLength == -2 ? -1 : catalogLength, segments);
        settings = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.ini")));
        w = std::make_unique<MainWindow>(ui, *settings);
        w->resize(900, 700);
        QVERIFY(w->openProject(folder));
        w->setCommandState(true);
        w->show();
        win = w->findChild<CodingWindow *>();
        QVERIFY(win);
    }

    Node *node(qint32 id) const { return w->state().tree.findNodeById(id); }
    QString catalogPath() const { return catalogFileName(folder, textPath); }

    // A catalog file as the program writes it (fields 5 and 6 left at -1).
    void writeCatalog(int length, const std::vector<Seg> &segments)
    {
        QByteArray bytes = " 0 \t" + QByteArray::number(length) + " \t0 \t0 \t-1 \t-1 \tAlpha\r\n";
        for (const Seg &s : segments)
            bytes += " " + QByteArray::number(s.begin) + " \t" + QByteArray::number(s.end) + " \t" +
                     QByteArray::number(s.node) + " \t" + QByteArray::number(s.number) +
                     " \t-1 \t-1 \tx\r\n";
        QVERIFY(morlatest::writeAll(catalogPath(), bytes));
    }

    // Code > "Unstructured" on the text-file node.
    bool open()
    {
        w->selectNode(node(2));
        morlatest::trigger(w.get(), "Unstructured");
        if (win->isCodingOpen())
            win->finishLayout();
        return win->isCodingOpen();
    }

    CodingTextPane *pane() const { return win->textPane(); }

    // Marks count characters from begin in the text pane and lets the mouse button go up there.
    void hold(qint32 begin, qint32 count)
    {
        win->selectSpan(begin, count);
        QTest::mouseRelease(pane()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    }

    // Picks a node in the tree and runs "Code using latest".
    void pick(qint32 id)
    {
        w->selectNode(node(id));
        morlatest::trigger(w.get(), "CodeUsingLatest");
    }

    void trigger(const char *name) { morlatest::trigger(win, name); }

    // The segments after the main segment in begin order, as begin, end, node identifier.
    QList<QList<int>> segments() const
    {
        QList<QList<int>> out;
        for (const Segment *s = win->catalog()->mainSegment()->nextByBegin(); s;
             s = s->nextByBegin())
            out << QList<int>{s->begin(), s->end(), s->node()->data.id};
        return out;
    }

    QString selectedText() const { return pane()->textCursor().selectedText(); }

    QColor colourAt(qint32 catalogPos) const
    {
        QTextCursor c(pane()->document());
        c.setPosition(win->loadedText()->toDocument(catalogPos) + 1);
        return c.charFormat().foreground().color();
    }

    // Selects a list line by clicking it.
    void clickListLine(int row)
    {
        QListView *list = win->segmentList();
        list->scrollTo(win->listModel()->index(row));
        const QRect r = list->visualRect(win->listModel()->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
};

// A text of length characters (no line breaks) made of words.
inline QByteArray wordText(int length)
{
    QByteArray out;
    const char *words[] = {"we ", "talked ", "about ", "work ", "and ", "home "};
    for (int i = 0; out.size() < length; ++i)
        out += words[i % 6];
    out.truncate(length);
    return out;
}

// The same with a line break after every paragraph of about 400 characters.
inline QByteArray paragraphText(int length)
{
    QByteArray out = wordText(length);
    for (int i = 400; i + 1 < out.size(); i += 400) {
        out[i] = '\r';
        out[i + 1] = '\n';
    }
    return out;
}
