// Several terminals on one document: each screen shows the others' scans
// without a scan of its own, and the look for them costs nothing while a
// scan of its own is on its way or the link is down.

#include "data/u_dmCon.h"
#include "devtools/AdminConnection.h"
#include "devtools/FaultProxy.h"
#include "devtools/TerminalProcess.h"
#include "platform/ui/ConfirmEdit.h"
#include "platform/ui/DataGrid.h"
#include "scan/ScanQueue.h"
#include "scan/u_dmWMS.h"
#include "scan/u_mDocActiveWMS.h"
#include "scan/u_mProc.h"
#include "scan/u_mScaneazaWMS.h"
#include "tests/harness/AppFixture.h"
#include "tests/harness/ScanningScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// AVZ 1 of work point PL1 stops scanning by itself once it has one Apa (B1)
// and three Bere (B2). AVZ 2 lists forty articles, A00 to A39 (barcodes
// C00 to C39), one each, and Zahar (Z1) is on no document.
const char* const kCompany = R"sql(
insert into articol values ('Apa', 'B1', true), ('Bere', 'B2', true), ('Zahar', 'Z1', true);
insert into articol select 'A' || lpad(n::text, 2, '0'), 'C' || lpad(n::text, 2, '0'), true
  from generate_series(0, 39) as n;
insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, magazie_sursa, se_opreste_scanarea) values
  ('2024-03-05', 'AVZ', '1', 'PL1', 'M1', true), ('2024-03-05', 'AVZ', '2', 'PL1', 'M1', false);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant) values
  ('2024-03-05', 'AVZ', '1', 'Apa', 1), ('2024-03-05', 'AVZ', '1', 'Bere', 3);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant)
  select '2024-03-05', 'AVZ', '2', 'A' || lpad(n::text, 2, '0'), 1 from generate_series(0, 39) as n;
)sql";

// Another terminal's scan, as the server gets it.
QString scanOfAnother(const char* barcode, const char* number)
{
    return QStringLiteral("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare, cant, emitent) "
                          "values ('2024-03-05', 'AVZ', '%1', '%2', 1, 'Ion')")
        .arg(QLatin1String(number), QLatin1String(barcode));
}

class LiveDocumentTest : public ::testing::Test {
protected:
    explicit LiveDocumentTest(const AppFixture::Options& options) : f(options) {}

    AppFixture f;
    QStringList played;
    TmScaneazaWMS& screen = f.app().mScaneazaWMS;
    int looks = 0;   // the sender asked whether the document changed
    int changes = 0; // and found others' scans

    void SetUp() override
    {
        f.company.exec(QString::fromUtf8(kCompany));
        f.targetCompany();
        f.app().dmCon.glUser = QStringLiteral("Ana");
        f.app().dmWMS.dsDocWMS.param(QStringLiteral("pEuPL")).setValue(QStringLiteral("PL1"));
        f.app().mProc.MediaPlayer1 = std::make_unique<RecordingPlayer>(played);
        QObject::connect(&f.app().scans, &ScanQueue::probed, &screen, [this](bool changed) {
            ++looks;
            changes += changed ? 1 : 0;
        });
    }

    void open(const char* number)
    {
        TmDocActiveWMS& list = f.app().mDocActiveWMS;
        list.show();
        QTest::mouseClick(list.ButtonCauta, Qt::LeftButton);
        ASSERT_TRUE(f.app().dmWMS.dsDocWMS.locate(QStringLiteral("nr_doc"), QString::fromLatin1(number)));
        QTest::mouseClick(list.ButtonScaneaza, Qt::LeftButton);
        ASSERT_TRUE(screen.isVisible()) << f.errors().join('\n').toStdString();
        QApplication::setActiveWindow(&screen);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    }

    void type(const QString& barcode)
    {
        QTest::keyClicks(screen.Edit1, barcode);
        QTest::keyClick(screen.Edit1, Qt::Key_Return);
    }

    void waitQuiet()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return f.app().scans.quiet(); }, 20'000));
    }

    // The grid's row of this article, as articol | q | qScan; empty if none.
    QString rowOf(const QString& article) const
    {
        for (const QString& row : gridRows(screen)) {
            if (row.startsWith(article + QLatin1Char('|')))
                return row;
        }
        return QString();
    }
};

