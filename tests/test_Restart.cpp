// A terminal that stops mid-scan (closed, or its battery pulled) and is
// started again: what its journal holds reaches the server exactly once,
// and the terminal says what became of it.

#include "devtools/FaultProxy.h"
#include "devtools/ScanningTerminal.h"
#include "devtools/TerminalProcess.h"
#include "platform/ui/ConfirmEdit.h"
#include "scan/ScanQueue.h"
#include "scan/u_dmWMS.h"
#include "scan/u_mDocActiveWMS.h"
#include "scan/u_mProc.h"
#include "scan/u_mScaneazaWMS.h"
#include "shell/u_mMenuWmsKT.h"
#include "tests/harness/AppFixture.h"
#include "tests/harness/ScanningScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Document AVZ 1 of work point PL1 expects one Apa (barcode B1). The server
// refuses the barcode REFUZ.
const char* const kCompany = R"sql(
insert into articol values ('Apa', 'B1', true), ('Bere', 'B2', true);
insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, magazie_sursa, se_opreste_scanarea) values
  ('2024-03-05', 'AVZ', '1', 'PL1', 'M1', false);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant) values ('2024-03-05', 'AVZ', '1', 'Apa', 1);
)sql";

QString companySql()
{
    return QString::fromUtf8(kCompany) + refusingTrigger(QStringLiteral("= 'REFUZ'"));
}

QString storedScans(const TestDatabase& company)
{
    return company.scalar(
        QStringLiteral("select string_agg(cod_bare, ',' order by length(id_tranz), id_tranz) from doc_poz_marfa_tm"));
}

class RestartTest : public ::testing::Test {
protected:
    AppFixture f{{.extraSettings = QStringLiteral("\n[database]\nresponseTimeoutSeconds=1\nretryMaxSeconds=1\n")}};
    devtools::FaultProxy link{f.appServer().host.toStdString(), f.appServer().port};
    QStringList played;

    void SetUp() override { f.company.exec(companySql()); }

    // As a login leaves the application, with the company reached through the proxy.
    void logIn()
    {
        f.targetCompany();
        f.app().dmCon.conNuv.setPort(link.port());
        f.app().dmCon.glUser = QStringLiteral("Ana");
        f.app().dmWMS.dsDocWMS.param(QStringLiteral("pEuPL")).setValue(QStringLiteral("PL1"));
        f.app().mProc.MediaPlayer1 = std::make_unique<RecordingPlayer>(played);
    }

    TmScaneazaWMS& openDocument()
    {
        TmDocActiveWMS& list = f.app().mDocActiveWMS;
        list.show();
        QTest::mouseClick(list.ButtonCauta, Qt::LeftButton);
        QTest::mouseClick(list.ButtonScaneaza, Qt::LeftButton);
        TmScaneazaWMS& screen = f.app().mScaneazaWMS;
        EXPECT_TRUE(screen.isVisible()) << f.errors().join('\n').toStdString();
        QApplication::setActiveWindow(&screen);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&screen));
        return screen;
    }

    void type(TmScaneazaWMS& screen, const QString& barcode)
    {
        QTest::keyClicks(screen.Edit1, barcode);
        QTest::keyClick(screen.Edit1, Qt::Key_Return);
    }
};

