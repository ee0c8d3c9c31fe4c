#include "core/platform/settings.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"
#include "support/ui/scriptedinteraction.h"
#include "ui/shell/helpwindow.h"
#include "ui/shell/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestUpgradeCommand final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void upgrade_answerAndTool_data()
    {
        QTest::addColumn<bool>("proceed");
        QTest::addColumn<bool>("toolThere");
        QTest::addColumn<QString>("message"); // after "Ready to proceed?"
        QTest::addColumn<bool>("started");
        QTest::newRow("started") << true << true << QString() << true;
        QTest::newRow("cancelled") << false << true << QString() << false;
        QTest::newRow("tool missing")
            << true << false << u"Programfile UpgradeMorla.exe not found"_s << false;
    }
    void upgrade_answerAndTool()
    {
        QFETCH(bool, proceed);
        QFETCH(bool, toolThere);
        QFETCH(QString, message);
        QFETCH(bool, started);
        QTemporaryDir dir;
        const QString oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const QString marker = dir.filePath(u"started"_s);
        if (toolThere) {
            // The tool records its arguments and where it was started.
            const QString tool = dir.filePath(u"upgrademorla"_s);
            QVERIFY(morlatest::writeAll(tool, "#!/bin/sh\necho \"$#:$(pwd)\" > '" +
                                                  marker.toUtf8() + "'\n"));
            QVERIFY(QFile::setPermissions(tool,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        ScriptedInteraction ui;
        SettingsStore settings(dir.filePath(u"settings.ini"_s));
        MainWindow w(ui, settings);
        w.state().programFolder = dir.path() + u'/';
        w.show();

        ui.answerButton(proceed ? Interaction::Ok : Interaction::Cancel);
        if (!message.isEmpty())
            ui.answerButton(Interaction::Ok);
        morlatest::trigger(&w, "Upgrade");

        QCOMPARE(w.helpWindow()->currentAnchor(), u"IDH_Upgrade"_s);
        QCOMPARE(ui.log().value(0).text, u"Ready to proceed?"_s);
        QCOMPARE(ui.log().value(0).caption, u"Upgrading"_s);
        QCOMPARE(ui.log().value(0).buttons, int(Interaction::Ok | Interaction::Cancel));
        QCOMPARE(ui.log().value(1).text, message);
        QCOMPARE(w.isVisible(), !started);
        if (started) {
            QTRY_VERIFY(QFile::exists(marker));
            QTRY_COMPARE(morlatest::readAll(marker), "0:" + dir.path().toUtf8() + '\n');
        } else {
            QTest::qWait(50);
            QVERIFY(!QFile::exists(marker));
        }
        QDir::setCurrent(oldCurrent);
    }
};

MORLA_TEST(TestUpgradeCommand)
#include "tst_upgradecommand.moc"
