#include "core/platform/freefilename.h"
#include "support/core/testregistry.h"
#include "support/core/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestFreeFileName final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freeFileName_skipsNamesInUse_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QStringList>("present"); // files already in the folder
        QTest::addColumn<QString>("own");         // the file the caller holds, or empty
        QTest::addColumn<QString>("proposed");
        QTest::newRow("free") << u"Output.rtf"_s << QStringList{} << QString() << u"Output.rtf"_s;
        QTest::newRow("taken") << u"Output.rtf"_s << QStringList{u"Output.rtf"_s} << QString()
                               << u"Output-2.rtf"_s;
        QTest::newRow("first gap")
            << u"Output.rtf"_s << QStringList{u"Output.rtf"_s, u"Output-2.rtf"_s, u"Output-4.rtf"_s}
            << QString() << u"Output-3.rtf"_s;
        QTest::newRow("own file is free") << u"Output.rtf"_s << QStringList{u"Output.rtf"_s}
                                          << u"Output.rtf"_s << u"Output.rtf"_s;
        QTest::newRow("own later name")
            << u"Output.rtf"_s << QStringList{u"Output.rtf"_s, u"Output-2.rtf"_s}
            << u"Output-2.rtf"_s << u"Output-2.rtf"_s;
        QTest::newRow("other file held")
            << u"Coincidence.rtf"_s << QStringList{u"Coincidence.rtf"_s} << u"Output.rtf"_s
            << u"Coincidence-2.rtf"_s;
        QTest::newRow("no suffix")
            << u"Report"_s << QStringList{u"Report"_s} << QString() << u"Report-2"_s;
        QTest::newRow("last dot") << u"a.b.rtf"_s << QStringList{u"a.b.rtf"_s} << QString()
                                  << u"a.b-2.rtf"_s;
        QTest::newRow("folder") << u"Output.rtf"_s << QStringList{u"Output.rtf/"_s} << QString()
                                << u"Output-2.rtf"_s;
    }
    void freeFileName_skipsNamesInUse()
    {
        QFETCH(QString, wanted);
        QFETCH(QStringList, present);
        QFETCH(QString, own);
        QFETCH(QString, proposed);
        QTemporaryDir dir;
        // A folder that holds a dot, as a project folder does.
        const QString folder = dir.filePath(u"Alpha.mpf"_s);
        QVERIFY(QDir().mkpath(folder));
        for (const QString &name : present) {
            if (name.endsWith(u'/'))
                QVERIFY(QDir(folder).mkdir(name.chopped(1)));
            else
                QVERIFY(morlatest::writeAll(folder + u'/' + name, "x"));
        }
        const QString ownPath = own.isEmpty() ? QString() : folder + u'/' + own;
        QCOMPARE(freeFileName(folder + u'/' + wanted, ownPath), folder + u'/' + proposed);
    }

    void freeFileName_danglingLinkIsInUse()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::link(dir.filePath(u"gone.rtf"_s), dir.filePath(u"Output.rtf"_s)));
        QCOMPARE(freeFileName(dir.filePath(u"Output.rtf"_s)), dir.filePath(u"Output-2.rtf"_s));
    }
};

MORLA_TEST(TestFreeFileName)
#include "tst_freefilename.moc"
