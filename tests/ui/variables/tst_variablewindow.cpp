#include "core/variables/variabletablemodel.h"
#include "support/core/testregistry.h"
#include "support/core/vartestutil.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/variables/addvariablesdialog.h"
#include "ui/variables/removevariablesdialog.h"
#include "ui/variables/varcelldelegate.h"
#include "ui/variables/variablewindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>

using namespace Qt::StringLiterals;
using vartest::Project;

namespace {

// The variable window over the files table of a Project, beside a stand-in main window.
struct Window
{
    Project p;
    ScriptedInteraction ui;
    QWidget main;
    std::unique_ptr<VariableWindow> w;

    Window()
    {
        main.setGeometry(100, 120, 640, 400);
        w = std::make_unique<VariableWindow>(ui, main, *variableTable(p.files()), p.folder,
                                             QFont(u"Courier New"_s, 10));
    }
    QModelIndex cell(int row, const QString &field) const
    {
        return w->model()->index(row, w->model()->columnOfField(field));
    }
    // Opens the cell's editor and types text into it; the editor, or null.
    QLineEdit *type(int row, const QString &field, const QString &text)
    {
        w->grid()->setCurrentIndex(cell(row, field));
        w->grid()->edit(cell(row, field));
        QLineEdit *edit = w->delegate()->openEditor();
        if (edit) {
            edit->selectAll();
            QTest::keyClicks(edit, text);
        }
        return edit;
    }
    QVariant stored(int row, const QString &field) const
    {
        return vartest::rowsOf(p.path(1), {field}).value(row).value(0);
    }
};

QStringList captions(const QList<QAction *> &actions)
{
    QStringList out;
    for (const QAction *a : actions)
        out << a->text();
    return out;
}

QStringList itemTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void addPending(AddVariablesDialog &d, const QString &name, const QString &size)
{
    d.nameEdit()->setText(name);
    if (size.isNull()) {
        d.numericalButton()->setChecked(true);
    } else {
        d.alphabeticalButton()->setChecked(true);
        d.sizeEdit()->setText(size);
    }
    QTest::mouseClick(d.addButton(), Qt::LeftButton);
}

void clickItem(QListWidget *list, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, r.center());
}

} // namespace

