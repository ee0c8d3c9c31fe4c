#include "support/core/testregistry.h"
#include "ui/shell/messagewindow.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestMessageWindow final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A notice never holds up the work that shows it: the call returns while the notice is
    // still up, and the window closes by itself after 200 ticks.
    void timedMessage_returnsAtOnceAndClosesByItself()
    {
        MessageWindow w;
        QCOMPARE(w.windowTitle(), u"Temporary message"_s);
        w.showTimedMessage(u"Point at a file in the node tree"_s, 1); // 200 ticks of 5 ms
        QVERIFY(w.isVisible());
        QVERIFY(!w.isModal());
        QVERIFY(w.bar()->value() < 200);
        // the very first showing has the memo's initial empty line above the text
        QCOMPARE(w.memo()->toPlainText(), u"\nPoint at a file in the node tree"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 5000);
        QCOMPARE(w.bar()->value(), 200);
    }

    // Notices that come while the window is up are added to it, and each starts the countdown
    // anew; once it has closed, the next showing holds only its own notices.
    void notices_collectInOneWindowUntilItCloses()
    {
        MessageWindow w;
        w.showTimedMessage(u"Nothing to retrieve from /t/a.txt"_s, 1);
        QTRY_VERIFY(w.bar()->value() > 20);
        w.showTimedMessage(u"Nothing to retrieve from /t/b.txt"_s, 1);
        QVERIFY(w.isVisible());
        QVERIFY(w.bar()->value() < 20);
        QCOMPARE(w.memo()->toPlainText(),
                 u"\nNothing to retrieve from /t/a.txt\nNothing to retrieve from /t/b.txt"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 5000);
        w.showTimedMessage(u"third"_s, 1);
        QCOMPARE(w.memo()->toPlainText(), u"third"_s);
        QTest::mouseClick(w.removeButton(), Qt::LeftButton);
        QVERIFY(!w.isVisible());
    }

    void freeze_keepsOpenUntilRemove()
    {
        MessageWindow w;
        w.showTimedMessage(u"frozen"_s, 1);
        QTest::mouseClick(w.freezeButton(), Qt::LeftButton);
        const int valueWhenFrozen = w.bar()->value();
        QVERIFY(valueWhenFrozen < 200);
        QTest::qWait(1500);
        QVERIFY(w.isVisible());
        QCOMPARE(w.bar()->value(), valueWhenFrozen);
        // A notice added to a frozen window leaves it frozen.
        w.showTimedMessage(u"more"_s, 1);
        QTest::qWait(300);
        QCOMPARE(w.bar()->value(), valueWhenFrozen);
        QVERIFY(w.memo()->toPlainText().endsWith(u"frozen\nmore"_s));
        QTest::mouseClick(w.removeButton(), Qt::LeftButton);
        QVERIFY(!w.isVisible());
    }
};

MORLA_TEST(TestMessageWindow)
#include "tst_messagewindow.moc"
