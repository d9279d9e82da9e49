// The server's own trouble, and a journal that cannot be trusted: a passing
// error is no refusal, a scan whose outcome the server cannot tell is
// settled without anyone's help and holds no later scan back, and a damaged
// or unwritable journal stops no scanning.

#include "devtools/FaultProxy.h"
#include "platform/ui/ConfirmEdit.h"
#include "scan/ScanJournal.h"
#include "scan/ScanQueue.h"
#include "scan/u_mProc.h"
#include "scan/u_mScaneazaWMS.h"
#include "tests/harness/AppFixture.h"
#include "tests/harness/ReplicatedPair.h"
#include "tests/harness/ScanningScreen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Document AVZ 1 of work point PL1. A row in `trouble` makes every insert
// fail with that SQLSTATE, as a deadlock or a full disk would; a row in
// `doubt` makes txid_status answer as a server that cannot tell (NULL, an
// error, or "in progress"), for every session of this database.
const char* const kCompany = R"sql(
insert into articol values ('Apa', 'B1', true);
insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, magazie_sursa, se_opreste_scanarea) values
  ('2024-03-05', 'AVZ', '1', 'PL1', 'M1', false);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant) values ('2024-03-05', 'AVZ', '1', 'Apa', 100);

create table trouble (code text not null);
create function make_trouble() returns trigger language plpgsql as $$
declare c text;
begin
  select code into c from trouble limit 1;
  if c is not null then
    raise exception 'trouble %', c using errcode = c;
  end if;
  return new;
end $$;
create trigger make_trouble before insert on doc_poz_marfa_tm for each row execute function make_trouble();

create table doubt (answer text not null);
create schema shadow;
create function shadow.txid_status(bigint) returns text language plpgsql as $$
declare a text;
begin
  select answer into a from public.doubt limit 1;
  if a is null then
    return pg_catalog.txid_status($1);
  elsif a = 'error' then
    raise exception 'transaction ID % is in the future', $1 using errcode = '22023';
  elsif a = 'null' then
    return null;
  end if;
  return a;
end $$;
)sql";

class ServerTroubleTest : public ::testing::Test {
protected:
    AppFixture f{{.extraSettings = QStringLiteral("\n[database]\nresponseTimeoutSeconds=2\nretryMaxSeconds=1\n")}};
    devtools::FaultProxy link{f.appServer().host.toStdString(), f.appServer().port};
    QStringList played;

    void SetUp() override
    {
        f.company.exec(
            QString::fromUtf8(kCompany) +
            QStringLiteral("alter database %1 set search_path = shadow, pg_catalog, public;").arg(f.company.name()));
        logIn();
    }

    // As a login leaves the application, with the company reached through the proxy.
    void logIn()
    {
        f.targetCompany();
        f.app().dmCon.conNuv.setPort(link.port());
        f.app().dmCon.glUser = QStringLiteral("Ana");
        f.app().mProc.MediaPlayer1 = std::make_unique<RecordingPlayer>(played);
    }

    // Typed as a scanner types: the code, then Enter.
    void type(TmScaneazaWMS& screen, const QString& barcode)
    {
        QTest::keyClicks(screen.Edit1, barcode);
        QTest::keyClick(screen.Edit1, Qt::Key_Return);
    }

