/*
 * Exercises the scan journal kept in a file: scans are added, moved through waiting, committing,
 * checking, stored and refused states, read back as one head per server or as per-document
 * summaries, and pruned once settled and told or acknowledged. Each test works in its own
 * temporary folder, and several reopen the file or edit it directly through SQLite to act out a
 * restart, a clock step, damage or an earlier table layout. An undoing is a scan with a negative
 * quantity whose reverses field names the scan it cancels, and add returns 0 when that undoing is
 * not allowed. Write and open failures raise JournalError, whose damaged flag tells a corrupt file
 * from a path that cannot be used.
 */
#include "scan/ScanJournal.h"
#include "tests/harness/Printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

// The two servers differ in host, port and database name, while kDocument is shared, so tests can
// show that scans of the same document key on different servers are kept apart.
const ScanServer kServerA{QStringLiteral("db.example.com"), 5432, QStringLiteral("nuv1")};
const ScanServer kServerB{QStringLiteral("10.0.0.9"), 6432, QStringLiteral("nuv2")};
const DocumentKey kDocument{QDate(2024, 3, 5), QStringLiteral("AVZ"), QStringLiteral("2")};

// Fixed operator, terminal and scan time let tests vary only barcode, server and quantity, and let
// the reopen test compare the time exactly.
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
    // dir is declared before path, so the folder exists when path is built from it; both go when
    // the fixture does, so each test starts with no journal file.
    QString path = dir.filePath(QStringLiteral("scans.journal"));
};

TEST_F(ScanJournalTest, WhatIsWrittenIsThereForTheNextRunWhole)
{
    qint64 first = 0;
    {
        // This journal is destroyed at the end of the block, so everything checked below is read
        // by a second instance from the file alone, as after a restart.
        ScanJournal journal(path);
        JournalScan label = scanOf(QStringLiteral("5940000000011"), kServerA, 60);
        label.gtin = QStringLiteral("05940000000011");
        label.typed = QStringLiteral("(02)05940000000011(37)12(15)280630(10)L1");
        label.typedQuantity = 5;
        label.label = {QStringLiteral("L1"), QDate(2028, 1, 31), QDate(2028, 6, 30), QStringLiteral("S1"),
                       QStringLiteral("359410000000000019")};
        first = journal.add(label);
        // The server found no article with the 14-digit form it stored.
        journal.setCommitting(first, 4242, QStringLiteral("7/00000002"), QStringLiteral("05940000000011"),
                              QStringLiteral("T9"), 60, true);
    }
    ScanJournal again(path);
    const std::vector<JournalScan> pending = again.pendingHeads();
    ASSERT_EQ(pending.size(), 1u);
    const JournalScan& s = pending.front();
    EXPECT_EQ(s.id, first);
    EXPECT_EQ(s.server, kServerA);
    EXPECT_EQ(s.document, kDocument);
    // The barcode, quantity and noArticle read back are the ones passed to setCommitting, not the
    // 13-digit barcode first added, so setCommitting overwrites them.
    EXPECT_EQ(s.barcode, QStringLiteral("05940000000011"));
    EXPECT_EQ(s.quantity, 60);
    EXPECT_EQ(s.gtin, QStringLiteral("05940000000011"));
    EXPECT_EQ(s.typed, QStringLiteral("(02)05940000000011(37)12(15)280630(10)L1"));
    EXPECT_EQ(s.typedQuantity, 5);
    EXPECT_EQ(s.label, (ScanLabel{QStringLiteral("L1"), QDate(2028, 1, 31), QDate(2028, 6, 30), QStringLiteral("S1"),
                                  QStringLiteral("359410000000000019")}));
    EXPECT_TRUE(s.noArticle);
    EXPECT_EQ(s.operatorCode, QStringLiteral("Ana"));
    EXPECT_EQ(s.scannedAt, QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    // The committing state survives with its transaction id, server position and row key, which
    // the later checks on that scan use.
    EXPECT_EQ(s.state, ScanState::Committing);
    EXPECT_EQ(s.transactionId, 4242);
    EXPECT_EQ(s.transactionServer, QStringLiteral("7/00000002"));
    EXPECT_EQ(s.rowKey, QStringLiteral("T9"));
}

TEST_F(ScanJournalTest, EachServerSendsItsOldestScanFirstAndOneServerDoesNotHoldUpAnother)
{
    ScanJournal journal(path);
    const qint64 a1 = journal.add(scanOf(QStringLiteral("A1")));
    const qint64 b1 = journal.add(scanOf(QStringLiteral("B1"), kServerB));
    const qint64 a2 = journal.add(scanOf(QStringLiteral("A2")));
    // One head per server, the oldest unsettled: A1 and B1, while A2 waits behind A1 although it
    // was added before nothing of the second server.
    std::vector<JournalScan> heads = journal.pendingHeads();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].id, a1);
    EXPECT_EQ(heads[1].id, b1);

    // Settling both heads makes A2 the first server's head and leaves the second server with
    // nothing pending; unsettledCount then counts only A2.
    journal.setStored(a1);
    journal.setRefused(b1, QStringLiteral("Codul B1 nu este pe documentul 2"));
    heads = journal.pendingHeads();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].id, a2);
    EXPECT_EQ(journal.unsettledCount(), 1);
    // A scan known not stored waits again, in its place.
    journal.setCommitting(a2, 7, QString(), QString(), QString());
    journal.setWaiting(a2, QStringLiteral("the link dropped"));
    // Moved from committing back to waiting, a2 is still the head, not sent to the back.
    EXPECT_EQ(journal.pendingHeads().front().state, ScanState::Waiting);
}

