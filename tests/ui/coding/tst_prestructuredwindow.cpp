#include "codingfixture.h"

#include "core/nodes/nodetree.h"
#include "support/core/testregistry.h"
#include "ui/coding/prestructuredwindow.h"
#include "ui/tree/nodetreemodel.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kWorkHome = "Work I like my job\r\n and my boss\r\nHome I live alone\r\n";

// What the window showed while it was open.
struct Seen
{
    QString title;
    QString heading;
    QStringList list;
    QString status;
    QFont listFont;
};

// Queues the answer to the window's showing: it records what it shows and closes it.
void answerWindow(CodingFixture &f, Seen *seen)
{
    f.ui.answerDialog([seen](QDialog &d) {
        auto &win = static_cast<PrestructuredWindow &>(d);
        seen->title = win.windowTitle();
        seen->heading = win.heading()->text();
        for (int i = 0; i < win.codeList()->count(); ++i)
            seen->list << win.codeList()->item(i)->text();
        seen->status = win.statusPanel()->text();
        seen->listFont = win.codeList()->font();
        return int(QDialog::Accepted);
    });
}

Node *subjectNode(const CodingFixture &f)
{
    return findChildByName(f.w->state().tree.topNode(), u"#Subject"_s);
}

} // namespace

class TestPrestructuredWindow final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void codesAndReports()
    {
        CodingFixture f(kWorkHome, false);
        QFont font(u"Courier New"_s);
        font.setPointSize(13);
        f.ui.answerFont(font);
        morlatest::trigger(f.w.get(), "DefaultTextFont");
        Seen seen;
        answerWindow(f, &seen);
        f.w->selectNode(f.node(2));
        morlatest::trigger(f.w.get(), "Prestructured");
        QCOMPARE(f.ui.pendingAnswers(), 0);

        QCOMPARE(seen.title, u"Pre structured coding"_s);
        QCOMPARE(seen.heading, u"Codes found"_s);
        QCOMPARE(seen.list, (QStringList{u"* Work"_s, u"* Home"_s}));
        QCOMPARE(seen.status, u" Number of segments found : 2"_s);
        QCOMPARE(seen.listFont, font);
        auto *win = f.w->findChild<PrestructuredWindow *>();
        QVERIFY(!win->isVisible());
        QCOMPARE(win->codeList()->count(), 0); // closing cleared the list

        // The subject node is in the tree, shown open, and in the node file.
        Node *subject = subjectNode(f);
        QVERIFY(subject);
        QCOMPARE(subject->childCount(), 2);
        QVERIFY(f.w->treeView()->isExpanded(f.w->treeModel()->indexOf(subject)));
        QVERIFY(!f.w->state().tree.treeModified());
        QVERIFY(morlatest::readAll(f.folder + u"/Alpha.nod"_s)
                    .endsWith("10 1 0 8388736 4 #Subject\r\n11 2 0 8388736 0 Work\r\n"
                              "12 2 0 8388736 0 Home\r\n"));

        // The coding window shows the segments at once.
        QVERIFY(f.open());
        QCOMPARE(f.segments(), (QList<QList<int>>{{0, 33, 11}, {34, 52, 12}}));
        QCOMPARE(f.win->catalog()->prestructuredCount(), 2);
        f.win->close();

        // And the text is not coded this way twice.
        f.ui.clearLog();
        f.w->selectNode(f.node(2));
        morlatest::trigger(f.w.get(), "Prestructured");
        QCOMPARE(f.ui.log().size(), 1);
        QCOMPARE(f.ui.log().last().kind, u"timed"_s);
        QCOMPARE(f.ui.log().last().text, u"File already coded using pre-structured coding"_s);
        QCOMPARE(subject->childCount(), 2);
    }

    void refused_data()
    {
        QTest::addColumn<int>("selectId");
        QTest::addColumn<bool>("textGone");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a text-file node")
            << 3 << false << u"Point at a file in the node tree"_s;
        QTest::newRow("files node") << 1 << false << u"Point at a file in the node tree"_s;
        QTest::newRow("text gone") << 2 << true << u"File %1 disappeared"_s;
    }

    void refused()
    {
        QFETCH(int, selectId);
        QFETCH(bool, textGone);
        QFETCH(QString, message);
        CodingFixture f(kWorkHome);
        if (textGone)
            QVERIFY(QFile::remove(f.textPath));
        f.w->selectNode(f.node(selectId));
        morlatest::trigger(f.w.get(), "Prestructured");
        QCOMPARE(f.ui.log().size(), 1);
        QCOMPARE(f.ui.log().last().kind, u"timed"_s);
        QCOMPARE(f.ui.log().last().text,
                 message.contains(u"%1"_s) ? message.arg(f.textPath) : message);
        QCOMPARE(f.ui.log().last().caption, u"10"_s);
        QVERIFY(!subjectNode(f));
        QVERIFY(!QFileInfo::exists(f.catalogPath()));
    }
};

MORLA_TEST(TestPrestructuredWindow)
#include "tst_prestructuredwindow.moc"