    int stored(const QString& barcode) const
    {
        return f.company.count(
            QStringLiteral("select count(*) from doc_poz_marfa_tm where cod_bare = '%1'").arg(barcode));
    }
    bool waitStored(const QString& barcode, int ms = 20'000)
    {
        return QTest::qWaitFor([&] { return stored(barcode) > 0; }, ms);
    }
    bool waitQuiet(int ms = 30'000)
    {
        return QTest::qWaitFor([this] { return f.app().scans.quiet(); }, ms);
    }
};

// Each class of passing trouble keeps the scan waiting, said and heard as
// such and never as a refusal, and it is stored once when the trouble ends;
// a trigger's own verdict is a refusal.
TEST_F(ServerTroubleTest, PassingTroubleWaitsAndIsStoredOnceWhenItClearsAndOnlyAVerdictIsARefusal)
{
    TmScaneazaWMS& screen = openScanningScreen(f, QStringLiteral("1"));
    int scans = 0;
    for (const char* code : {"40P01", "40001", "55P03", "57014", "25006", "53100", "58030"}) {
        SCOPED_TRACE(code);
        const QString sqlState = QString::fromLatin1(code);
        f.company.exec(QStringLiteral("insert into trouble values ('%1')").arg(sqlState));
        const qsizetype cues = soundNames(played).count(QStringLiteral("beepAsteapta.wav"));
        type(screen, QStringLiteral("B1"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.app().scans.holdup() == Holdup::Busy; }, 10'000));
        // Tried again meanwhile, and still not refused.
        QTest::qWait(1500);
        EXPECT_EQ(f.app().scans.holdup(), Holdup::Busy);
        EXPECT_EQ(screen.lblAsteapta->text(), QStringLiteral("1 scan waits: the database server cannot store it "
                                                             "now, and it is sent again shortly.\ntrouble %1")
                                                  .arg(sqlState));
        EXPECT_FALSE(screen.lblRefuzuri->isVisible());
        EXPECT_TRUE(f.app().scans.news().refusals.empty());
        EXPECT_EQ(soundNames(played).count(QStringLiteral("beepAsteapta.wav")), cues + 1) << "heard once";
        EXPECT_EQ(stored(QStringLiteral("B1")), scans);

        f.company.exec(QStringLiteral("delete from trouble"));
        ASSERT_TRUE(waitQuiet());
        EXPECT_EQ(stored(QStringLiteral("B1")), ++scans);
        EXPECT_EQ(f.app().scans.holdup(), Holdup::None);
        EXPECT_FALSE(screen.LayoutJurnal->isVisible());
    }

    f.company.exec(QStringLiteral("insert into trouble values ('P0001')"));
    type(screen, QStringLiteral("B1"));
    ASSERT_TRUE(waitQuiet());
    EXPECT_EQ(screen.Label2->text(), QStringLiteral("trouble P0001"));
    EXPECT_EQ(soundNames(played).last(), QStringLiteral("beepERR.mp3"));
    EXPECT_EQ(stored(QStringLiteral("B1")), scans);
    EXPECT_TRUE(f.errors().isEmpty()) << f.errors().join('\n').toStdString();
}

struct DoubtCase {
    const char* what;
    devtools::FaultProxy::Fault fault; // how the answer to COMMIT is lost
    const char* answer;                // what txid_status says; "": the truth
    // The office corrects the row before the terminal can ask: its xmin is
    // then another transaction's, and its quantity not the one scanned.
    bool rowUpdated = false;
};
void PrintTo(const DoubtCase& c, std::ostream* os)
{
    *os << c.what;
}

class OutcomeUnknownTest : public ServerTroubleTest, public ::testing::WithParamInterface<DoubtCase> {};

// The answer to a scan's COMMIT is lost, and the server cannot simply say
// what became of it. The scan is settled without anyone's help, stored
// exactly once, and the scans after it are stored meanwhile.
TEST_P(OutcomeUnknownTest, AScanTheServerCannotTellOfIsSettledStoredOnceAndHoldsNoLaterScanBack)
{
    const DoubtCase& c = GetParam();
    TmScaneazaWMS& screen = openScanningScreen(f, QStringLiteral("1"));
    if (*c.answer)
        f.company.exec(QStringLiteral("insert into doubt values ('%1')").arg(QLatin1String(c.answer)));
    bool beingChecked = false;
    const QObject listening; // disconnects before beingChecked goes
    QObject::connect(&screen.session(), &ScanSession::reported, &listening, [&](const ScanReport& report) {
        beingChecked = beingChecked || report.kind == ScanReport::Kind::BeingChecked;
    });
    link.arm(c.fault, c.rowUpdated ? devtools::FaultProxy::Afterwards::Refuse : devtools::FaultProxy::Afterwards::Pass);
    type(screen, QStringLiteral("B1"));
    ASSERT_TRUE(link.waitFired(std::chrono::seconds(10)));
    if (c.rowUpdated) {
        // An office correction of its quantity.
        f.company.exec(QStringLiteral("update doc_poz_marfa_tm set cant = 2 where cod_bare = 'B1'"));
        link.restore();
    }
    type(screen, QStringLiteral("LATER"));
    ASSERT_TRUE(waitStored(QStringLiteral("LATER")));

    if (QLatin1String(c.answer) == QLatin1String("in progress")) {
        // Asked about again and again, said on the screen, and settled once
        // the server can tell.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return screen.lblAsteapta->text().startsWith(QStringLiteral("1 scan is being checked")); }, 10'000))
            << screen.lblAsteapta->text().toStdString();
        EXPECT_FALSE(f.app().scans.quiet());
        EXPECT_TRUE(QTest::qWaitFor([&] { return beingChecked; }, 10'000)) << "the session reports it";
        f.company.exec(QStringLiteral("delete from doubt"));
    }
    ASSERT_TRUE(waitQuiet());
    EXPECT_EQ(stored(QStringLiteral("B1")), 1);
    EXPECT_EQ(stored(QStringLiteral("LATER")), 1);
    EXPECT_EQ(f.app().scans.news().unsettledEverywhere, 0);
    EXPECT_FALSE(screen.lblAsteapta->isVisible()) << screen.lblAsteapta->text().toStdString();
    EXPECT_TRUE(f.errors().isEmpty()) << f.errors().join('\n').toStdString();
}

using Fault = devtools::FaultProxy::Fault;
INSTANTIATE_TEST_SUITE_P(
    Answers, OutcomeUnknownTest,
    ::testing::Values(DoubtCase{"NullAfterTheCommit", Fault::CutAfterCommitAnswer, "null"},
                      DoubtCase{"NullNeverCommitted", Fault::CutBeforeCommit, "null"},
                      DoubtCase{"AnError", Fault::CutAfterCommitAnswer, "error"},
                      DoubtCase{"NullAndTheRowUpdatedSince", Fault::CutAfterCommitAnswer, "null", true},
                      DoubtCase{"InProgressForAnOrphan", Fault::OrphanAtCommit, ""},
                      DoubtCase{"InProgressUntilTheServerCanTell", Fault::CutAfterCommitAnswer, "in progress"}),
    [](const auto& param) { return std::string(param.param.what); });

// The primary fails over to a standby that never received the scan's
// commit; the terminal's address moves to the new primary, which hands the
// scan's transaction id to another transaction. The scan is stored there
// exactly once, and never taken for that other transaction.
TEST(FailoverTest, AScanLostWithTheOldPrimaryIsStoredOnceOnTheNewOneAndNeverTakenForAnotherTransaction)
{
    ReplicatedPair pair;
    pair.execOnPrimary(QString::fromUtf8(kCompany));
    pair.waitForStandby();
    devtools::FaultProxy address(pair.primary().host.toStdString(), pair.primary().port);
    AppFixture f{{.extraSettings = QStringLiteral("\n[database]\nresponseTimeoutSeconds=2\nretryMaxSeconds=1\n")}};
    QStringList played;
    f.app().dmCon.conNuv.setServer(pair.primary().host);
    f.app().dmCon.conNuv.setPort(address.port());
    f.app().dmCon.conNuv.setDatabase(pair.database());
    f.app().dmCon.glUser = QStringLiteral("Ana");
    f.app().mProc.MediaPlayer1 = std::make_unique<RecordingPlayer>(played);
    TmScaneazaWMS& screen = openScanningScreen(f, QStringLiteral("1"));

    pair.holdStandbyBehind();
    // Committed on the primary, its answer lost, and the primary out of
    // reach before the terminal can ask.
    address.arm(devtools::FaultProxy::Fault::CutAfterCommitAnswer, devtools::FaultProxy::Afterwards::Refuse);
    QTest::keyClicks(screen.Edit1, QStringLiteral("B1"));
    QTest::keyClick(screen.Edit1, Qt::Key_Return);
    ASSERT_TRUE(address.waitFired(std::chrono::seconds(10)));
    const QString lost = pair.scalarOnPrimary(QStringLiteral("select xmin from doc_poz_marfa_tm"));
    ASSERT_FALSE(lost.isEmpty()) << "committed on the old primary";
    const qint64 id = ScanJournal(f.journalPath()).pendingHeads().at(0).transactionId;
    ASSERT_EQ(QString::number(id % 4294967296LL), lost);

    pair.promoteStandby();
    pair.stopPrimary();
    // Another terminal's scan of the same barcode gets the same number there.
    pair.commitWithTransactionId(id, QStringLiteral("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, "
                                                    "emitent, cod_bare, cant, id_terminal) values ('2024-03-05', "
                                                    "'AVZ', '1', 'Ion', 'B1', 1, 'mwmskt')"));
    address.retarget(pair.standby().host.toStdString(), pair.standby().port);
    address.restore();

    ASSERT_TRUE(QTest::qWaitFor([&] { return f.app().scans.quiet(); }, 30'000));
    EXPECT_EQ(pair.scalarOnStandby(QStringLiteral("select string_agg(emitent, ',' order by emitent) from "
                                                  "doc_poz_marfa_tm where cod_bare = 'B1'")),
              QStringLiteral("Ana,Ion"));
    EXPECT_TRUE(f.app().scans.news().refusals.empty());
}

// A journal that cannot be trusted stops no scanning, and needs no restart.
TEST_F(ServerTroubleTest, ADamagedJournalIsSetAsideWholeAndScanningGoesOn)
{
    f.app().scans.news(); // the journal made, as on any terminal
    f.restart([&] {
        QFile garbage(f.journalPath());
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
        garbage.write(QByteArray(4096, '#'));
    });
    logIn();

    TmScaneazaWMS& screen = openScanningScreen(f, QStringLiteral("1"));
    EXPECT_TRUE(screen.Label2->text().contains(QStringLiteral("The scan journal was damaged. It was set aside whole")))
        << screen.Label2->text().toStdString();
    EXPECT_EQ(soundNames(played).value(0), QStringLiteral("beepERR.mp3"));
    type(screen, QStringLiteral("B1"));
    ASSERT_TRUE(waitQuiet());
    EXPECT_EQ(stored(QStringLiteral("B1")), 1);
    const QFileInfo journal(f.journalPath());
    const QStringList aside = journal.dir().entryList({journal.fileName() + QStringLiteral(".damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(journal.dir().filePath(aside.front()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(4096, '#'));
}

TEST_F(ServerTroubleTest, AJournalThatCouldNotBeOpenedAtStartIsOpenedAtTheNextScan)
{
    // Where the journal's file should be stands a folder: it cannot be opened.
    f.restart([&] {
        for (const QString& file : QDir(QFileInfo(f.journalPath()).path()).entryList(QDir::Files))
            QFile::remove(QFileInfo(f.journalPath()).dir().filePath(file));
        ASSERT_TRUE(QDir().mkpath(f.journalPath()));
    });
    logIn();
    TmScaneazaWMS& screen = openScanningScreen(f, QStringLiteral("1"));
    type(screen, QStringLiteral("B1"));
    EXPECT_TRUE(screen.Label2->text().startsWith(QStringLiteral("The scan of B1 could not be kept on this terminal")))
        << screen.Label2->text().toStdString();

    ASSERT_TRUE(QDir(f.journalPath()).removeRecursively()); // mended
    type(screen, QStringLiteral("B1"));
    ASSERT_TRUE(waitStored(QStringLiteral("B1")));
    ASSERT_TRUE(waitQuiet());
    EXPECT_EQ(stored(QStringLiteral("B1")), 1);
    EXPECT_EQ(f.app().scans.holdup(), Holdup::None);
}

// Scans an earlier run left go out before anyone logs in: under the same
// rule for SSL that a login sets, never in the clear where the login
// would not allow it.
TEST(StartUpSslTest, ScansLeftFromAnEarlierRunAreSentOnlyUnderTheLoginsSslRule)
{
    AppFixture f{{.windows = true}};
    const TestDatabase plain(QStringLiteral("tpl_company"), TestServer::plain());
    f.restart([&] {
        ScanJournal journal(f.journalPath());
        JournalScan scan;
        scan.server = {plain.server().host, plain.server().port, plain.name()};
        scan.document = {QDate(2024, 3, 5), QStringLiteral("AVZ"), QStringLiteral("1")};
        scan.barcode = QStringLiteral("B1");
        scan.operatorCode = QStringLiteral("Ana");
        scan.terminal = QStringLiteral("mwmskt");
        scan.scannedAt = QDateTime::currentDateTime();
        journal.add(scan);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.app().scans.offline(); }, 20'000));
    EXPECT_EQ(f.app().scans.offlineReason(), QStringLiteral("SSL connection is not allowed"));
    EXPECT_EQ(plain.count(QStringLiteral("select count(*) from doc_poz_marfa_tm")), 0);
}

} // namespace
