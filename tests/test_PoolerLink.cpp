// A pooler whose own link to the server breaks: the terminal's link to the
// pooler stays up, and the pooler tells it in its own words.
#include "data/u_dmCon.h"
#include "devtools/FaultProxy.h"
#include "platform/ui/ConfirmEdit.h"
#include "platform/ui/DataGrid.h"
#include "scan/ScanQueue.h"
#include "scan/u_dmWMS.h"
#include "scan/u_mDocActiveWMS.h"
#include "scan/u_mProc.h"
#include "scan/u_mScaneazaWMS.h"
#include "tests/harness/AppFixture.h"
#include "tests/harness/PrivatePooler.h"
#include "tests/harness/ScanningScreen.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Fault = devtools::FaultProxy::Fault;

// AVZ 1 of work point PL1 expects two of Apa (barcode B1).
const char* const kCompany = R"sql(
insert into articol values ('Apa', 'B1', true);
insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, magazie_sursa, se_opreste_scanarea) values
  ('2024-03-05', 'AVZ', '1', 'PL1', 'M1', false);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant) values ('2024-03-05', 'AVZ', '1', 'Apa', 2);
)sql";

// The scanning screen's connections go to a pooler of the test's own, in
// transaction pooling, whose server connections run through a proxy that
// breaks them on cue. Both links are in the clear: the pooler has no
// certificate (the client's sslMode stays at its default, disable), and the
// proxy reads only what passes in the clear.
class PoolerLinkTest : public ::testing::Test {
protected:
    // Declared first, so gone last: the application never outlives its pooler.
    devtools::FaultProxy link{TestServer::main().host.toStdString(), TestServer::main().port};
    PrivatePooler pooler{link.port()};
    AppFixture f;
    QStringList played;
    // Why each scan the sender settled did not simply go through ("" when it did).
    QStringList causes;
    TmScaneazaWMS& screen = f.app().mScaneazaWMS;

    void SetUp() override
    {
        f.company.exec(QString::fromUtf8(kCompany));
        db::Connection& con = f.app().dmCon.conNuv;
        con.setServer(pooler.server().host);
        con.setPort(pooler.server().port);
        con.setDatabase(f.company.name());
        f.app().dmCon.glUser = QStringLiteral("Ana"); // as after a login
        f.app().mProc.MediaPlayer1 = std::make_unique<RecordingPlayer>(played);
        QObject::connect(&f.app().scans, &ScanQueue::settled, &screen,
                         [this](const JournalScan& scan) { causes << scan.message; });
        open("1");
    }

    void open(const char* number)
    {
        TmDocActiveWMS& list = f.app().mDocActiveWMS;
        f.app().dmWMS.dsDocWMS.param(QStringLiteral("pEuPL")).setValue(QStringLiteral("PL1"));
        list.show();
        QTest::mouseClick(list.ButtonCauta, Qt::LeftButton);
        ASSERT_TRUE(f.app().dmWMS.dsDocWMS.locate(QStringLiteral("nr_doc"), QString::fromLatin1(number)))
            << f.errors().join('\n').toStdString();
        QTest::mouseClick(list.ButtonScaneaza, Qt::LeftButton);
        ASSERT_TRUE(screen.isVisible()) << f.errors().join('\n').toStdString();
        QApplication::setActiveWindow(&screen); // focus moves only inside the active window
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    }

    // Types the code and Enter, then waits until the screen has told what
    // became of it and read the grid again.
    void scan(const QString& barcode)
    {
        QTest::keyClicks(screen.Edit1, barcode);
        QTest::keyClick(screen.Edit1, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([this] { return f.app().scans.quiet(); }, 20000)) << "scans still unsettled";
    }

    QStringList sounds() const { return soundNames(played); }

    QString scans() const
    {
        return f.company.scalar(
            QStringLiteral("select string_agg(concat_ws('|', data_doc, tip_doc, nr_doc, cod_bare, cant, emitent), ',' "
                           "order by id_tranz) from doc_poz_marfa_tm"));
    }

    QStringList grid() const { return gridRows(screen); }
};

// PgBouncer 1.18 answers the lost server connection with an error of its
// own in the COMMIT's place, FATAL "server conn crashed?" (08P01), and closes
// the terminal's connection: a broken session, so the server is asked, and
// the scan it committed is told as stored, not refused.
TEST_F(PoolerLinkTest, ACutBetweenPoolerAndServerRightAfterTheCommitIsToldStoredAndStoredOnce)
{
    link.arm(Fault::CutAfterCommitAnswer);
    scan(QStringLiteral("B1"));
    ASSERT_TRUE(link.fired()) << pooler.log().toStdString();
    EXPECT_EQ(causes, QStringList{QStringLiteral("server conn crashed?")}) << pooler.log().toStdString();

    EXPECT_EQ(scans(), QStringLiteral("2024-03-05|AVZ|1|B1|1|Ana"));
    EXPECT_EQ(sounds(), QStringList{QStringLiteral("beepOK.mp3")});
    EXPECT_EQ(screen.Label2->text(), QStringLiteral("The connection dropped, but the scan was stored."));
    EXPECT_EQ(grid(), QStringList{QStringLiteral("Apa|2|1")});
    EXPECT_TRUE(f.errors().isEmpty()) << f.errors().join('\n').toStdString();

    // The next scan goes through the pooler's new server connection.
    played.clear();
    causes.clear();
    scan(QStringLiteral("B1"));
    EXPECT_EQ(scans(), QStringLiteral("2024-03-05|AVZ|1|B1|1|Ana,2024-03-05|AVZ|1|B1|1|Ana"));
    EXPECT_EQ(sounds(), QStringList{QStringLiteral("beepOK.mp3")});
    EXPECT_EQ(causes, QStringList{QString()});
    EXPECT_TRUE(screen.Label2->text().isEmpty()) << screen.Label2->text().toStdString();
    EXPECT_EQ(grid(), QStringList{QStringLiteral("Apa|2|2")});
    EXPECT_TRUE(f.errors().isEmpty()) << f.errors().join('\n').toStdString();
}

// The client's date style is the server's own spelling, so the pooler has
// no reason to set it again before a transaction: a SET there would cost a
// round trip to the server on every scan.
TEST_F(PoolerLinkTest, NoParameterIsSetAgainBeforeEachScan)
{
    for (int i = 0; i < 5; ++i)
        scan(QStringLiteral("B1"));
    EXPECT_EQ(f.company.count(QStringLiteral("select count(*) from doc_poz_marfa_tm")), 5);
    const QString log = pooler.log();
    // It does log what it sets: the client's application name, once.
    EXPECT_TRUE(log.contains(QStringLiteral("varcache_apply: SET application_name='mwmskt'"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("SET DateStyle"), Qt::CaseInsensitive)) << log.toStdString();
}

} // namespace
