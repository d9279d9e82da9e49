#include "scan/ScanJournal.h"
#include "tests/harness/Printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

const ScanServer kServerA{QStringLiteral("db.example.com"), 5432, QStringLiteral("nuv1")};
const ScanServer kServerB{QStringLiteral("10.0.0.9"), 6432, QStringLiteral("nuv2")};
const DocumentKey kDocument{QDate(2024, 3, 5), QStringLiteral("AVZ"), QStringLiteral("2")};

JournalScan scanOf(const QString& barcode, const ScanServer& server = kServerA, double quantity = 1)
{
    JournalScan scan;
    scan.server = server;
    scan.document = kDocument;
    scan.barcode = barcode;
    scan.quantity = quantity;
    scan.operatorCode = QStringLiteral("Ana");
    scan.terminal = QStringLiteral("mwmskt");
    scan.scannedAt = QDateTime(QDate(2026, 12, 12), QTime(10, 0));
    return scan;
}

class ScanJournalTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("scans.journal"));
};

TEST_F(ScanJournalTest, WhatIsWrittenIsThereForTheNextRunWhole)
{
    qint64 first = 0;
    {
        ScanJournal journal(path);
        first = journal.add(scanOf(QStringLiteral("B1"), kServerA, 5));
        journal.setCommitting(first, 4242, QStringLiteral("B1"));
    }
    ScanJournal again(path);
    const std::vector<JournalScan> pending = again.pendingHeads();
    ASSERT_EQ(pending.size(), 1u);
    const JournalScan& s = pending.front();
    EXPECT_EQ(s.id, first);
    EXPECT_EQ(s.server, kServerA);
    EXPECT_EQ(s.document, kDocument);
    EXPECT_EQ(s.barcode, QStringLiteral("B1"));
    EXPECT_EQ(s.quantity, 5);
    EXPECT_EQ(s.operatorCode, QStringLiteral("Ana"));
    EXPECT_EQ(s.scannedAt, QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    EXPECT_EQ(s.state, ScanState::Committing);
    EXPECT_EQ(s.transactionId, 4242);
}

TEST_F(ScanJournalTest, EachServerSendsItsOldestScanFirstAndOneServerDoesNotHoldUpAnother)
{
    ScanJournal journal(path);
    const qint64 a1 = journal.add(scanOf(QStringLiteral("A1")));
    const qint64 b1 = journal.add(scanOf(QStringLiteral("B1"), kServerB));
    const qint64 a2 = journal.add(scanOf(QStringLiteral("A2")));
    std::vector<JournalScan> heads = journal.pendingHeads();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].id, a1);
    EXPECT_EQ(heads[1].id, b1);

    journal.setStored(a1);
    journal.setRefused(b1, QStringLiteral("Codul B1 nu este pe documentul 2"));
    heads = journal.pendingHeads();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].id, a2);
    EXPECT_EQ(journal.unsettledCount(), 1);
    // A scan known not stored waits again, in its place.
    journal.setCommitting(a2, 7, QString());
    journal.setWaiting(a2, QStringLiteral("the link dropped"));
    EXPECT_EQ(journal.pendingHeads().front().state, ScanState::Waiting);
}

TEST_F(ScanJournalTest, UnsettledScansOfADocumentAreCountedByBarcode)
{
    ScanJournal journal(path);
    journal.add(scanOf(QStringLiteral("B1"), kServerA, 2));
    journal.add(scanOf(QStringLiteral("B2")));
    journal.add(scanOf(QStringLiteral("B1"), kServerA, 3));
    journal.add(scanOf(QStringLiteral("B1"), kServerB)); // the same document key on another server
    const std::vector<UnsettledBarcode> waiting = journal.unsettled(kServerA, kDocument);
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0].barcode, QStringLiteral("B1"));
    EXPECT_EQ(waiting[0].scans, 2);
    EXPECT_EQ(waiting[0].quantity, 5);
    EXPECT_EQ(waiting[1].barcode, QStringLiteral("B2"));
}

TEST_F(ScanJournalTest, PruningForgetsOnlyWhatIsSettledAndSeen)
{
    ScanJournal journal(path);
    const qint64 stored = journal.add(scanOf(QStringLiteral("S")));
    const qint64 storedUntold = journal.add(scanOf(QStringLiteral("U")));
    const qint64 refused = journal.add(scanOf(QStringLiteral("R")));
    const qint64 refusedSeen = journal.add(scanOf(QStringLiteral("RS")));
    journal.add(scanOf(QStringLiteral("W")));
    journal.setStored(stored);
    journal.tell(stored);
    journal.setStored(storedUntold);
    journal.setRefused(refused, QStringLiteral("no"));
    journal.tell(refused);
    journal.setRefused(refusedSeen, QStringLiteral("no"));
    journal.acknowledge(refusedSeen);

    journal.prune(QDateTime::currentDateTime().addSecs(60));
    QStringList left;
    for (const JournalScan& s : journal.untold())
        left << s.barcode;
    for (const JournalScan& s : journal.refusals())
        left << s.barcode;
    for (const JournalScan& s : journal.pendingHeads())
        left << s.barcode;
    EXPECT_EQ(left, (QStringList{"U", "R", "W"}));
    // Nothing settled after the bound goes.
    journal.prune(QDateTime::currentDateTime().addDays(-3));
    EXPECT_EQ(journal.untold().size(), 1u);
}

