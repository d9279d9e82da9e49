/*
 * Keeps a local SQLite journal of scans and their progress toward the server. Each SQL text comes
 * from a resource named by a short key, is prepared once and cached, and is driven through the
 * Statement helper, which binds by position, steps, and resets the statement when it goes out of
 * scope. The constructor opens the file in WAL mode and brings its schema up to date; openMending
 * wraps that, setting a damaged file aside with its WAL and shared-memory files and starting
 * afresh. Each scan row moves between waiting, committing, stored and refused through setState,
 * and every SQLite failure becomes a JournalError saying whether the file itself is damaged.
 */
#include "scan/ScanJournal.h"

#include "platform/db/SqlResource.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <sqlite3.h>
#include <utility>

namespace {

// The text each state is stored as; nameOf and stateNamed map both ways through this one table.
constexpr std::array<std::pair<ScanState, const char*>, 4> kStateNames{{
    {ScanState::Waiting, "waiting"},
    {ScanState::Committing, "committing"},
    {ScanState::Stored, "stored"},
    {ScanState::Refused, "refused"},
}};

const char* nameOf(ScanState state)
{
    for (const auto& [value, name] : kStateNames) {
        if (value == state)
            return name;
    }
    // A state not in the table is written as waiting.
    return "waiting";
}

ScanState stateNamed(const QByteArray& text)
{
    for (const auto& [value, name] : kStateNames) {
        if (text == name)
            return value;
    }
    // Text not in the table, including a NULL column read as empty, comes back as Waiting.
    return ScanState::Waiting;
}

QString journalSql(const char* name)
{
    // Example: the key add reads the resource scan/ScanJournal.add.sqlite.
    return db::sqlResource(QStringLiteral("scan/ScanJournal.%1.sqlite").arg(QLatin1String(name)));
}

// A second process (or thread) writing at the same moment is waited for, this long at most.
constexpr int kBusyTimeoutMs = 5000;

} // namespace

void ScanJournal::Close::operator()(sqlite3* db) const
{
    // close_v2 lets the connection go even while cached statements remain, freeing it once the
    // last of them is finalized.
    sqlite3_close_v2(db);
}

void ScanJournal::Finalize::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

// Cached by key in prepared_; a failed prepare throws before anything is stored, so the next call
// tries again.
sqlite3_stmt* ScanJournal::prepared(const char* name)
{
    // Prepared once for the journal's life: a scan runs a handful of them.
    auto& statement = prepared_[name];
    if (!statement) {
        const QByteArray text = journalSql(name).toUtf8();
        sqlite3_stmt* made = nullptr;
        if (sqlite3_prepare_v2(db_.get(), text.constData(), int(text.size()), &made, nullptr) != SQLITE_OK)
            fail(QT_TRANSLATE_NOOP("ScanJournal", "The scan journal %1 could not be read: %2"));
        statement.reset(made);
    }
    return statement.get();
}