// The variable window and its two dialogs, each on its own.
class TestVarWindow final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void window_captionMenuAndGrid()
    {
        Window f;
        f.w->show();
        QCOMPARE(f.w->windowTitle(), u"DataBase"_s);
        QCOMPARE(captions(f.w->menuBar()->actions()),
                 (QStringList{u"&Variables"_s, u"&Return"_s, u"       <--- Database menu"_s}));
        QCOMPARE(captions(f.w->menuBar()->actions().first()->menu()->actions()),
                 (QStringList{u"Add"_s, u"Remove"_s}));
        // The first place: inside the main window, by the main window's outer size.
        const QRect main = f.main.frameGeometry();
        QCOMPARE(f.w->frameGeometry().topLeft(), main.topLeft() + QPoint(5, 25));
        QVERIFY(f.w->isPlaced());

        VariableTableModel *m = f.w->model();
        QStringList headers;
        for (int c = 0; c < m->columnCount(); ++c)
            headers << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{u"Name"_s, u"SeqNum"_s, u"NumCod"_s, u"age"_s, u"group"_s}));
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(f.w->grid()->columnWidth(0), 200);
        // a long path is cut in the middle, so its file name shows
        QCOMPARE(f.w->grid()->textElideMode(), Qt::ElideMiddle);
        QCOMPARE(m->data(f.cell(0, u"Name"_s)).toString(), u"/t/one.rtf"_s);
        QCOMPARE(m->data(f.cell(0, u"NumCod"_s)).toString(), u"5"_s);
        QCOMPARE(m->data(f.cell(1, u"group"_s)).toString(), u"B\u00E5d"_s);
        QCOMPARE(m->data(f.cell(1, u"age"_s)).toString(), QString());
        for (const QString &field : {u"Name"_s, u"SeqNum"_s, u"NumCod"_s})
            QVERIFY2(!(m->flags(f.cell(0, field)) & Qt::ItemIsEditable), qPrintable(field));
        for (const QString &field : {u"age"_s, u"group"_s})
            QVERIFY2(m->flags(f.cell(0, field)) & Qt::ItemIsEditable, qPrintable(field));
        // A read-only cell opens no editor.
        f.w->grid()->edit(f.cell(0, u"SeqNum"_s));
        QVERIFY(!f.w->delegate()->openEditor());
    }

    void edit_committedValueReachesTheFile_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("number") << u"age"_s << u"61"_s << u"61"_s;
        QTest::newRow("negative number") << u"age"_s << u"-12"_s << u"-12"_s;
        QTest::newRow("text") << u"group"_s << u"control"_s << u"control"_s;
    }
    void edit_committedValueReachesTheFile()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Window f;
        f.w->show();
        QLineEdit *edit = f.type(1, field, typed);
        QVERIFY(edit);
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(!f.w->delegate()->openEditor());
        QCOMPARE(f.stored(1, field).toString(), stored);
        QCOMPARE(f.stored(0, u"age"_s).toInt(), 34); // the other rows as they were
        vartest::verifyIndex(f.p.path(1));
    }

    void edit_lettersInANumber_refusedAsTyped()
    {
        Window f;
        f.w->show();
        QLineEdit *edit = f.type(0, u"age"_s, u"abc"_s);
        QVERIFY(edit);
        QCOMPARE(edit->text(), u"34"_s); // no key got in
        QVERIFY2(f.w->statusText().contains(u"Column \"age\" takes whole numbers"_s),
                 qPrintable(f.w->statusText()));
        QTest::keyClicks(edit, u"4x2"_s);
        QCOMPARE(edit->text(), u"42"_s);
        // Text longer than its column, or outside the code page, cannot be typed either.
        QTest::keyClick(edit, Qt::Key_Escape);
        QLineEdit *text = f.type(0, u"group"_s, QString(25, u'z'));
        QCOMPARE(text->text(), QString(20, u'z'));
        text->insert(u"\u4E2D"_s); // as pasted: no key for it
        QCOMPARE(text->text(), QString(20, u'z'));
        QVERIFY2(f.w->statusText().contains(u"group"_s), qPrintable(f.w->statusText()));
        QCOMPARE(f.stored(0, u"age"_s).toInt(), 34);
    }

    void edit_unfinishedNumber_notStoredAndSaysWhy()
    {
        Window f;
        f.w->show();
        QLineEdit *edit = f.type(0, u"age"_s, u"-"_s);
        QCOMPARE(edit->text(), u"-"_s); // a sign may still become a number
        QVERIFY(f.w->statusText().isEmpty());
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(f.w->delegate()->openEditor(), edit); // still open, to be finished
        QVERIFY2(f.w->statusText().contains(u"Column \"age\" takes whole numbers"_s),
                 qPrintable(f.w->statusText()));
        QCOMPARE(f.stored(0, u"age"_s).toInt(), 34);
        QTest::keyClicks(edit, u"5"_s);
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(!f.w->delegate()->openEditor());
        QCOMPARE(f.stored(0, u"age"_s).toInt(), -5);
        QVERIFY(f.ui.log().isEmpty());
    }

    void close_editInProgressIsCommitted()
    {
        Window f;
        f.w->show();
        QVERIFY(f.type(2, u"age"_s, u"77"_s));
        f.w->close();
        QVERIFY(!f.w->isVisible());
        QCOMPARE(f.stored(2, u"age"_s).toInt(), 77);

        // "&Return" closes it the same way; a value refused then is reported, not stored.
        f.w->show();
        QVERIFY(f.type(2, u"age"_s, u"+"_s));
        f.ui.answerButton(Interaction::Ok);
        f.w->menuBar()->actions().at(1)->trigger();
        QVERIFY(!f.w->isVisible());
        QCOMPARE(f.ui.pendingAnswers(), qsizetype(0));
        QCOMPARE(f.ui.log().last().caption, u"Error"_s);
        QCOMPARE(f.stored(2, u"age"_s).toInt(), 77);
    }

    void windowAdd_rebuildsAndShowsTheNewColumns()
    {
        Window f;
        f.w->show();
        QVERIFY(f.type(0, u"group"_s, u"typed"_s)); // an edit in progress when "Add" runs
        f.ui.answerDialog([](QDialog &d) {
            auto &add = static_cast<AddVariablesDialog &>(d);
            addPending(add, u"income"_s, QString());
            addPending(add, u"town"_s, u"15"_s);
            return int(QDialog::Accepted);
        });
        f.w->findChild<QAction *>(u"VarAdd"_s)->trigger();
        QCOMPARE(f.ui.log().last().text, u"Add variables"_s);
        QCOMPARE(f.stored(0, u"group"_s).toString(), u"typed"_s);
        QCOMPARE(vartest::fieldNames(f.p.path(1)).mid(5),
                 (QStringList{u"age"_s, u"group"_s, u"income"_s, u"town"_s}));
        QCOMPARE(f.w->model()->columnCount(), 7);
        QCOMPARE(f.w->model()->headerData(6, Qt::Horizontal).toString(), u"town"_s);
        QCOMPARE(f.w->grid()->columnWidth(0), 200);
        // a long path is cut in the middle, so its file name shows
        QCOMPARE(f.w->grid()->textElideMode(), Qt::ElideMiddle);
        QVERIFY(f.w->model()->flags(f.cell(0, u"town"_s)) & Qt::ItemIsEditable);
        vartest::verifyIndex(f.p.path(1));

        // Cancel adds nothing.
        const QByteArray before = morlatest::readAll(f.p.path(1));
        f.ui.answerDialog([](QDialog &d) {
            addPending(static_cast<AddVariablesDialog &>(d), u"more"_s, QString());
            return int(QDialog::Rejected);
        });
        f.w->addVariables();
        QCOMPARE(morlatest::readAll(f.p.path(1)), before);
    }

    void windowRemove_takesOnlyTheChosen()
    {
        Window f;
        f.w->show();
        f.ui.answerDialog([](QDialog &d) {
            auto &r = static_cast<RemoveVariablesDialog &>(d);
            if (itemTexts(r.keepList()) != QStringList{u"age"_s, u"group"_s})
                return int(QDialog::Rejected);
            clickItem(r.keepList(), 0);
            QTest::mouseClick(r.removeButton(), Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        f.w->removeVariables();
        QCOMPARE(vartest::fieldNames(f.p.path(1)).mid(5), QStringList{u"group"_s});
        QCOMPARE(f.w->model()->columnCount(), 4);
        QCOMPARE(f.stored(1, u"group"_s).toString(), u"B\u00E5d"_s);
        vartest::verifyIndex(f.p.path(1));

        // "&Do it" with nothing to remove leaves the table file alone.
        const QByteArray before = morlatest::readAll(f.p.path(1));
        const QDateTime stamp = QFileInfo(f.p.path(1)).lastModified();
        f.ui.answerDialog([](QDialog &) { return int(QDialog::Accepted); });
        f.w->removeVariables();
        QCOMPARE(morlatest::readAll(f.p.path(1)), before);
        QCOMPARE(QFileInfo(f.p.path(1)).lastModified(), stamp);
    }

    void addDialog_collectsNamesAndSizes()
    {
        ScriptedInteraction ui;
        const QFont font(u"Courier New"_s, 11);
        AddVariablesDialog d(ui, {u"z__ix"_s, u"Name"_s, u"age"_s}, font);
        d.show();
        QCOMPARE(d.windowTitle(), u"Add variables"_s);
        QVERIFY(d.numericalButton()->isChecked());
        QVERIFY(!d.deleteButton()->isEnabled());
        QCOMPARE(d.pendingList()->font().family(), font.family());

        addPending(d, u"  income "_s, QString());
        addPending(d, u"group"_s, u" 2 0"_s);
        addPending(d, u"zero"_s, u"0"_s);   // alphabetical of size 0: numerical
        addPending(d, u"   "_s, QString()); // no name: nothing
        // Enter in the name box adds too.
        d.numericalButton()->setChecked(true);
        d.nameEdit()->setText(u"score"_s);
        QTest::keyClick(d.nameEdit(), Qt::Key_Return);
        QVERIFY(d.isVisible());
        QCOMPARE(d.names(), (QStringList{u"income"_s, u"group"_s, u"zero"_s, u"score"_s}));
        QCOMPARE(d.sizeTexts(), (QStringList{u"0"_s, u"20"_s, u"0"_s, u"0"_s}));
        QCOMPARE(itemTexts(d.pendingList()), d.names());
        QCOMPARE(d.nameEdit()->text(), QString());
        QVERIFY(ui.log().isEmpty());

        // A new showing starts empty.
        d.hide();
        d.show();
        QVERIFY(d.names().isEmpty() && d.pendingList()->count() == 0);
    }

    void addDialog_badSizeOrName_refusedWithItsReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("size"); // null: numerical
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("focus");
        QTest::newRow("size not a number")
            << u"town"_s << u"ab"_s << u"timed"_s << u"Data error in size"_s << u"SizeBox"_s;
        QTest::newRow("negative size")
            << u"town"_s << u"-4"_s << u"timed"_s << u"Data error in size"_s << u"SizeBox"_s;
        QTest::newRow("empty size")
            << u"town"_s << u""_s << u"timed"_s << u"Data error in size"_s << u"SizeBox"_s;
        QTest::newRow("size too large")
            << u"town"_s << u"300"_s << u"message"_s << u"at most 255"_s << u"SizeBox"_s;
        QTest::newRow("a column already")
            << u"AGE"_s << QString() << u"message"_s << u"already has a column"_s << u"NameBox"_s;
        QTest::newRow("pending already")
            << u"Town"_s << QString() << u"message"_s << u"already in the list"_s << u"NameBox"_s;
        QTest::newRow("too long") << u"population"_s + u"s"_s << QString() << u"message"_s
                                  << u"longer than 10"_s << u"NameBox"_s;
        QTest::newRow("not a letter first")
            << u"_x"_s << QString() << u"message"_s << u"begin with a letter"_s << u"NameBox"_s;
    }
    void addDialog_badSizeOrName_refusedWithItsReason()
    {
        QFETCH(QString, name);
        QFETCH(QString, size);
        QFETCH(QString, kind);
        QFETCH(QString, says);
        QFETCH(QString, focus);
        ScriptedInteraction ui;
        AddVariablesDialog d(ui, {u"Name"_s, u"age"_s}, QFont());
        d.show();
        addPending(d, u"town"_s, u"12"_s);
        if (kind == u"message"_s)
            ui.answerButton(Interaction::Ok);
        addPending(d, name, size);
        QCOMPARE(d.names(), QStringList{u"town"_s});
        QCOMPARE(d.sizeTexts(), QStringList{u"12"_s});
        QCOMPARE(ui.log().size(), qsizetype(1));
        QCOMPARE(ui.log().first().kind, kind);
        QVERIFY2(ui.lastText().contains(says), qPrintable(ui.lastText()));
        QCOMPARE(d.focusWidget()->objectName(), focus);
        QCOMPARE(d.nameEdit()->text(), name); // kept, to be corrected
    }

    void addDialog_deleteMiddleEntry_othersKeepTheirSizes()
    {
        ScriptedInteraction ui;
        AddVariablesDialog d(ui, {}, QFont());
        d.show();
        addPending(d, u"first"_s, u"5"_s);
        addPending(d, u"second"_s, QString());
        addPending(d, u"third"_s, u"7"_s);
        // Without a name chosen, "Dele&te" is off and does nothing.
        QVERIFY(!d.deleteButton()->isEnabled());
        d.deleteButton()->click();
        QCOMPARE(d.names().size(), 3);

        clickItem(d.pendingList(), 1);
        QVERIFY(d.deleteButton()->isEnabled());
        QTest::mouseClick(d.deleteButton(), Qt::LeftButton);
        QVERIFY(!d.deleteButton()->isEnabled());
        QCOMPARE(d.names(), (QStringList{u"first"_s, u"third"_s}));
        QCOMPARE(d.sizeTexts(), (QStringList{u"5"_s, u"7"_s}));
        QCOMPARE(itemTexts(d.pendingList()), d.names());
    }

    void removeDialog_movesNamesBetweenTheLists()
    {
        const QFont font(u"Courier New"_s, 11);
        RemoveVariablesDialog d({u"a"_s, u"b"_s, u"c"_s, u"d"_s}, font);
        d.show();
        QCOMPARE(d.windowTitle(), u"Remove variables"_s);
        QVERIFY(!d.removeButton()->isEnabled() && !d.keepButton()->isEnabled());
        QVERIFY(d.doItButton()->isDefault());
        QCOMPARE(d.keepList()->font().family(), font.family());
        QCOMPARE(d.removeList()->font().family(), font.family());

        // Several names at once arrive in their order.
        clickItem(d.keepList(), 3);
        clickItem(d.keepList(), 1, Qt::ControlModifier);
        QVERIFY(d.removeButton()->isEnabled() && !d.keepButton()->isEnabled());
        QTest::mouseClick(d.removeButton(), Qt::LeftButton);
        QVERIFY(!d.removeButton()->isEnabled());
        QCOMPARE(d.toKeep(), (QStringList{u"a"_s, u"c"_s}));
        QCOMPARE(d.toRemove(), (QStringList{u"b"_s, u"d"_s}));

        clickItem(d.removeList(), 0);
        QVERIFY(!d.removeButton()->isEnabled() && d.keepButton()->isEnabled());
        QTest::mouseClick(d.keepButton(), Qt::LeftButton);
        QVERIFY(!d.keepButton()->isEnabled());
        QCOMPARE(d.toKeep(), (QStringList{u"a"_s, u"c"_s, u"b"_s}));
        QCOMPARE(d.toRemove(), QStringList{u"d"_s});

        // A double click moves one name to the end of the other list.
        const QRect first = d.keepList()->visualItemRect(d.keepList()->item(0));
        QTest::mouseClick(d.keepList()->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(d.keepList()->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(d.toKeep(), (QStringList{u"c"_s, u"b"_s}));
        QCOMPARE(d.toRemove(), (QStringList{u"d"_s, u"a"_s}));
        // ... and where there is no name, nothing.
        QTest::mouseDClick(d.removeList()->viewport(), Qt::LeftButton, {},
                           QPoint(5, d.removeList()->viewport()->height() - 3));
        QCOMPARE(d.toRemove(), (QStringList{u"d"_s, u"a"_s}));
    }
};
MORLA_TEST(TestVarWindow)
#include "tst_variablewindow.moc"