// A scan whose outcome the server is being asked about holds no later scan
// of its server back; it is counted as being checked, not as waiting.
TEST_F(ScanJournalTest, AScanBeingCheckedHoldsNoLaterScanBack)
{
    ScanJournal journal(path);
    const qint64 asked = journal.add(scanOf(QStringLiteral("B1")));
    const qint64 next = journal.add(scanOf(QStringLiteral("B2")));
    journal.add(scanOf(QStringLiteral("B3")));
    journal.setCommitting(asked, 9, QStringLiteral("7/00000001"), QStringLiteral("B1"), QStringLiteral("T1"));
    // After setChecking the scan still reads as Committing, yet the next scan of its server also
    // becomes a head, so B1 and B2 are heads while B3 waits.
    journal.setChecking(asked, QStringLiteral("server closed the connection unexpectedly"));
    std::vector<JournalScan> heads = journal.pendingHeads();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].id, asked);
    EXPECT_EQ(heads[0].state, ScanState::Committing);
    EXPECT_EQ(heads[0].transactionId, 9) << "asked about by the id it was written with";
    EXPECT_EQ(heads[1].id, next);

    // Three different barcodes give three entries in adding order; only B1's entry counts one scan
    // as being checked.
    const std::vector<UnsettledBarcode> unsettled = journal.unsettled(kServerA, kDocument);
    ASSERT_EQ(unsettled.size(), 3u);
    EXPECT_EQ(unsettled[0].checking, 1);
    EXPECT_EQ(unsettled[1].checking, 0);
    // Found not stored: sent again first, by the same id.
    journal.setWaiting(asked, QString());
    // Back in waiting, B1 once more holds back the later scans of its server, so it is the only
    // head.
    heads = journal.pendingHeads();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].id, asked);
}

TEST_F(ScanJournalTest, UnsettledScansOfADocumentAreCountedByBarcode)
{
    ScanJournal journal(path);
    journal.add(scanOf(QStringLiteral("B1"), kServerA, 2));
    journal.add(scanOf(QStringLiteral("B2")));
    journal.add(scanOf(QStringLiteral("B1"), kServerA, 3));
    journal.add(scanOf(QStringLiteral("B1"), kServerB)); // the same document key on another server
    // The two B1 scans of the first server merge into one entry, 2 plus 3 giving quantity 5 from 2
    // scans; the B1 on the second server is left out even though its document key matches.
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

    // A bound a minute ahead covers every settling in this test, so only S (stored and told) and
    // RS (refused and acknowledged) may go; U is untold, R is a refusal not yet acknowledged and W
    // is still waiting.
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
    // With the bound three days back, U is still the one untold scan.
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
    // The old limit is put back before the next checks so later writes in this process can grow
    // files again; the failed add left one unsettled scan, not two.
    setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_EQ(journal.unsettledCount(), 1);

    const QString folderAsFile = dir.filePath(QStringLiteral("taken"));
    // A plain file named taken cannot also be a folder, so a journal path beneath it cannot be
    // opened.
    QFile(folderAsFile).open(QIODevice::WriteOnly);
    EXPECT_THROW(ScanJournal(folderAsFile + QStringLiteral("/scans.journal")), JournalError);
}

