/*
 * Tests the Clean-up commands, which erase a whole project folder from disk; CleanupIncl also
 * offers the text files the project uses. Fixture writes a project folder by hand (node file,
 * files table and nested memo folders), one text outside it, and a trash kept inside the temporary
 * folder. answerChooser and answerErase queue handlers for the two dialogs the commands show. Each
 * handler acts only on a dialog of the expected class and title and rejects any other, records
 * what the erase dialog lists, and clicks one button. Each test then triggers a command and checks
 * what the user was told and what remains on disk or in the trash.
 */
#include "core/platform/settings.h"
#include "core/project/projectlock.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/project/eraseprojectdialog.h"
#include "ui/project/folderlist.h"
#include "ui/project/openprojectdialog.h"
#include "ui/shell/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Item texts are kept in list order, so a comparison also checks the order the dialog shows them
// in.
QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The main window with no project open, and the project Alpha.mpf (with a memo folder inside
// a memo folder) in a temporary folder.
struct Fixture
{
    // Put back in the destructor, so a change of the current folder during a test does not carry
    // over into later tests.
    QString oldCurrent = QDir::currentPath();
    QTemporaryDir dir;
    // The trash lies inside the temporary folder; the text-file test looks in its files folder for
    // what was moved there.
    morlatest::TrashInFolder trash{dir.path()};
    QString p = dir.filePath(u"Alpha.mpf"_s);
    // The text lies outside the project folder, so erasing the project folder alone leaves it in
    // place.
    QString text = dir.filePath(u"Texts/a.rtf"_s);
    ScriptedInteraction ui;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MainWindow> w;

    Fixture()
    {
        QDir().mkpath(p + u"/memo2/inner"_s);
        QDir().mkpath(dir.filePath(u"Texts"_s));
        // The top node Alpha, the files node and one text node whose name is the text's full path.
        morlatest::writeAll(p + u"/Alpha.nod"_s, "0 0 0 0 0 Alpha\r\n1 1 0 8421376 8 files\r\n2 2 "
                                                 "0 8421376 0 " +
                                                     text.toUtf8() + "\r\n");
        // Placeholder content is enough, since the commands only list and erase this file.
        morlatest::writeAll(p + u"/db1.dbf"_s, "t");
        morlatest::writeAll(p + u"/memo2/mem00001.rtf"_s, "m");
        morlatest::writeAll(p + u"/memo2/inner/x.rtf"_s, "x");
        morlatest::writeAll(text, "text");
        settings = std::make_unique<SettingsStore>(dir.filePath(u"settings.ini"_s));
        w = std::make_unique<MainWindow>(ui, *settings);
    }
    ~Fixture()
    {
        w.reset();
        // The window is destroyed first, then the current folder is put back.
        QDir::setCurrent(oldCurrent);
    }

    // The folder chooser: the project folder chosen, or the chooser cancelled.
    void answerChooser(bool choose)
    {
        ui.answerDialog([this, choose](QDialog &d) {
            auto *open = qobject_cast<OpenProjectDialog *>(&d);
            // Any other dialog, or one with another title, is rejected, so the command sees a
            // cancel.
            if (!open || open->windowTitle() != u"Clean-up -> Erase files from disk"_s)
                return int(QDialog::Rejected);
            // The project folder is set as the folder the chooser returns.
            open->folderList()->setFolder(p);
            QTest::mouseClick(choose ? open->okButton() : open->cancelButton(), Qt::LeftButton);
            // The dialog's own result is returned, so the command sees what the click set.
            return open->result();
        });
    }
    // The erase dialog: its lists kept in *shown, then "&Erase all" or "&Cancel".
    void answerErase(bool eraseAll, QStringList *shown)
    {
        ui.answerDialog([eraseAll, shown](QDialog &d) {
            auto *erase = qobject_cast<EraseProjectDialog *>(&d);
            if (!erase || erase->windowTitle() != u"Erase project from disk"_s)
                return int(QDialog::Rejected);
            *shown =
                texts(erase->directoriesList()) + QStringList{u"--"_s} + texts(erase->filesList());
            QTest::mouseClick(eraseAll ? erase->eraseButton() : erase->cancelButton(),
                              Qt::LeftButton);
            return erase->result();
        });
    }
    // Expected erase-dialog lists: the project folder and its two nested memo folders, the marker,
    // then the given files.
    QStringList lists(const QStringList &files) const
    {
        return QStringList{p, p + u"/memo2"_s, p + u"/memo2/inner"_s, u"--"_s} + files;
    }
    QStringList projectFiles() const
    {
        // All four files inside the project folder, in the order the erase dialog lists them.
        return {p + u"/Alpha.nod"_s, p + u"/db1.dbf"_s, p + u"/memo2/mem00001.rtf"_s,
                p + u"/memo2/inner/x.rtf"_s};
    }
};

} // namespace