// The screen looks every second; the other terminal is a process of its
// own, both through the pooler.
class TwoTerminalsTest : public LiveDocumentTest {
protected:
    TwoTerminalsTest()
        : LiveDocumentTest({.extraSettings = QStringLiteral("\n[scanning]\nliveSeconds=1\n"), .route = Route::Pooler})
    {
    }
};

TEST_F(TwoTerminalsTest, EachSeesTheOthersScansAndTheOthersCompletionSwitchesThePanel)
{
    open("1");
    type(QStringLiteral("B1"));
    waitQuiet();
    ASSERT_EQ(rowOf(QStringLiteral("Apa")), QStringLiteral("Apa|1|1"));

    const TestServer& pooler = f.appServer();
    devtools::Terminals other;
    other.push_back(std::make_unique<devtools::TerminalProcess>(
        QStringLiteral(MWMSKT_TERMINAL),
        QStringList{QStringLiteral("--host"), pooler.host, QStringLiteral("--port"), QString::number(pooler.port),
                    QStringLiteral("--password"), pooler.password, QStringLiteral("--db"), f.company.name(),
                    QStringLiteral("--document"), QStringLiteral("1"), QStringLiteral("--operator"),
                    QStringLiteral("Ion"), QStringLiteral("--barcodes"), QStringLiteral("B2,B2,B2"),
                    QStringLiteral("--live-seconds"), QStringLiteral("1"), QStringLiteral("--until-scanned"),
                    QStringLiteral("4")}));
    ASSERT_TRUE(devtools::runTogether(other, 60'000).finished);
    ASSERT_TRUE(other.front()->succeeded()) << other.front()->errors().toStdString();
    // It saw this screen's scan of B1 without scanning it.
    EXPECT_EQ(other.front()->notes(QStringLiteral("scanned")), QStringList{QStringLiteral("4")});

    // Its three scans complete the document here too, with no key pressed.
    EXPECT_TRUE(QTest::qWaitFor([this] { return screen.LayoutMarcheazaListat->isVisible(); }, 3'000))
        << gridRows(screen).join(' ').toStdString();
    EXPECT_EQ(rowOf(QStringLiteral("Bere")), QStringLiteral("Bere|3|3"));
    EXPECT_FALSE(screen.Layout1->isVisible());
    EXPECT_EQ(soundNames(played).last(), QStringLiteral("beepGata.mp3"));
    EXPECT_EQ(screen.Label3->text(), QStringLiteral("nelistat"));
    EXPECT_TRUE(f.errors().isEmpty()) << f.errors().join('\n').toStdString();
}

class LiveGridTest : public LiveDocumentTest {
protected:
    LiveGridTest() : LiveDocumentTest({.extraSettings = QStringLiteral("\n[scanning]\nliveSeconds=1\n")}) {}
};

TEST_F(LiveGridTest, OthersScansKeepTheOperatorsRowAndScrollPositionAndOwnScansAreNotTakenForOthers)
{
    open("2");
    type(QStringLiteral("C30"));
    waitQuiet();
    // Reading row A20, scrolled to the end; then a row comes in above it.
    screen.StringGrid1->selectRow(20);
    screen.StringGrid1->verticalScrollBar()->setValue(screen.StringGrid1->verticalScrollBar()->maximum());
    const int scrolled = screen.StringGrid1->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0) << "the grid must scroll for this test";
    ASSERT_TRUE(QTest::qWaitFor([this] { return looks > 0; }, 3'000));
    const int changesBefore = changes;
    EXPECT_EQ(changesBefore, 1) << "the first look reads the grid once; this screen's own scan is no change";

    f.company.exec(scanOfAnother("Z1", "2") + QStringLiteral(";") + scanOfAnother("C05", "2"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return rowOf(QStringLiteral("Zahar")) == QStringLiteral("Zahar||1"); }, 3'000))
        << gridRows(screen).join(' ').toStdString();
    EXPECT_EQ(rowOf(QStringLiteral("A05")), QStringLiteral("A05|1|1"));
    EXPECT_EQ(screen.session().reconciliation().dsViewScanareStoc.currentValue(QStringLiteral("articol")).toString(),
              QStringLiteral("A20"));
    EXPECT_EQ(screen.StringGrid1->currentIndex().row(),
              screen.session().reconciliation().dsViewScanareStoc.currentRow());
    EXPECT_EQ(screen.StringGrid1->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(changes, changesBefore + 1);

    // Nothing new: the looks go on, and read nothing.
    const int looksBefore = looks;
    ASSERT_TRUE(QTest::qWaitFor([&] { return looks >= looksBefore + 2; }, 5'000));
    EXPECT_EQ(changes, changesBefore + 1);
}

// The look for others' scans waits while a scan of this terminal is on its
// way (held by a lock), and while the server cannot be reached.
class ProbeTest : public LiveDocumentTest {
protected:
    ProbeTest()
        : LiveDocumentTest({.extraSettings = QStringLiteral("\n[scanning]\nliveSeconds=1\n[database]\n"
                                                            "responseTimeoutSeconds=1\nretryMaxSeconds=1\n")})
    {
    }
    devtools::FaultProxy link{f.appServer().host.toStdString(), f.appServer().port};

    void SetUp() override
    {
        LiveDocumentTest::SetUp();
        f.app().dmCon.conNuv.setPort(link.port());
    }
};

TEST_F(ProbeTest, DoesNotLookWhileAScanIsOnItsWayNorWhileTheLinkIsDown)
{
    open("2");
    ASSERT_TRUE(QTest::qWaitFor([this] { return looks > 0; }, 3'000));

    {
        // A long task holds the table: the scan waits on the server.
        AdminConnection dba(f.company.settings());
        dba.exec(QStringLiteral("begin; lock table doc_poz_marfa_tm in exclusive mode"));
        type(QStringLiteral("C01"));
        looks = 0;
        QTest::qWait(2'500);
        EXPECT_EQ(looks, 0) << "looked while a scan was on its way";
        EXPECT_FALSE(f.app().scans.quiet());
        dba.exec(QStringLiteral("commit"));
    }
    waitQuiet();
    EXPECT_EQ(rowOf(QStringLiteral("A01")), QStringLiteral("A01|1|1"));

    link.blackHole();
    type(QStringLiteral("C02"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return f.app().scans.offline(); }, 10'000));
    looks = 0;
    QTest::qWait(2'500);
    EXPECT_EQ(looks, 0) << "looked while the link was down";

    link.restore();
    waitQuiet();
    ASSERT_TRUE(QTest::qWaitFor([this] { return looks > 0; }, 10'000)) << "no look once the link was back";
    EXPECT_EQ(rowOf(QStringLiteral("A02")), QStringLiteral("A02|1|1"));
}

// With the interval at 0, nothing is looked for.
TEST(LiveSettingTest, AnIntervalOfZeroTurnsTheLookOff)
{
    AppFixture f({.extraSettings = QStringLiteral("\n[scanning]\nliveSeconds=0\n")});
    f.company.exec(QString::fromUtf8(kCompany));
    f.targetCompany();
    f.app().dmWMS.dsDocWMS.param(QStringLiteral("pEuPL")).setValue(QStringLiteral("PL1"));
    int looks = 0;
    QObject::connect(&f.app().scans, &ScanQueue::probed, [&](bool) { ++looks; });
    TmDocActiveWMS& list = f.app().mDocActiveWMS;
    list.show();
    QTest::mouseClick(list.ButtonCauta, Qt::LeftButton);
    ASSERT_TRUE(f.app().dmWMS.dsDocWMS.locate(QStringLiteral("nr_doc"), QStringLiteral("1")));
    QTest::mouseClick(list.ButtonScaneaza, Qt::LeftButton);
    QApplication::setActiveWindow(&f.app().mScaneazaWMS);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.app().mScaneazaWMS));
    f.company.exec(scanOfAnother("B1", "1"));
    QTest::qWait(2'500);
    EXPECT_EQ(looks, 0);
    EXPECT_EQ(gridRows(f.app().mScaneazaWMS).join(' '), QStringLiteral("Apa|1| Bere|3|"));
}

} // namespace