// A scan and its undoing are pruned together or not at all, whichever
// side of a clock step each was settled on: a scan kept without its undoing
// could be undone twice.
TEST_F(ScanJournalTest, AScanAndItsUndoingArePrunedTogetherAcrossAClockStep)
{
    ScanJournal journal(path);
    // Writes settled_at straight into the file through a second connection, so each case can put a
    // settling on either side of the bound whatever the real clock says.
    const auto settleAt = [&](qint64 id, const char* when) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
        const QByteArray sql = QStringLiteral("update scans set settled_at = '%1' where id = %2")
                                   .arg(QLatin1String(when))
                                   .arg(id)
                                   .toUtf8();
        ASSERT_EQ(sqlite3_exec(db.get(), sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    };
    struct Case {
        const char* what;
        const char* scanSettled;
        const char* undoingSettled;
        bool pruned;
    };
    const char* const bound = "2026-12-10T00:00:00.000Z";
    // Only the first case has both settlings before the bound, and only it prunes; with one side
    // before and the other after, the pair is kept.
    for (const Case& c :
         {Case{"both old", "2026-12-01T10:00:00.000Z", "2026-12-01T10:05:00.000Z", true},
          Case{"the clock stepped back after the scan", "2026-12-12T10:00:00.000Z", "2026-12-01T10:05:00.000Z", false},
          Case{"the clock stepped forward after the scan", "2026-12-01T10:00:00.000Z", "2026-12-12T10:05:00.000Z",
               false},
          Case{"both recent", "2026-12-12T10:00:00.000Z", "2026-12-12T10:05:00.000Z", false}}) {
        SCOPED_TRACE(c.what);
        const qint64 scanned = journal.add(scanOf(QStringLiteral("B1"), kServerA, 3));
        journal.setStored(scanned);
        journal.tell(scanned);
        JournalScan undoing = scanOf(QStringLiteral("B1"), kServerA, -3);
        undoing.reverses = scanned;
        const qint64 undid = journal.add(undoing);
        ASSERT_GT(undid, 0);
        journal.setStored(undid);
        journal.tell(undid);
        settleAt(scanned, c.scanSettled);
        settleAt(undid, c.undoingSettled);

        journal.prune(QDateTime::fromString(QString::fromLatin1(bound), Qt::ISODateWithMs));
        const std::vector<JournalScan> left = journal.scansOfDocument(kServerA, kDocument);
        EXPECT_EQ(left.size(), c.pruned ? 0u : 2u);
        if (!c.pruned) {
            // The kept undoing must still block a second undoing of the same scan, so add returns
            // 0.
            EXPECT_EQ(journal.add(undoing), 0) << "undone twice";
        }
        // The next case starts from an empty journal.
        journal.prune(QDateTime::fromString(QStringLiteral("2099-01-01T00:00:00.000Z"), Qt::ISODateWithMs));
        ASSERT_TRUE(journal.scansOfDocument(kServerA, kDocument).empty());
    }
}

// A journal that is no database, or a damaged one, is set aside whole under
// a dated name and a new one started; a journal that could not be opened is
// opened at the next try once it can be.
TEST_F(ScanJournalTest, ADamagedJournalIsSetAsideWholeAndANewOneStarted)
{
    {
        // A file of 8192 repeated bytes is no SQLite database, so the plain constructor has to
        // throw a JournalError marked damaged.
        QFile garbage(path);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, 'x'));
    }
    try {
        ScanJournal damaged(path);
        ADD_FAILURE() << "a file of garbage opened as a journal";
    } catch (const JournalError& e) {
        EXPECT_TRUE(e.damaged()) << e.message().toStdString();
    }
    QString setAside;
    // openMending renames the bad file to a name starting scans.journal.damaged-, reports that
    // name in setAside and opens a new journal at the original path.
    const std::unique_ptr<ScanJournal> journal = ScanJournal::openMending(path, setAside);
    ASSERT_TRUE(journal);
    EXPECT_GT(journal->add(scanOf(QStringLiteral("B1"))), 0);
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("scans.journal.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << aside.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(setAside.contains(aside.front())) << setAside.toStdString();
    QFile kept(dir.filePath(aside.front()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Equal bytes show the file was renamed, not rewritten or cut short.
    EXPECT_EQ(kept.readAll(), QByteArray(8192, 'x')) << "kept whole";

    // Whoever holds the journal open learns that it was set aside.
    EXPECT_FALSE(journal->hasMoved());
    // Renaming the file under an open journal is what hasMoved reports.
    QFile::rename(path, path + QStringLiteral(".elsewhere"));
    EXPECT_TRUE(journal->hasMoved());
}

// A page damaged inside a journal that still opens is found at the opening,
// not at the first scan that reads it.
TEST_F(ScanJournalTest, AJournalWithADamagedPageIsSetAsideWhenOpened)
{
    {
        ScanJournal journal(path);
        // Four hundred scans make the file longer than eight 4096-byte pages, as checked below.
        for (int i = 0; i < 400; ++i)
            journal.add(scanOf(QStringLiteral("B%1").arg(i)));
    }
    {
        // Everything in the file itself, then a page in its middle overwritten.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
        // A truncating checkpoint copies the write-ahead log into the main file and empties the
        // log, so the bytes overwritten next are data the journal reads rather than an older copy.
        ASSERT_EQ(sqlite3_exec(db.get(), "pragma wal_checkpoint(truncate)", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(file.size(), 8 * 4096);
    // The page at offset 4 times 4096 lies well inside a file of more than eight pages.
    file.seek(4 * 4096);
    file.write(QByteArray(4096, '\x5a'));
    file.close();

    QString setAside;
    // The damage has to be found during opening: no scan is read before setAside is checked, and
    // the journal then holds no pending scans.
    const std::unique_ptr<ScanJournal> journal = ScanJournal::openMending(path, setAside);
    EXPECT_FALSE(setAside.isEmpty());
    EXPECT_TRUE(journal->pendingHeads().empty()) << "a new journal";
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("scans.journal.damaged-*")}, QDir::Files).size(), 1);
}

TEST_F(ScanJournalTest, AJournalThatCouldNotBeOpenedOpensOnceItsFolderCanBeWritten)
{
    // A folder that cannot be made: a file stands where it would go.
    const QString folder = dir.filePath(QStringLiteral("journal"));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString inside = folder + QStringLiteral("/scans.journal");
    QString setAside;
    try {
        // A path that cannot be used is no damage, so openMending lets the JournalError through
        // with damaged false instead of setting anything aside.
        ScanJournal::openMending(inside, setAside);
        ADD_FAILURE() << "opened inside a file";
    } catch (const JournalError& e) {
        EXPECT_FALSE(e.damaged());
    }
    // Once the blocking file is gone the same call opens, and setAside stays empty.
    ASSERT_TRUE(QFile::remove(folder));
    EXPECT_TRUE(ScanJournal::openMending(inside, setAside));
    EXPECT_TRUE(setAside.isEmpty()) << "nothing was damaged";
}

// Undoing a scan: only a stored one that undoes none, and only once, unless
// the server refused the undoing.
TEST_F(ScanJournalTest, AScanIsUndoneOnlyOnceOnlyWhenStoredAndAgainAfterARefusedUndoing)
{
    ScanJournal journal(path);
    const qint64 scanned = journal.add(scanOf(QStringLiteral("B1"), kServerA, 3));
    JournalScan undoing = scanOf(QStringLiteral("B1"), kServerA, -3);
    undoing.reverses = scanned;
    // An undoing of a scan that is not yet stored is rejected with id 0.
    EXPECT_EQ(journal.add(undoing), 0) << "undone before it was stored";

    journal.setStored(scanned);
    const qint64 first = journal.add(undoing);
    ASSERT_GT(first, 0);
    // Whether the first undoing is still waiting or already stored, a second undoing of the same
    // scan is rejected.
    EXPECT_EQ(journal.add(undoing), 0) << "undone twice while the first undoing waits";
    journal.setStored(first);
    EXPECT_EQ(journal.add(undoing), 0) << "undone twice";
    JournalScan ofTheUndoing = undoing;
    ofTheUndoing.reverses = first;
    // An undoing cannot itself be undone.
    EXPECT_EQ(journal.add(ofTheUndoing), 0) << "an undoing undone";

    const qint64 other = journal.add(scanOf(QStringLiteral("B2")));
    journal.setStored(other);
    undoing.reverses = other;
    const qint64 refused = journal.add(undoing);
    journal.setRefused(refused, QStringLiteral("no negative quantities"));
    // The refused undoing of B2 does not count, so a new undoing of B2 is accepted.
    EXPECT_GT(journal.add(undoing), 0) << "a refused undoing leaves the scan to undo";

    // Five entries: B1, its undoing, B2, the refused undoing and the new one; newest first puts B1
    // last and its undoing fourth, and the second server has none.
    const std::vector<JournalScan> listed = journal.scansOfDocument(kServerA, kDocument);
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed.back().id, scanned) << "newest first";
    EXPECT_EQ(listed[3].reverses, scanned);
    EXPECT_TRUE(journal.scansOfDocument(kServerB, kDocument).empty());
}

// A terminal updated with scans in its journal keeps them, and can undo.
TEST_F(ScanJournalTest, AJournalFromBeforeUndoingKeepsItsScansAndTakesUndoings)
{
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
        // The earlier layout has no reverses, gtin, typed or label columns; opening it must keep
        // its one stored and one waiting scan and still accept an undoing.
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
    // Fields with no column in the earlier layout read back empty.
    EXPECT_EQ(journal.pendingHeads().front().typed, QString()) << "sent as it was";
    EXPECT_EQ(journal.pendingHeads().front().label, ScanLabel{});
    JournalScan undoing = scanOf(QStringLiteral("B1"), kServerA, -2);
    // The stored B1 is oldest, so it is last in the newest-first list and is the scan undone.
    undoing.reverses = journal.scansOfDocument(kServerA, kDocument).back().id;
    EXPECT_GT(journal.add(undoing), 0);
}

} // namespace
