// Ten terminals scan into one receipt at once, each a process of its own
// running the client's scanning screen (mwmskt_terminal). While they scan, a
// server backend is killed, one terminal's link is cut after a commit, and
// each terminal's link goes silent once for two seconds, as in a Wi-Fi dead
// zone; and the server fails one insert in fifty with a serialization
// failure, as a trigger that updates stock rows does under load. Afterwards
// every scan must be where its screen said it was, stored exactly once, and
// no terminal's journal may hold a scan unsent.

#include "devtools/FaultProxy.h"
#include "devtools/TerminalProcess.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "scan/Reconciliation.h"
#include "tests/harness/ScanningScreen.h"
#include "tests/harness/TestDatabase.h"

#include <QDate>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kTerminals = 10;
constexpr int kScansEach = 100;
// Far above a normal run, below ctest's own time-out.
constexpr qint64 kBoundMs = 100'000;

// Receipt AVZ R1 of work point PL1 expects two of each article A<t>-<n>,
// whose barcode is T<t>-<n> (T03-0042): terminal t scans its own hundred.
// The server refuses every barcode ending in 7.
const char* const kReceipt = R"sql(
insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, magazie_sursa, se_opreste_scanarea)
  values ('2024-03-05', 'AVZ', 'R1', 'PL1', 'M1', false);
insert into articol (articol, cod_bare, da_nu_stocabil)
  select format('A%s-%s', t, n), format('T%s-%s', lpad(t::text, 2, '0'), lpad(n::text, 4, '0')), true
  from generate_series(1, 10) as t, generate_series(1, 100) as n;
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant)
  select '2024-03-05', 'AVZ', 'R1', articol, 2 from articol;
)sql";

// One insert in fifty meets passing trouble: tried again, it goes through.
const char* const kFlaky = R"sql(
create sequence inserts;
create function flaky() returns trigger language plpgsql as $$
begin
  if nextval('inserts') % 50 = 0 then
    raise exception 'could not serialize access due to concurrent update' using errcode = '40001';
  end if;
  return new;
end $$;
create trigger flaky before insert on doc_poz_marfa_tm for each row execute function flaky();
)sql";

QString receiptSql()
{
    return QString::fromUtf8(kReceipt) + refusingTrigger(QStringLiteral("like '%7'")) + QString::fromUtf8(kFlaky);
}

using devtools::ScanLine;
using devtools::ScanOutcome;

using devtools::TerminalProcess;

// Terminal `number` (from 1) scans T<number>-0001 to T<number>-0100, each
// terminal with its own quantity, so a scan counted twice shows in the totals.
double quantityOf(int number)
{
    return 1 + number % 3;
}

// A dead zone lasts this long, for each terminal once.
constexpr qint64 kSilenceMs = 2000;

std::unique_ptr<TerminalProcess> startTerminal(int number, const TestServer& server, int port, const QString& database)
{
    return std::make_unique<TerminalProcess>(
        QStringLiteral(MWMSKT_TERMINAL), QStringList{QStringLiteral("--host"),
                                                     server.host,
                                                     QStringLiteral("--port"),
                                                     QString::number(port),
                                                     QStringLiteral("--password"),
                                                     server.password,
                                                     QStringLiteral("--db"),
                                                     database,
                                                     QStringLiteral("--document"),
                                                     QStringLiteral("R1"),
                                                     QStringLiteral("--pattern"),
                                                     QStringLiteral("T%1-####").arg(number, 2, 10, QLatin1Char('0')),
                                                     QStringLiteral("--count"),
                                                     QString::number(kScansEach),
                                                     QStringLiteral("--quantity"),
                                                     QString::number(quantityOf(number)),
                                                     QStringLiteral("--response-timeout-ms"),
                                                     QStringLiteral("2000"),
                                                     QStringLiteral("--retry-max-ms"),
                                                     QStringLiteral("1000")});
}

// What the screens said of each barcode.
struct Said {
    ScanOutcome outcome;
    double quantity;
    int terminal;
};

bool saidStored(ScanOutcome outcome)
{
    return outcome == ScanOutcome::Stored || outcome == ScanOutcome::InDoubtStored;
}