TEST_F(RestartTest, WhatAClosedTerminalLeftIsSentWhenItStartsAgainAndTheMenuAndTheScreenSaySo)
{
    logIn();
    TmScaneazaWMS& screen = openDocument();
    link.blackHole();
    for (const char* code : {"B1", "REFUZ", "B2"})
        type(screen, QString::fromLatin1(code));
    ASSERT_TRUE(QTest::qWaitFor([this] { return f.app().scans.offline(); }, 30'000));
    EXPECT_EQ(storedScans(f.company), QString());

    // Closed with three scans unsent; the link is back when it starts again.
    f.restart();
    link.restore();
    logIn();
    TmMenuWmsKT& menu = f.app().mMenuWmsKT;
    menu.show();
    const QString told =
        QStringLiteral("Earlier scans stored since: 2.\nScans the server refused: 1. Open their document to see why.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.lblJurnal->text() == told; }, 30'000))
        << menu.lblJurnal->text().toStdString();
    EXPECT_EQ(storedScans(f.company), QStringLiteral("B1,B2"));

    TmScaneazaWMS& again = openDocument();
    EXPECT_EQ(again.Label2->text().toStdString(), "Earlier scan of B1: stored.\nEarlier scan of B2: stored.");
    EXPECT_EQ(again.lblRefuzuri->text(), QStringLiteral("Refused: REFUZ: Codul REFUZ nu este pe documentul 1"));
    EXPECT_TRUE(again.ButtonVazut->isVisible());
    // Listed until seen; seen, it is gone, and the scanner's focus is back.
    QTest::mouseClick(again.ButtonVazut, Qt::LeftButton);
    EXPECT_FALSE(again.LayoutJurnal->isVisible());
    EXPECT_EQ(again.focusWidget(), again.Edit1);
    EXPECT_TRUE(f.errors().isEmpty()) << f.errors().join('\n').toStdString();
}

// Two copies of the client on one journal (started twice by mistake): one
// sends, both copies' scans reach the server once each.
TEST(TwoCopiesTest, OneJournalSendsEachScanOnce)
{
    TestDatabase company;
    company.exec(companySql());
    const QTemporaryDir journal;
    devtools::ScanningTerminal::Target target{.company = company.settings(),
                                              .document = QStringLiteral("1"),
                                              .journalFolder = journal.path(),
                                              .retryMaxMs = 1000};
    target.company.responseTimeoutMs = 2000;
    auto first = std::make_unique<devtools::ScanningTerminal>(target);
    devtools::ScanningTerminal second(target);
    for (int i = 1; i <= 5; ++i) {
        first->type(QStringLiteral("F%1").arg(i));
        second.type(QStringLiteral("S%1").arg(i));
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return company.count(QStringLiteral("select count(*) from doc_poz_marfa_tm")) == 10; }, 30'000));
    // The copy that does not send says so plainly, not that the network is
    // down, and hears its scans settled from the journal: its document can
    // be closed.
    ASSERT_TRUE(second.waitQuiet(30'000));
    EXPECT_EQ(second.app().scans.holdup(), Holdup::OtherCopy);
    EXPECT_FALSE(second.app().scans.offline());
    EXPECT_EQ(second.screen().lblAsteapta->text(),
              QStringLiteral("Another copy of the program on this terminal sends its scans, these included."));
    EXPECT_EQ(second.unsettled(), 0);
    // The copy that sends goes; the other takes over.
    first.reset();
    second.type(QStringLiteral("S6"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.unsettled() == 0; }, 30'000));
    EXPECT_EQ(company.scalar(QStringLiteral("select string_agg(cod_bare, ',' order by cod_bare) from "
                                            "doc_poz_marfa_tm")),
              QStringLiteral("F1,F2,F3,F4,F5,S1,S2,S3,S4,S5,S6"));
}

struct KillCase {
    const char* step; // where the terminal's process is killed
    const char* barcode;
    const char* stored; // what the server holds in the end
    const char* said;   // what the terminal started again says
};
void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.step << ' ' << c.barcode;
}

class KillTest : public ::testing::TestWithParam<KillCase> {};

// The battery is pulled at one step of a scan; started again on the same
// journal, the terminal sends or settles it: on the server exactly once, or
// (refused) not at all, and it says which.
TEST_P(KillTest, AScanCutOffAtAnyStepIsOnTheServerOnceOrRefusedAndToldWhenTheTerminalIsBack)
{
    const KillCase& c = GetParam();
    TestDatabase company;
    company.exec(companySql());
    const QTemporaryDir journal;
    const TestServer& server = company.server();
    const QStringList common{QStringLiteral("--host"),
                             server.host,
                             QStringLiteral("--port"),
                             QString::number(server.port),
                             QStringLiteral("--password"),
                             server.password,
                             QStringLiteral("--db"),
                             company.name(),
                             QStringLiteral("--document"),
                             QStringLiteral("1"),
                             QStringLiteral("--journal-folder"),
                             journal.path(),
                             QStringLiteral("--retry-max-ms"),
                             QStringLiteral("1000")};

    devtools::Terminals killed;
    killed.push_back(std::make_unique<devtools::TerminalProcess>(
        QStringLiteral(MWMSKT_TERMINAL),
        common + QStringList{QStringLiteral("--barcodes"), QString::fromLatin1(c.barcode), QStringLiteral("--die-at"),
                             QString::fromLatin1(c.step)}));
    ASSERT_TRUE(devtools::runTogether(killed, 60'000).finished);
    ASSERT_FALSE(killed.front()->succeeded()) << "it was not killed at " << c.step;
    EXPECT_LE(company.count(QStringLiteral("select count(*) from doc_poz_marfa_tm")), 1);

    devtools::Terminals again;
    again.push_back(std::make_unique<devtools::TerminalProcess>(
        QStringLiteral(MWMSKT_TERMINAL), common + QStringList{QStringLiteral("--count"), QStringLiteral("0")}));
    ASSERT_TRUE(devtools::runTogether(again, 60'000).finished);
    ASSERT_TRUE(again.front()->succeeded()) << again.front()->errors().toStdString();
    EXPECT_EQ(again.front()->notes(QStringLiteral("unsettled")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(storedScans(company), QString::fromLatin1(c.stored));
    EXPECT_TRUE(again.front()->notes(QStringLiteral("said")).contains(QString::fromUtf8(c.said)))
        << again.front()->notes(QStringLiteral("said")).join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Steps, KillTest,
                         ::testing::Values(KillCase{"kept", "B1", "B1", "Earlier scan of B1: stored."},
                                           KillCase{"written", "B1", "B1", "Earlier scan of B1: stored."},
                                           KillCase{"commit-sent", "B1", "B1", "Earlier scan of B1: stored."},
                                           KillCase{"committed", "B1", "B1", "Earlier scan of B1: stored."},
                                           KillCase{"kept", "REFUZ", "",
                                                    "Refused: REFUZ: Codul REFUZ nu este pe documentul 1"}),
                         [](const auto& param) {
                             return QString::fromLatin1(param.param.step).remove(QLatin1Char('-')).toStdString() +
                                    param.param.barcode;
                         });

} // namespace