// One of the journal's prepared statements, bound by position, stepped to
// its end, and left reset for the next use.
class ScanJournal::Statement {
public:
    Statement(ScanJournal& journal, const char* name) : journal_(journal), statement_(journal.prepared(name)) {}
    // Reset and cleared on every exit, thrown or not, so the cached statement can run again and a
    // position bound only sometimes (12 in add, 10 in setState) reads NULL rather than the
    // previous call's value.
    ~Statement()
    {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const QString& value)
    {
        const QByteArray text = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as text is freed when this returns.
        check(sqlite3_bind_text(statement_, index, text.constData(), int(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int index, qint64 value)
    {
        check(sqlite3_bind_int64(statement_, index, value));
        return *this;
    }
    Statement& bind(int index, double value)
    {
        check(sqlite3_bind_double(statement_, index, value));
        return *this;
    }
    Statement& bindServerAndDocument(const ScanServer& server, const DocumentKey& document)
    {
        // Positions 1 to 6 are shared by every statement keyed on server and document; the date
        // goes in as ISO yyyy-MM-dd text.
        return bind(1, server.host)
            .bind(2, qint64(server.port))
            .bind(3, server.database)
            .bind(4, document.date.toString(Qt::ISODate))
            .bind(5, document.type)
            .bind(6, document.number);
    }

    // True while a row is there to read.
    bool next()
    {
        // Any status other than a row or done throws, so a failed step is never mistaken for the
        // end of the rows.
        const int status = sqlite3_step(statement_);
        if (status == SQLITE_ROW)
            return true;
        if (status != SQLITE_DONE)
            journal_.fail(QT_TRANSLATE_NOOP("ScanJournal", "The scan journal %1 could not be written: %2"));
        return false;
    }
    // Steps to the end and discards any rows, for statements run only for their effect.
    void run()
    {
        while (next()) {
        }
    }

    QString text(int column) const
    {
        // The text is fetched before its byte count, the order SQLite needs for the count to
        // match; a NULL column gives an empty string.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement_, column)),
                                 sqlite3_column_bytes(statement_, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(statement_, column); }
    double real(int column) const { return sqlite3_column_double(statement_, column); }

private:
    // A failed bind throws with the connection's error, worded as a write failure.
    void check(int status) const
    {
        if (status != SQLITE_OK)
            journal_.fail(QT_TRANSLATE_NOOP("ScanJournal", "The scan journal %1 could not be written: %2"));
    }

    const ScanJournal& journal_;
    sqlite3_stmt* statement_;
};

ScanJournal::ScanJournal(const QString& path) : path_(path)
{
    // SQLite creates the file but not its folders, so the parent directory is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3* db = nullptr;
    // NOMUTEX leaves the connection without locking of its own, so a journal must be used by one
    // thread at a time.
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    db_.reset(db); // closed even when the open failed
    if (opened != SQLITE_OK)
        fail(QT_TRANSLATE_NOOP("ScanJournal", "The scan journal %1 could not be opened: %2"));
    // Another connection's lock is retried for up to 5 s before a step fails as busy.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // WAL with FULL: a change is on disk when its call returns, and survives
    // a power cut; NORMAL could lose the last scans the operator heard taken.
    if (sqlite3_exec(db, "pragma journal_mode = wal; pragma synchronous = full", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        fail(QT_TRANSLATE_NOOP("ScanJournal", "The scan journal %1 could not be created: %2"));
    // Schema, then the column upgrade, then indexes, so an index script may name columns the
    // upgrade adds.
    runScript("schema", QT_TRANSLATE_NOOP("ScanJournal", "The scan journal %1 could not be created: %2"));
    upgrade();
    runScript("indexes", QT_TRANSLATE_NOOP("ScanJournal", "The scan journal %1 could not be upgraded: %2"));
}

void ScanJournal::runScript(const char* name, const char* sentence)
{
    // sqlite3_exec runs every statement in the script's text, so one script may hold several; any
    // failure throws with the given sentence.
    if (sqlite3_exec(db_.get(), journalSql(name).toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sentence);
}

std::unique_ptr<ScanJournal> ScanJournal::openMending(const QString& path, QString& setAside)
{
    // Every opening waits for one that sets the file aside: it would
    // otherwise find the file gone and its write-ahead log still there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Held until this returns, through the check, the renames and the fresh open; another copy
    // waits up to 5 s, then gets an error naming the path.
    QLockFile mending(path + QStringLiteral(".mending"));
    mending.setStaleLockTime(0);
    if (!mending.tryLock(kBusyTimeoutMs))
        throw JournalError(tr("The scan journal %1 is being mended by another copy of the client.")
                               .arg(QDir::toNativeSeparators(path)));
    try {
        auto journal = std::make_unique<ScanJournal>(path);
        // A damaged page shows only when it is read: looked for now, not
        // at the first scan that needs it.
        if (journal->intact())
            return journal;
    } catch (const JournalError& e) {
        // Errors other than a damaged file, such as a busy lock, reach the caller unchanged.
        if (!e.damaged())
            throw;
    }
    // Reached when the check failed or opening threw a damaged error. The journal built above is
    // destroyed by now, so its file is closed before it is renamed. The yyyyMMdd-HHmmss stamp
    // makes name order follow time order, which newestSetAside relies on.
    const QString aside =
        path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Its write-ahead log and shared memory go with it, under its new name,
    // so that whoever opens it later sees all it holds.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        // An absent companion file is skipped; if one rename fails, files already moved stay moved
        // and an error is thrown.
        if (QFileInfo::exists(path + suffix) && !QFile::rename(path + suffix, aside + suffix))
            throw JournalError(tr("The scan journal %1 is damaged and could not be set aside as %2.")
                                   .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(aside)));
    }
    // setAside is written only on this path; an intact journal leaves it as the caller passed it.
    setAside = setAsideWords(aside);
    qWarning().noquote() << setAside;
    // Opened while the lock is still held, so no other copy sees the path empty.
    return std::make_unique<ScanJournal>(path);
}

QString ScanJournal::setAsideWords(const QString& aside)
{
    return tr("The scan journal was damaged. It was set aside whole, as %1, and a new one started: scans "
              "kept only in it are not sent. Tell your administrator.")
        .arg(QDir::toNativeSeparators(aside));
}

QString ScanJournal::newestSetAside(const QString& path)
{
    const QFileInfo journal(path);
    // Sorted by name, newest first, as the stamp allows. The set-aside WAL and SHM files also
    // match the pattern and are skipped below.
    const QStringList aside = journal.dir().entryList({journal.fileName() + QStringLiteral(".damaged-*")}, QDir::Files,
                                                      QDir::Name | QDir::Reversed);
    for (const QString& name : aside) {
        if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm")))
            return journal.dir().filePath(name);
    }
    // Empty when nothing was ever set aside beside this journal.
    return QString();
}

bool ScanJournal::intact()
{
    Statement check(*this, "quickCheck");
    // Intact only when a first row exists and reads exactly ok; no row or any other text counts as
    // damage.
    return check.next() && check.text(0) == QLatin1String("ok");
}

bool ScanJournal::hasMoved() const
{
    int moved = 0;
    // SQLITE_FCNTL_HAS_MOVED reports whether the file was renamed or deleted under the open
    // connection; a failed call reads as not moved.
    return sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

bool ScanJournal::hasColumn(const char* column)
{
    Statement columns(*this, "hasColumn");
    columns.bind(1, QString::fromLatin1(column));
    // Present when the count in the first row is above 0.
    return columns.next() && columns.integer(0) > 0;
}

void ScanJournal::upgrade()
{
    // The columns later versions added, and the statement that adds each
    // (or a few together).
    const std::array<std::pair<const char*, const char*>, 5> added{{{"reverses", "addReverses"},
                                                                    {"gtin", "addGtin"},
                                                                    {"txid_server", "addTxidServer"},
                                                                    {"row_key", "addRowKey"},
                                                                    {"typed", "addLabel"}}};
    const auto present = [this](const auto& step) { return hasColumn(step.first); };
    // When every column is already there, nothing is written and no transaction is begun.
    if (std::all_of(added.begin(), added.end(), present))
        return;
    const char* const failed = QT_TRANSLATE_NOOP("ScanJournal", "The scan journal %1 could not be upgraded: %2");
    // Looked at again once this copy alone may write: another may have
    // upgraded it meanwhile. Left open when a step fails, the transaction
    // is rolled back as the journal closes.
    runScript("upgradeBegin", failed);
    for (const auto& step : added) {
        if (!present(step))
            runScript(step.second, failed);
    }
    runScript("upgradeEnd", failed);
}

ScanJournal::~ScanJournal() = default;

void ScanJournal::fail(const char* sentence) const
{
    // Without a handle, as when opening ran out of memory, the error is taken as out of memory.
    const int code = db_ ? sqlite3_errcode(db_.get()) : SQLITE_NOMEM;
    // tr translates the sentence marked with QT_TRANSLATE_NOOP, with %1 the path and %2 SQLite's
    // message. Only NOTADB and CORRUPT mark the file damaged, which openMending acts on.
    throw JournalError(tr(sentence).arg(QDir::toNativeSeparators(path_),
                                        QString::fromUtf8(db_ ? sqlite3_errmsg(db_.get()) : "out of memory")),
                       code == SQLITE_NOTADB || code == SQLITE_CORRUPT);
}

qint64 ScanJournal::add(const JournalScan& scan)
{
    // A reversal uses its own statement and binds position 12 with the id it reverses; a plain add
    // leaves 12 NULL.
    Statement statement(*this, scan.reverses == 0 ? "add" : "addReversal");
    // The scan time is stored in UTC with milliseconds; an invalid label date becomes an empty
    // string.
    statement.bindServerAndDocument(scan.server, scan.document)
        .bind(7, scan.barcode)
        .bind(8, scan.quantity)
        .bind(9, scan.operatorCode)
        .bind(10, scan.terminal)
        .bind(11, scan.scannedAt.toUTC().toString(Qt::ISODateWithMs))
        .bind(13, scan.gtin)
        .bind(14, scan.typed)
        .bind(15, scan.typedQuantity)
        .bind(16, scan.label.lot)
        .bind(17, scan.label.expiry.toString(Qt::ISODate))
        .bind(18, scan.label.bestBefore.toString(Qt::ISODate))
        .bind(19, scan.label.serial)
        .bind(20, scan.label.sscc);
    if (scan.reverses != 0)
        statement.bind(12, scan.reverses);
    statement.run();
    // The new row's id when exactly one row went in, else 0.
    return sqlite3_changes(db_.get()) == 1 ? sqlite3_last_insert_rowid(db_.get()) : 0;
}

std::vector<JournalScan> ScanJournal::scans(const char* name)
{
    Statement statement(*this, name);
    return scans(statement);
}

std::vector<JournalScan> ScanJournal::scansOfDocument(const ScanServer& server, const DocumentKey& document)
{
    Statement statement(*this, "scansOfDocument");
    statement.bindServerAndDocument(server, document);
    return scans(statement);
}

// Reads columns 0 to 26 in a fixed order, which every statement that lists scans must return.
std::vector<JournalScan> ScanJournal::scans(Statement& statement)
{
    std::vector<JournalScan> found;
    while (statement.next()) {
        JournalScan s;
        s.id = statement.integer(0);
        s.server = {statement.text(1), int(statement.integer(2)), statement.text(3)};
        s.document = {QDate::fromString(statement.text(4), Qt::ISODate), statement.text(5), statement.text(6)};
        s.barcode = statement.text(7);
        s.quantity = statement.real(8);
        s.operatorCode = statement.text(9);
        s.terminal = statement.text(10);
        // UTC, or local time in an older journal.
        s.scannedAt = QDateTime::fromString(statement.text(11), Qt::ISODateWithMs).toLocalTime();
        // Unknown state text reads as Waiting, through stateNamed.
        s.state = stateNamed(statement.text(12).toUtf8());
        s.transactionId = statement.integer(13);
        s.message = statement.text(14);
        s.reverses = statement.integer(15);
        s.gtin = statement.text(16);
        s.transactionServer = statement.text(17);
        s.rowKey = statement.text(18);
        s.typed = statement.text(19);
        s.typedQuantity = statement.real(20);
        // An empty stored date reads back as an invalid QDate, the reverse of how add writes one.
        s.label = {statement.text(21), QDate::fromString(statement.text(22), Qt::ISODate),
                   QDate::fromString(statement.text(23), Qt::ISODate), statement.text(24), statement.text(25)};
        s.noArticle = statement.integer(26) != 0;
        found.push_back(std::move(s));
    }
    return found;
}

std::vector<JournalScan> ScanJournal::pendingHeads()
{
    return scans("pendingHeads");
}

void ScanJournal::setState(qint64 id, const Change& change)
{
    Statement statement(*this, "setState");
    // Positions 1 to 9 are bound every time; 10 only when noArticle holds a value, else it stays
    // NULL after the last clear.
    statement.bind(1, id)
        .bind(2, QString::fromLatin1(nameOf(change.state)))
        .bind(3, change.transactionId)
        .bind(4, change.message)
        // UTC: a clock moved to or from summer time must not reorder them.
        .bind(5, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
        .bind(6, change.barcode)
        .bind(7, change.transactionServer)
        .bind(8, change.rowKey)
        .bind(9, change.quantity);
    if (change.noArticle)
        statement.bind(10, qint64(*change.noArticle));
    statement.run();
}

void ScanJournal::setCommitting(qint64 id, qint64 transactionId, const QString& transactionServer,
                                const QString& storedBarcode, const QString& rowKey, double storedQuantity,
                                std::optional<bool> noArticle)
{
    // Committing, with the server's transaction and what was stored under it.
    setState(id, {.state = ScanState::Committing,
                  .message = {},
                  .transactionId = transactionId,
                  .transactionServer = transactionServer,
                  .barcode = storedBarcode,
                  .rowKey = rowKey,
                  .quantity = storedQuantity,
                  .noArticle = noArticle});
}

void ScanJournal::setChecking(qint64 id, const QString& why)
{
    // Also Committing, but with only a message; the other fields stay as Change leaves them.
    setState(id, {.state = ScanState::Committing, .message = why});
}

void ScanJournal::setWaiting(qint64 id, const QString& why)
{
    setState(id, {.state = ScanState::Waiting, .message = why});
}

void ScanJournal::setStored(qint64 id)
{
    setState(id, {.state = ScanState::Stored});
}

void ScanJournal::setRefused(qint64 id, const QString& message)
{
    setState(id, {.state = ScanState::Refused, .message = message});
}

std::vector<UnsettledBarcode> ScanJournal::unsettled(const ScanServer& server, const DocumentKey& document)
{
    Statement statement(*this, "unsettled");
    statement.bindServerAndDocument(server, document);
    std::vector<UnsettledBarcode> found;
    while (statement.next())
        found.push_back({statement.text(0), int(statement.integer(1)), statement.real(2), int(statement.integer(3))});
    return found;
}

int ScanJournal::unsettledCount()
{
    Statement statement(*this, "unsettledCount");
    // No row reads as 0.
    return statement.next() ? int(statement.integer(0)) : 0;
}

std::vector<JournalScan> ScanJournal::refusals()
{
    return scans("refusals");
}

void ScanJournal::acknowledge(qint64 id)
{
    Statement(*this, "acknowledge").bind(1, id).run();
}

std::vector<JournalScan> ScanJournal::untold()
{
    return scans("untold");
}

bool ScanJournal::tell(qint64 id)
{
    Statement(*this, "tell").bind(1, id).run();
    // True only when exactly one row changed.
    return sqlite3_changes(db_.get()) == 1;
}

void ScanJournal::prune(const QDateTime& settledBefore)
{
    // Bound in the same UTC ISO form with milliseconds that add and setState write.
    Statement(*this, "prune").bind(1, settledBefore.toUTC().toString(Qt::ISODateWithMs)).run();
}