class TestCleanupCommands final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanUp_outcome_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("erased");
        QTest::newRow("erase all") << u"erase"_s << true;
        QTest::newRow("a read-only file stays") << u"read-only"_s << false;
        QTest::newRow("cancel in the erase dialog") << u"cancel erase"_s << false;
        QTest::newRow("cancel in the chooser") << u"cancel chooser"_s << false;
    }
    void cleanUp_outcome()
    {
        QFETCH(QString, how);
        QFETCH(bool, erased);
        Fixture f;
        QStringList files = f.projectFiles();
        if (how == u"read-only"_s) {
            // A read-only mem00001.rtf is neither listed nor erased, so memo2 and the project
            // folder that hold it remain, while inner and x.rtf still go.
            QVERIFY(QFile::setPermissions(files[2], QFile::ReadOwner | QFile::ReadOther));
            files.removeAt(2);
        }
        QStringList shown;
        // The chooser is answered in every row. The erase dialog is only answered when the chooser
        // was not cancelled, and the final Ok only when the erase goes through.
        f.answerChooser(how != u"cancel chooser"_s);
        if (how != u"cancel chooser"_s)
            f.answerErase(how != u"cancel erase"_s, &shown);
        if (erased)
            f.ui.answerButton(Interaction::Ok);
        morlatest::trigger(f.w.get(), "CleanupExcl");

        // No answer is left over, which shows that exactly the queued dialogs and messages were
        // shown.
        QCOMPARE(f.ui.pendingAnswers(), 0);
        if (how != u"cancel chooser"_s)
            QCOMPARE(shown, f.lists(files));
        QCOMPARE(f.ui.texts().contains(u"Directory and files erased"_s), erased);
        QCOMPARE(QFile::exists(f.p), !erased);
        // In both cancel rows nothing at all goes; in the read-only row everything but the
        // read-only file and the folders above it goes.
        const bool nothingErased = how.startsWith(u"cancel"_s);
        QCOMPARE(QFile::exists(f.p + u"/memo2/inner/x.rtf"_s), nothingErased);
        QCOMPARE(QFile::exists(f.p + u"/memo2/mem00001.rtf"_s), !erased);
        // The text outside the project stays, since CleanupExcl does not touch text files.
        QVERIFY(QFile::exists(f.text));
    }

    // The text files are the interviews themselves: after "&Erase all" the user is asked once
    // more, by their number, and what goes can be brought back from the trash.
    void cleanUp_withTextFiles_asksAgainAndMovesToTheTrash_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(Interaction::Yes);
        QTest::newRow("no erases nothing") << int(Interaction::No);
    }
    void cleanUp_withTextFiles_asksAgainAndMovesToTheTrash()
    {
        QFETCH(int, answer);
        Fixture f;
        // A second text file that is read-only: it stays, and the question says so.
        const QString kept = f.dir.filePath(u"Texts/kept.rtf"_s);
        morlatest::writeAll(kept, "kept");
        QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner));
        QByteArray nod = morlatest::readAll(f.p + u"/Alpha.nod"_s);
        // A second text node for kept, so the project now uses two texts.
        nod += "3 2 0 8421376 0 " + kept.toUtf8() + "\r\n";
        morlatest::writeAll(f.p + u"/Alpha.nod"_s, nod);
        QStringList shown;
        f.answerChooser(true);
        f.answerErase(true, &shown);
        // The answer to the extra question about the texts; after Yes, the Ok of the final message
        // is also queued.
        f.ui.answerButton(answer);
        if (answer == Interaction::Yes)
            f.ui.answerButton(Interaction::Ok);
        morlatest::trigger(f.w.get(), "CleanupIncl");
        QCOMPARE(f.ui.pendingAnswers(), 0);
        // Only a.rtf is listed under the text-file marker; the read-only kept is left out.
        QCOMPARE(shown,
                 f.lists(f.projectFiles() +
                         QStringList{u"****** text files used by project ******"_s, f.text}));
        // The first logged entry of kind "message" is the extra question.
        const auto asked = std::find_if(f.ui.log().cbegin(), f.ui.log().cend(),
                                        [](const auto &s) { return s.kind == u"message"_s; });
        QVERIFY(asked != f.ui.log().cend());
        QCOMPARE(asked->caption, u"Confirmation"_s);
        // The question names a single text, since only one may go, says where it goes and names
        // the read-only file that stays.
        QVERIFY2(asked->text.startsWith(u"Erase the text file the project uses too?"_s) &&
                     asked->text.contains(u"moved to the trash"_s) &&
                     asked->text.contains(kept + u": it is read-only"_s),
                 qPrintable(asked->text));
        const bool erased = answer == Interaction::Yes;
        // No cancels the whole erase, not only the texts: the project folder and the text both
        // stay.
        QCOMPARE(f.ui.lastText() == u"Directory and files erased"_s, erased);
        QCOMPARE(QFile::exists(f.p), !erased);
        QCOMPARE(QFile::exists(f.text), !erased);
        // kept is untouched in both rows.
        QCOMPARE(morlatest::readAll(kept), QByteArray("kept"));
        // Nothing was deleted for good: the trash holds the project and the text.
        const QString trash = f.trash.filesFolder();
        // The trash keeps the project's own folder structure under its folder name, and the text
        // under its file name.
        QCOMPARE(QFile::exists(trash + u"/a.rtf"_s), erased);
        QCOMPARE(QFile::exists(trash + u"/Alpha.mpf/memo2/inner/x.rtf"_s), erased);
        // The project was taken while it went, and no lock of it is left anywhere.
        QVERIFY(!QFile::exists(f.p + u"/morla.lock"_s));
        QVERIFY(!QFile::exists(trash + u"/Alpha.mpf/morla.lock"_s));
    }

    // With no text file that may go, nothing is asked about them, but the user is told which
    // stay.
    void cleanUp_withTextFiles_allKept_saysSo()
    {
        Fixture f;
        // The only text is read-only, so none may go and no extra question is asked.
        QVERIFY(QFile::setPermissions(f.text, QFile::ReadOwner));
        QStringList shown;
        f.answerChooser(true);
        f.answerErase(true, &shown);
        f.ui.answerButton(Interaction::Ok); // the texts that stay
        f.ui.answerButton(Interaction::Ok); // "Directory and files erased"
        morlatest::trigger(f.w.get(), "CleanupIncl");
        QCOMPARE(f.ui.pendingAnswers(), 0);
        QCOMPARE(shown, f.lists(f.projectFiles() +
                                QStringList{u"****** text files used by project ******"_s}));
        // The entry before the last lists the texts that stay, each with its reason.
        QCOMPARE(f.ui.log().at(f.ui.log().size() - 2).text,
                 u"None of the project's text files is erased:\n"_s + f.text +
                     u": it is read-only"_s);
        QCOMPARE(f.ui.lastText(), u"Directory and files erased"_s);
        // The project itself is erased even though no text was.
        QVERIFY(!QFile::exists(f.p));
        QCOMPARE(morlatest::readAll(f.text), QByteArray("text"));
    }

    // A project erased is no longer offered as the last project.
    void cleanUp_erasedLastProjectNotOffered()
    {
        Fixture f;
        // Settings are written naming Alpha as the last project, and a new window is built so that
        // it reads them at start.
        StoredSettings s;
        s.lastProject = f.p;
        QVERIFY(f.settings->write(s));
        f.w = std::make_unique<MainWindow>(f.ui, *f.settings);
        // LastProject is shown because the stored project exists.
        QVERIFY(f.w->action(u"LastProject"_s)->isVisible());
        f.answerChooser(true);
        QStringList shown;
        f.answerErase(true, &shown);
        f.ui.answerButton(Interaction::Ok);
        morlatest::trigger(f.w.get(), "CleanupExcl");
        QVERIFY(!QFile::exists(f.p));
        QVERIFY(!f.w->action(u"LastProject"_s)->isVisible());
        // Nor at the next start.
        f.w = std::make_unique<MainWindow>(f.ui, *f.settings);
        QVERIFY(!f.w->action(u"LastProject"_s)->isVisible());
    }

    // A project another program holds is not erased under it.
    void cleanUp_projectInUse_refused()
    {
        Fixture f;
        // A second lock on the folder stands for another program holding the project.
        ProjectLock other;
        LockHolder holder;
        QString error;
        QCOMPARE(other.acquire(f.p, &holder, &error), ProjectLock::Outcome::Taken);
        f.answerChooser(true);
        // Only the chooser and the Ok of the refusal are queued; no erase dialog is answered.
        f.ui.answerButton(Interaction::Ok);
        morlatest::trigger(f.w.get(), "CleanupExcl");
        QVERIFY2(f.ui.lastText().contains(u"is in use by"_s), qPrintable(f.ui.lastText()));
        // Nothing inside the project was erased.
        QVERIFY(QFile::exists(f.p + u"/memo2/inner/x.rtf"_s));
    }

    void cleanUp_withTextFiles_noNodeFile_messageThenProjectErased()
    {
        Fixture f;
        // Without the node file, the texts the project uses cannot be listed.
        QVERIFY(QFile::remove(f.p + u"/Alpha.nod"_s));
        QStringList shown;
        f.answerChooser(true);
        // The node-file error comes between the chooser and the erase dialog, so its Ok is queued
        // in that place.
        f.ui.answerButton(Interaction::Ok); // the node file's message
        f.answerErase(true, &shown);
        f.ui.answerButton(Interaction::Ok);
        morlatest::trigger(f.w.get(), "CleanupIncl");
        // The second logged entry, right after the chooser, is the node-file error with caption
        // "!".
        QCOMPARE(f.ui.log().value(1).caption, u"!"_s);
        QVERIFY(f.ui.log().value(1).text.startsWith(u"Node file error"_s));
        // mid(1) drops Alpha.nod, and the text-file section is empty.
        QCOMPARE(shown, f.lists(f.projectFiles().mid(1) +
                                QStringList{u"****** text files used by project ******"_s}));
        QVERIFY(!QFile::exists(f.p));
        // The text the project used stays, since it could not be found.
        QVERIFY(QFile::exists(f.text));
    }

    void eraseDialog_enterCancels()
    {
        EraseProjectDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Cancel is the default button, so Return rejects the dialog instead of erasing.
        QVERIFY(d.cancelButton()->isDefault());
        QTest::keyClick(&d, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
};

MORLA_TEST(TestCleanupCommands)
#include "tst_cleanupcommands.moc"
