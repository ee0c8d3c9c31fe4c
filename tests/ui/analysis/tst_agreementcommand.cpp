// Calculate > "Compare coders...": the dialog, the report in the editor, the figures copied
// and saved, and what the dialog refuses.
#include "core/analysis/agreementfixture.h"
#include "core/platform/settings.h"
#include "support/core/testregistry.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/analysis/agreementdialog.h"
#include "ui/editor/editorwindow.h"
#include "ui/shell/mainwindow.h"

#include <QClipboard>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using namespace agreementtest;

namespace {

// The first coder's project open in the window; the second coder's copy beside it.
struct CodersWindow
{
    // Declared first so it is built before, and destroyed after, the settings file and the
    // projects written into it.
    QTemporaryDir dir;
    ScriptedInteraction ui;
    SettingsStore settings{dir.filePath(u"s.ini"_s)};
    // Needs ui and settings, which are built first because they are declared above it.
    MainWindow w{ui, settings};
    Pair pair;

    CodersWindow()
    {
        pair.codes = {{u"Crops"_s}, {u"Crops/Beans"_s}, {u"Weather"_s}};
        pair.texts = {u"We grow beans.\nAnd peas."_s, u"Rain."_s};
        // The first rows differ only in their last figure, 13 against 14, which the report later
        // lists as "second only t0.txt 13-14" with the "." of "beans.".
        pair.first = {{0, 1, 8, 13}, {0, 0, 16, 25}, {1, 2, 0, 4}};
        pair.second = {{0, 1, 8, 14}, {0, 0, 16, 20}};
        // A failed write only warns; the test then fails on the comparisons that follow.
        if (!write(dir.path(), pair))
            qWarning("the two projects could not be written");
        w.openProject(pair.firstFolder);
        w.setCommandState(true);
    }
    // The comparison's report lands in the editor, so its plain text is the report.
    QString report() const { return w.editor()->textArea()->toPlainText(); }
};

AgreementDialog *agreementDialog(QDialog &d)
{
    // qobject_cast gives null for any other dialog; the failure plus the null lets the script
    // return Rejected.
    auto *a = qobject_cast<AgreementDialog *>(&d);
    if (!a)
        QTest::qFail("not the agreement dialog", __FILE__, __LINE__);
    return a;
}

} // namespace

class AgreementCommandTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compare_reportInTheEditor_figuresCopiedAndSaved()
    {
        CodersWindow f;
        // With Crops selected, the dialog offers it and the codes below it, so Weather is left out
        // of the report.
        f.w.selectNode(f.w.state().tree.findNodeById(4)); // Crops
        const QString csv = f.dir.filePath(u"figures"_s);
        QString outcome;
        QString clipboard;
        QString html;
        f.ui.answerDialog([&](QDialog &d) {
            AgreementDialog *a = agreementDialog(d);
            if (!a)
                return int(QDialog::Rejected);
            // The selected node is offered and chosen; the figures wait for a comparison.
            [&] {
                // QCOMPARE returns from a void function on failure, hence these checks sit in a
                // nested void lambda inside the script that returns int.
                QCOMPARE(a->nodeCodesButton()->text(), u"\"Crops\" and the codes below it"_s);
                QVERIFY(a->nodeCodesButton()->isChecked());
                QCOMPARE(a->selectionTextsButton()->text(),
                         u"The texts of the selection: 2 active of 2"_s);
                // A fresh settings file gives 90; the test sets 80 below and checks that it is
                // stored.
                QCOMPARE(a->thresholdBox()->value(), 90.0);
                QVERIFY(!a->copyButton()->isEnabled() && !a->saveButton()->isEnabled());
            }();
            a->folderEdit()->setText(f.pair.secondFolder);
            a->thresholdBox()->setValue(80);
            a->compareButton()->click();
            outcome = a->outcomeLabel()->text();
            a->copyButton()->click();
            const QMimeData *m = QGuiApplication::clipboard()->mimeData();
            clipboard = m ? m->text() : QString();
            html = m ? m->html() : QString();
            // The save button asks for a file name, which is answered by the answerFile queued
            // after this script.
            a->saveButton()->click();
            a->closeButton()->click();
            return a->result();
        });
        // The chooser returns "figures" without an extension; the figures are read back from
        // "figures.csv".
        f.ui.answerFile(csv);
        morlatest::trigger(&f.w, "CompareCoders");
        // No answers left proves that both the dialog and the save chooser asked.
        QCOMPARE(f.ui.pendingAnswers(), 0);

        QCOMPARE(outcome, u"Compared 2 text(s) and 2 code(s); the report is in the editor."_s);
        const QString report = f.report();
        QVERIFY2(report.contains(u"Agreement of two coders\nFirst coder:  "_s + f.pair.firstFolder +
                                 u"\nSecond coder: "_s + f.pair.secondFolder +
                                 u"\nCodes: \"Crops\" and the codes below "
                                 u"it\n"_s),
                 qPrintable(report));
        QVERIFY(report.endsWith(u"\n  second only  t0.txt  13-14  \".\""_s));
        QVERIFY(!report.contains(u"Weather"_s));
        QCOMPARE(f.w.editor()->windowTitle(), u"Agreement.rtf"_s);
        QCOMPARE(f.w.editor()->editorFileName(), f.pair.firstFolder + u"/Agreement.rtf"_s);

        // The Crops row of the saved figures; the clipboard holds the same values joined by tabs.
        const QString crops = u"Crops,4,5,0,21,0.8333,0.5283,0.4444,0.5172,1,0,1,1"_s;
        QVERIFY(clipboard.startsWith(u"code\tboth\tfirst only\tsecond only\tneither\t"_s));
        QVERIFY(clipboard.contains(QString(crops).replace(u',', u'\t') + u'\n'));
        QVERIFY(html.contains(u"<th>coded agreement</th>"_s));
        QVERIFY(html.contains(u"<td>Crops/Beans</td>"_s));
        const QString saved = QString::fromUtf8(morlatest::readAll(csv + u".csv"_s));
        QVERIFY(saved.startsWith(u"code,both,first only,second only,neither,agreement,kappa,"_s));
        // Saved rows end in CRLF, so the row is matched between two of them.
        QVERIFY(saved.contains(u"\r\n"_s + crops + u"\r\n"_s));
        // The last text logged is the confirmation of the save.
        QCOMPARE(f.ui.lastText(), u"The figures are saved in "_s + csv + u".csv"_s);
        // The threshold is kept for the next comparison.
        QCOMPARE(f.settings.segmentAgreementPercent(), 80.0);
    }

    void compare_refusesWhatCannotBeCompared_data()
    {
        QTest::addColumn<QString>("folder"); // SELF: the open project
        QTest::addColumn<QString>("message");
        QTest::newRow("no folder")
            << QString() << u"Give the project folder of the other coder's copy of the project."_s;
        QTest::newRow("the open project") << u"SELF"_s
                                          << u"Both folders are the same project. Compare a "
                                             u"project with another coder's copy of it."_s;
        QTest::newRow("no project")
            << u"/nonexistent/Study.mpf"_s << u"Selected project does not exist"_s;
    }
    void compare_refusesWhatCannotBeCompared()
    {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        CodersWindow f;
        if (folder == u"SELF"_s)
            folder = f.pair.firstFolder + u"/"_s;
        bool figures = true;
        f.ui.answerDialog([&](QDialog &d) {
            AgreementDialog *a = agreementDialog(d);
            if (!a)
                return int(QDialog::Rejected);
            a->folderEdit()->setText(folder);
            a->compareButton()->click();
            figures = a->copyButton()->isEnabled();
            return int(QDialog::Rejected);
        });
        // Answers the message box that shows the refusal after the compare click.
        f.ui.answerButton(Interaction::Ok);
        morlatest::trigger(&f.w, "CompareCoders");
        QCOMPARE(f.ui.pendingAnswers(), 0);
        QCOMPARE(f.ui.lastText(), message);
        // A refused comparison leaves the copy button disabled and the editor empty.
        QVERIFY(!figures);
        QVERIFY(f.report().isEmpty());
    }
};

// Registers the class with the runner; "-class AgreementCommandTest" runs it alone.
MORLA_TEST(AgreementCommandTest)
#include "tst_agreementcommand.moc"