// cod_bare -> (rows, their quantity) of the receipt's scans on the server.
std::map<QString, std::pair<int, double>> storedScans(const TestDatabase& company)
{
    std::map<QString, std::pair<int, double>> rows;
    const QString all = company.scalar(QStringLiteral(
        "select string_agg(cod_bare || ' ' || count || ' ' || total, ',') from (select cod_bare, count(*), "
        "sum(cant) as total from doc_poz_marfa_tm where tip_doc = 'AVZ' and nr_doc = 'R1' group by cod_bare) s"));
    for (const QString& row : all.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList fields = row.split(QLatin1Char(' '));
        rows[fields[0]] = {fields[1].toInt(), fields[2].toDouble()};
    }
    return rows;
}

// The document's scanned total as the scanning screen's reconciliation shows it.
double reconciledTotal(const TestDatabase& company)
{
    db::Connection connection(QStringLiteral("check"), company.settings());
    db::Query reconciliation(QStringLiteral("reconciliation"), connection);
    declareReconciliation(reconciliation);
    reconciliation.param(QStringLiteral("pDataDoc")).setValue(QDate(2024, 3, 5));
    reconciliation.param(QStringLiteral("pTipDoc")).setValue(QStringLiteral("AVZ"));
    reconciliation.param(QStringLiteral("pNrDoc")).setValue(QStringLiteral("R1"));
    reconciliation.open();
    return reconciliation.currentValue(QStringLiteral("sum_cant_scanata")).toDouble();
}

