#include "support/core/testregistry.h"
#include "ui/shell/messagewindow.h"

#include <QElapsedTimer>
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
    void timedMessage_closesByItselfAfter200Ticks()
    {
        MessageWindow w;
        QCOMPARE(w.windowTitle(), u"Temporary message"_s);
        QString shown;
        QTimer::singleShot(50, &w, [&] { shown = w.memo()->toPlainText(); });
        QElapsedTimer t;
        t.start();
        w.showTimedMessage(u"Point at a file in the node tree"_s, 1); // 200 ticks of 5 ms
        QVERIFY(!w.isVisible());
        QCOMPARE(w.bar()->value(), 200);
        // the very first showing has the memo's initial empty line above the text
        QCOMPARE(shown, u"\nPoint at a file in the node tree"_s);
        QVERIFY(t.elapsed() >= 900);
    }

    void freeze_keepsOpenUntilRemove()
    {
        MessageWindow w;
        int valueWhenFrozen = -1;
        bool openAfterWait = false;
        QTimer::singleShot(100, &w, [&] {
            QTest::mouseClick(w.freezeButton(), Qt::LeftButton);
            valueWhenFrozen = w.bar()->value();
            QTimer::singleShot(1500, &w, [&] {
                openAfterWait = w.isVisible() && w.bar()->value() == valueWhenFrozen;
                QTest::mouseClick(w.removeButton(), Qt::LeftButton);
            });
        });
        w.showTimedMessage(u"frozen"_s, 1);
        QVERIFY(valueWhenFrozen < 200);
        QVERIFY(openAfterWait);
        QVERIFY(!w.isVisible());
    }

    void secondMessage_standsAloneAfterDeactivation()
    {
        MessageWindow w;
        QTimer::singleShot(10, &w, [&] { QTest::mouseClick(w.removeButton(), Qt::LeftButton); });
        w.showTimedMessage(u"first"_s, 1);
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(&w, &deactivate);
        QString shown;
        QTimer::singleShot(10, &w, [&] {
            shown = w.memo()->toPlainText();
            QTest::mouseClick(w.removeButton(), Qt::LeftButton);
        });
        w.showTimedMessage(u"second"_s, 1);
        QCOMPARE(shown, u"second"_s);
    }
};

MORLA_TEST(TestMessageWindow)
#include "tst_messagewindow.moc"
