#pragma once

#include "platform/Error.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Where a scan is stored: transaction ids and rows mean something only there.
struct ScanServer {
    QString host;
    int port = 5432;
    QString database;
    bool operator==(const ScanServer&) const = default;
};

// The key of a stock document.
struct DocumentKey {
    QDate date;
    QString type;
    QString number;
    bool operator==(const DocumentKey&) const = default;
};

enum class ScanState {
    Waiting,    // not stored: to be sent
    Committing, // its COMMIT may have been sent: the server, asked by transactionId, tells
    Stored,
    Refused, // by the server, in message
};

// The moments of a scan's way to the server, for tools that stop a
// terminal at each: on disk, the row written (its id not yet kept), COMMIT
// sent, COMMIT answered (not yet noted).
enum class ScanStep { Kept, Written, CommitSent, Committed };

// One scan as the terminal's journal keeps it.
struct JournalScan {
    qint64 id = 0; // the scan's own, in the order scans were made
    ScanServer server;
    DocumentKey document;
    QString barcode;
    double quantity = 1;
    QString operatorCode;
    QString terminal;
    QDateTime scannedAt;
    ScanState state = ScanState::Waiting;
    qint64 transactionId = 0;
    QString message;     // a refusal's words, or why the last try did not reach the server
    qint64 reverses = 0; // the scan this one undoes, with the negated quantity; 0: none
    // A GS1 label's GTIN-14: the server stores the form of it its articles
    // use, barcode (the 13-digit form, say) when none has any.
    QString gtin;
};

// What of one document is not yet known stored or refused.
struct UnsettledBarcode {
    QString barcode;
    int scans = 0;
    double quantity = 0;
};

// A failure of the journal itself (a full disk, a read-only folder): a scan
// that cannot be written down is not taken.
class JournalError : public Error {
public:
    using Error::Error;
};

// The terminal's scan journal: an SQLite file in write-ahead-log mode, each
// change on disk (fsync) before the call returns, so it survives a pulled
// battery. One object per thread; several, in several processes, may share
// the file.
class ScanJournal {
    Q_DECLARE_TR_FUNCTIONS(ScanJournal)

public:
    // Opens or creates the journal at path. Throws JournalError.
    explicit ScanJournal(const QString& path);
    ~ScanJournal();
    ScanJournal(const ScanJournal&) = delete;
    ScanJournal& operator=(const ScanJournal&) = delete;

    // Writes a new waiting scan and returns its id. One that undoes another
    // (reverses) is written only while that one is stored, undoes none
    // itself and is not undone already (a refused undoing aside): 0 otherwise.
    qint64 add(const JournalScan& scan);
    // The oldest unsettled scan of each server, oldest first.
    std::vector<JournalScan> pendingHeads();
    // The id is kept before the COMMIT is sent, with the barcode as written.
    void setCommitting(qint64 id, qint64 transactionId, const QString& storedBarcode);
    // Known not stored: it is sent again; why says what kept it back.
    void setWaiting(qint64 id, const QString& why);
    void setStored(qint64 id);
    void setRefused(qint64 id, const QString& message);

    std::vector<UnsettledBarcode> unsettled(const ScanServer& server, const DocumentKey& document);
    int unsettledCount();
    // Refusals not yet acknowledged, oldest first.
    std::vector<JournalScan> refusals();
    void acknowledge(qint64 id);
    // Settled scans whose outcome no screen has told yet; tell() marks one told.
    std::vector<JournalScan> untold();
    void tell(qint64 id);
    // Every scan of the document still kept, newest first.
    std::vector<JournalScan> documentScans(const ScanServer& server, const DocumentKey& document);
    // Forgets stored and seen scans settled before then.
    void prune(const QDateTime& settledBefore);

private:
    class Statement;
    struct Close {
        void operator()(sqlite3* db) const;
    };
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };

    sqlite3_stmt* prepared(const char* name);

    void setState(qint64 id, ScanState state, qint64 transactionId, const QString& message,
                  const QString& barcode = QString());
    std::vector<JournalScan> scans(Statement& statement);
    std::vector<JournalScan> scans(const char* name);
    void upgrade();
    // what: "opened", "read", "written"...
    // sentence: marked for translation, %1 the journal's path, %2 SQLite's words.
    [[noreturn]] void fail(const char* sentence) const;

    const QString path_;
    std::unique_ptr<sqlite3, Close> db_;
    // After db_: finalized before it is closed.
    std::map<std::string, std::unique_ptr<sqlite3_stmt, Finalize>> prepared_;
};
