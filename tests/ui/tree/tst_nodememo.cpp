#include "core/platform/settings.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/editor/editorwindow.h"
#include "ui/shell/mainwindow.h"
#include "ui/tree/nodememo.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

struct MemoFixture
{
    QTemporaryDir dir;
    ScriptedInteraction ui;
    SettingsStore settings{dir.filePath(u"s.ini"_s)};
    MainWindow w{ui, settings};
    QString folder;

    MemoFixture()
    {
        folder = dir.filePath(u"Alpha.mpf"_s);
        QDir().mkpath(folder);
        morlatest::makeProjectFolder(
            folder, "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n4 1 0 0 0 Anger\r\n");
        w.openProject(folder);
        w.setCommandState(true);
        w.selectNode(w.state().tree.findNodeById(4));
    }
};

} // namespace

class TestNodeMemo final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newMemo_headerLinesChangedAndNoFileWithoutSaving()
    {
        MemoFixture f;
        QString shown;
        bool modified = false;
        f.ui.answerWindow([&](QWidget &window) {
            auto &e = static_cast<EditorWindow &>(window);
            shown = e.textArea()->toPlainText();
            modified = e.isModified();
            f.ui.answerButton(Interaction::No); // "Save Changes?" when closing
            e.close();
        });
        morlatest::trigger(&f.w, "NodeMemo");
        const QString path = f.folder + u"/NodeMemo4.rtf"_s;
        const QStringList lines = shown.split(u'\n');
        QCOMPARE(lines.value(0), u"Memo for node Anger"_s);
        QVERIFY2(
            QRegularExpression(
                u"^Created at [A-Z][a-z]{2} [A-Z][a-z]{2} \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}$"_s)
                .match(lines.value(1))
                .hasMatch(),
            qPrintable(lines.value(1)));
        QCOMPARE(lines.value(2), QString()); // the stamp's own line feed
        QCOMPARE(lines.value(3), u"Name of this file: "_s + path);
        QVERIFY(modified);
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(f.w.state().tree.findNodeById(4)->data.flags & nfMemo);
        QCOMPARE(f.w.editor()->editorFileName(), path);
    }

    void existingMemo_shownUnchangedAndUnmarked()
    {
        MemoFixture f;
        const QString path = f.folder + u"/NodeMemo4.rtf"_s;
        morlatest::writeAll(path, "{\\rtf1\\ansi Anger runs through interview 3.\\par}");
        QString shown;
        bool modified = true;
        f.ui.answerWindow([&](QWidget &window) {
            auto &e = static_cast<EditorWindow &>(window);
            shown = e.textArea()->toPlainText();
            modified = e.isModified();
        });
        morlatest::trigger(&f.w, "NodeMemo");
        QCOMPARE(shown, u"Anger runs through interview 3."_s);
        QVERIFY(!modified);
        QCOMPARE(f.w.statusText(), QString()); // "Memo exist" shows on the next selection
        f.w.selectNode(f.w.state().tree.topNode());
        f.w.selectNode(f.w.state().tree.findNodeById(4));
        QCOMPARE(f.w.statusText(), u"Memo exist"_s);
    }

    void printTree_appendsCourierLinesAndShowsEditor()
    {
        MemoFixture f;
        f.w.editor()->appendLine(u"before"_s);
        morlatest::trigger(&f.w, "PrintTotal");
        EditorWindow *e = f.w.editor();
        QVERIFY(e->isVisible());
        const QStringList lines = e->textArea()->toPlainText().split(u'\n');
        QCOMPARE(lines.first(), u"before"_s);
        QVERIFY(lines.value(2).startsWith(u"Node tree printed  "_s));
        QCOMPARE(lines.value(6), u"     0  Alpha"_s);
        QCOMPARE(lines.value(7), u"     1  |---files"_s);
        QCOMPARE(lines.value(8), u"     4  '---Anger"_s);
        QTextCursor c(e->textArea()->document());
        c.setPosition(e->textArea()->toPlainText().indexOf(u"Alpha"_s) + 1);
        QCOMPARE(c.charFormat().fontFamilies().toStringList().value(0), u"Courier New"_s);
        QVERIFY(!e->textArea()->textCursor().hasSelection());
    }
};

MORLA_TEST(TestNodeMemo)
#include "tst_nodememo.moc"