TEST(ManyTerminalsTest, EveryScanIsWhereItsScreenSaidThroughAKilledBackendAndACutLink)
{
    TestDatabase company;
    company.exec(receiptSql());
    // As the README asks of a site: a transaction whose terminal went silent
    // between its write and its COMMIT is rolled back soon, so the scan can
    // be settled and sent again.
    company.exec(
        QStringLiteral("alter database %1 set idle_in_transaction_session_timeout = '3s'").arg(company.name()));
    // The terminals share the server's connections through the pooler, as
    // handhelds do at a site.
    const TestServer target = TestServer::pooler();
    // Each terminal's link runs through a proxy; the first one's is also cut once.
    std::vector<std::unique_ptr<devtools::FaultProxy>> links;
    constexpr int kCutOne = 1;
    devtools::Terminals terminals;
    for (int t = 1; t <= kTerminals; ++t) {
        links.push_back(std::make_unique<devtools::FaultProxy>(target.host.toStdString(), target.port));
        terminals.push_back(startTerminal(t, target, links.back()->port(), company.name()));
    }
    devtools::FaultProxy& link = *links[kCutOne - 1];
    // When each link went silent (0: not yet), and whether it is back.
    std::vector<qint64> silencedAt(kTerminals, 0);
    std::vector<bool> back(kTerminals, false);

    bool cut = false;
    QString killed;
    QElapsedTimer clock;
    clock.start();
    const devtools::TogetherRun run = devtools::runTogether(terminals, kBoundMs, [&] {
        if (!cut && terminals[kCutOne - 1]->scansReported() >= kScansEach / 5) {
            link.arm(devtools::FaultProxy::Fault::CutAfterCommitAnswer);
            cut = true;
        }
        // Each goes silent at its own moment, spread over the run.
        for (int t = 0; t < kTerminals; ++t) {
            if (silencedAt[size_t(t)] == 0 && terminals[size_t(t)]->scansReported() >= 30 + 5 * t) {
                links[size_t(t)]->blackHole();
                silencedAt[size_t(t)] = clock.elapsed() + 1;
            } else if (!back[size_t(t)] && silencedAt[size_t(t)] != 0 &&
                       clock.elapsed() - silencedAt[size_t(t)] >= kSilenceMs) {
                links[size_t(t)]->restore();
                back[size_t(t)] = true;
            }
        }
        int reported = 0;
        for (const auto& terminal : terminals)
            reported += terminal->scansReported();
        if (killed.isEmpty() && reported >= kTerminals * kScansEach / 2) {
            // One of the server's backends serving the terminals: one at
            // work, if one is met before most scans are done.
            // Tried again at the next read when none was found, or it ended first.
            const QString attempt = company.scalar(
                QStringLiteral("select concat_ws(' ', pg_terminate_backend(pid), state, left(query, 40)) "
                               "from pg_stat_activity "
                               "where datname = current_database() and pid <> pg_backend_pid() "
                               "  and backend_type = 'client backend' and application_name <> 'mwmskt-admin' "
                               "  and (state <> 'idle' or %1) "
                               "limit 1")
                    .arg(reported >= kTerminals * kScansEach * 4 / 5 ? "true" : "false"));
            if (attempt.startsWith(QLatin1String("t ")))
                killed = attempt;
        }
    });
    std::printf("%d terminals x %d scans: %.1f s\n", kTerminals, kScansEach, double(clock.elapsed()) / 1000);
    ASSERT_TRUE(run.finished) << "the terminals ran past " << kBoundMs / 1000 << " s";
    for (int t = 1; t <= kTerminals; ++t) {
        ASSERT_TRUE(terminals[t - 1]->succeeded())
            << "terminal " << t << ": " << terminals[t - 1]->errors().toStdString();
        EXPECT_TRUE(back[size_t(t - 1)]) << "terminal " << t << " never went silent";
        EXPECT_EQ(terminals[t - 1]->notes(QStringLiteral("unsettled")), QStringList{QStringLiteral("0")})
            << "terminal " << t;
    }
    EXPECT_FALSE(killed.isEmpty()) << "no backend was killed";
    EXPECT_TRUE(link.fired());

    std::map<QString, Said> said;
    std::map<ScanOutcome, int> outcomes;
    int refusedByServer = 0;
    for (int t = 1; t <= kTerminals; ++t) {
        int scans = 0;
        for (const ScanLine& line : terminals[t - 1]->lines()) {
            ++outcomes[line.outcome];
            ++scans;
            ASSERT_TRUE(said.emplace(line.barcode, Said{line.outcome, quantityOf(t), t}).second)
                << line.barcode.toStdString() << " reported twice";
            if (line.outcome == ScanOutcome::Refused &&
                line.message == QStringLiteral("Codul %1 nu este pe documentul R1").arg(line.barcode))
                ++refusedByServer;
            else if (line.outcome != ScanOutcome::Stored)
                std::printf("%s %s: %s\n", qPrintable(line.barcode), qPrintable(devtools::outcomeName(line.outcome)),
                            qPrintable(line.message));
        }
        EXPECT_EQ(scans, kScansEach) << "terminal " << t;
    }
    EXPECT_GT(refusedByServer, 0);
    EXPECT_EQ(outcomes[ScanOutcome::Refused], refusedByServer) << "only the server's verdicts are refusals";
    EXPECT_GT(company.count(QStringLiteral("select last_value from inserts")), 50) << "no passing trouble met";
    const bool cutScanSettled = std::any_of(said.begin(), said.end(), [&](const auto& entry) {
        return entry.second.terminal == kCutOne && entry.second.outcome == ScanOutcome::InDoubtStored;
    });
    EXPECT_TRUE(cutScanSettled) << "the cut link's scan was not settled as stored";

    const std::map<QString, std::pair<int, double>> rows = storedScans(company);
    double storedTotal = 0;
    for (const auto& [barcode, row] : rows) {
        storedTotal += row.second;
        EXPECT_TRUE(said.contains(barcode)) << barcode.toStdString() << " is stored, but no screen scanned it";
    }
    for (const auto& [barcode, s] : said) {
        const auto row = rows.find(barcode);
        const int count = row == rows.end() ? 0 : row->second.first;
        EXPECT_NE(s.outcome, ScanOutcome::NotKnown) << barcode.toStdString();
        if (saidStored(s.outcome)) {
            EXPECT_EQ(count, 1) << barcode.toStdString() << " said " << devtools::outcomeName(s.outcome).toStdString();
            if (count == 1) {
                EXPECT_EQ(row->second.second, s.quantity) << barcode.toStdString();
            }
        } else {
            EXPECT_EQ(count, 0) << barcode.toStdString() << " said " << devtools::outcomeName(s.outcome).toStdString();
        }
    }
    EXPECT_EQ(reconciledTotal(company), storedTotal);

    for (const auto& [outcome, count] : outcomes)
        std::printf("%-20s %d\n", devtools::outcomeName(outcome).toUtf8().constData(), count);
    std::printf("backend killed: %s\n", qPrintable(killed.mid(2)));
}

} // namespace