TEST_F(ScanJournalTest, AJournalThatCannotBeWrittenFailsSayingWhere)
{
    ScanJournal journal(path);
    journal.add(scanOf(QStringLiteral("B1")));
    // A full disk: no file of this process may grow.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit full = previous;
    full.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &full);
    try {
        journal.add(scanOf(QStringLiteral("B2")));
        ADD_FAILURE() << "written on a full disk";
    } catch (const JournalError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The scan journal %1 could not be written: ").arg(path)))
            << e.message().toStdString();
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_EQ(journal.unsettledCount(), 1);

    const QString folderAsFile = dir.filePath(QStringLiteral("taken"));
    QFile(folderAsFile).open(QIODevice::WriteOnly);
    EXPECT_THROW(ScanJournal(folderAsFile + QStringLiteral("/scans.journal")), JournalError);
}

// Undoing a scan: only a stored one that undoes none, and only once, unless
// the server refused the undoing.
TEST_F(ScanJournalTest, AScanIsUndoneOnlyOnceOnlyWhenStoredAndAgainAfterARefusedUndoing)
{
    ScanJournal journal(path);
    const qint64 scanned = journal.add(scanOf(QStringLiteral("B1"), kServerA, 3));
    JournalScan undoing = scanOf(QStringLiteral("B1"), kServerA, -3);
    undoing.reverses = scanned;
    EXPECT_EQ(journal.add(undoing), 0) << "undone before it was stored";

    journal.setStored(scanned);
    const qint64 first = journal.add(undoing);
    ASSERT_GT(first, 0);
    EXPECT_EQ(journal.add(undoing), 0) << "undone twice while the first undoing waits";
    journal.setStored(first);
    EXPECT_EQ(journal.add(undoing), 0) << "undone twice";
    JournalScan ofTheUndoing = undoing;
    ofTheUndoing.reverses = first;
    EXPECT_EQ(journal.add(ofTheUndoing), 0) << "an undoing undone";

    const qint64 other = journal.add(scanOf(QStringLiteral("B2")));
    journal.setStored(other);
    undoing.reverses = other;
    const qint64 refused = journal.add(undoing);
    journal.setRefused(refused, QStringLiteral("no negative quantities"));
    EXPECT_GT(journal.add(undoing), 0) << "a refused undoing leaves the scan to undo";

    const std::vector<JournalScan> listed = journal.documentScans(kServerA, kDocument);
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed.back().id, scanned) << "newest first";
    EXPECT_EQ(listed[3].reverses, scanned);
    EXPECT_TRUE(journal.documentScans(kServerB, kDocument).empty());
}

// A terminal updated with scans in its journal keeps them, and can undo.
TEST_F(ScanJournalTest, AJournalFromBeforeUndoingKeepsItsScansAndTakesUndoings)
{
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
        const char* const earlier = R"sql(
create table scans (
  id integer primary key autoincrement, host text not null, port integer not null, dbname text not null,
  data_doc text not null, tip_doc text not null, nr_doc text not null, cod_bare text not null,
  cant real not null, emitent text not null, id_terminal text not null, scanned_at text not null,
  state text not null default 'waiting', txid integer, message text not null default '', settled_at text,
  told integer not null default 0, acknowledged integer not null default 0);
insert into scans (host, port, dbname, data_doc, tip_doc, nr_doc, cod_bare, cant, emitent, id_terminal,
                   scanned_at, state)
values ('db.example.com', 5432, 'nuv1', '2024-03-05', 'AVZ', '2', 'B1', 2, 'Ana', 'mwmskt',
        '2026-12-12T10:00:00.000', 'stored'),
       ('db.example.com', 5432, 'nuv1', '2024-03-05', 'AVZ', '2', 'B2', 1, 'Ana', 'mwmskt',
        '2026-12-12T10:00:01.000', 'waiting');
)sql";
        ASSERT_EQ(sqlite3_exec(db.get(), earlier, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ScanJournal journal(path);
    ASSERT_EQ(journal.pendingHeads().size(), 1u);
    EXPECT_EQ(journal.pendingHeads().front().barcode, QStringLiteral("B2"));
    JournalScan undoing = scanOf(QStringLiteral("B1"), kServerA, -2);
    undoing.reverses = journal.documentScans(kServerA, kDocument).back().id;
    EXPECT_GT(journal.add(undoing), 0);
}

} // namespace
