#pragma once

#include "platform/Error.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <optional>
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

// What a GS1 label said of the goods beside their article and count.
struct ScanLabel {
    QString lot;
    QDate expiry;     // (17) or (7003); null when the label gives none
    QDate bestBefore; // (15)
    QString serial;
    QString sscc; // the pallet's
    bool operator==(const ScanLabel&) const = default;
};

// One scan as the terminal's journal keeps it.
// The length of doc_poz_marfa_tm.cod_bare: no longer code can be stored.
inline constexpr int kBarcodeLength = 48;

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
    // The history of the server that gave transactionId out (see db::TransactionId).
    QString transactionServer;
    QString rowKey; // the key the server gave its row, once written
    // A refusal's words; why the last try did not store it; or, while
    // committing, why the server is being asked what became of it.
    QString message;
    qint64 reverses = 0; // the scan this one undoes, with the negated quantity; 0: none
    // A GS1 label's GTIN-14: the server stores the form of it its articles
    // use, barcode (the 13-digit form, say) when none has any.
    QString gtin;
    // The code as the scanner typed it, without its symbology identifier,
    // and the quantity box's value: an article that holds the code exactly
    // so has it stored so, with that quantity, whatever a GS1 reading of it
    // says. Empty for an undoing, and in a journal from before they were kept.
    QString typed;
    double typedQuantity = 0;
    ScanLabel label;
    // The server found no article with the barcode it stored.
    bool noArticle = false;

    // Stored, or to be stored, as what its GS1 label names, not as typed.
    bool readAsLabel() const { return !gtin.isEmpty() && barcode != typed; }
};

// What of one document is not yet known stored or refused.
struct UnsettledBarcode {
    QString barcode;
    int scans = 0;
    double quantity = 0;
    int checking = 0; // of those, the ones the server is being asked about
};

// A failure of the journal itself (a full disk, a read-only folder): a scan
// that cannot be written down is not taken.
class JournalError : public Error {
public:
    explicit JournalError(const QString& message, bool damaged = false) : Error(message), damaged_(damaged) {}
    // The file is no journal, or a damaged one: it cannot be mended by waiting.
    bool damaged() const { return damaged_; }

private:
    bool damaged_;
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
    // Opens the journal at path; a damaged one is first set aside under a
    // dated name, whole, and a new one started: setAside then says so in
    // words for the operator. Throws JournalError when none can be opened.
    static std::unique_ptr<ScanJournal> openMending(const QString& path, QString& setAside);
    // The file was renamed or removed since it was opened (set aside as
    // damaged by another holder): what is written here would reach no sender.
    bool hasMoved() const;
    // What the operator reads of a damaged journal set aside as aside.
    static QString setAsideWords(const QString& aside);
    // The journal at path last set aside, if any.
    static QString newestSetAside(const QString& path);
    ~ScanJournal();
    ScanJournal(const ScanJournal&) = delete;
    ScanJournal& operator=(const ScanJournal&) = delete;

    // Writes a new waiting scan and returns its id. One that undoes another
    // (reverses) is written only while that one is stored, undoes none
    // itself and is not undone already (a refused undoing aside): 0 otherwise.
    qint64 add(const JournalScan& scan);
    // What the sender works on, oldest first: the oldest waiting scan of
    // each server, and every scan whose COMMIT may have been sent.
    std::vector<JournalScan> pendingHeads();
    // The id is kept before the COMMIT is sent, with the barcode and the
    // quantity (0: as taken) as written, and whether an article has that barcode.
    void setCommitting(qint64 id, qint64 transactionId, const QString& transactionServer, const QString& storedBarcode,
                       const QString& rowKey, double storedQuantity = 0, std::optional<bool> noArticle = {});
    // Its COMMIT went unanswered and the server could not yet tell what
    // became of it; why says what happened.
    void setChecking(qint64 id, const QString& why);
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
    // False when it was told already.
    bool tell(qint64 id);
    // Every scan of the document still kept, newest first.
    std::vector<JournalScan> scansOfDocument(const ScanServer& server, const DocumentKey& document);
    // Forgets stored and seen scans settled before then, a scan and its
    // undoing together.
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

    struct Change {
        ScanState state;
        QString message;
        qint64 transactionId = 0; // 0, empty: as they were
        QString transactionServer;
        QString barcode;
        QString rowKey;
        double quantity = 0;
        std::optional<bool> noArticle;
    };
    void setState(qint64 id, const Change& change);
    void runScript(const char* name, const char* sentence);
    // Every page can be read.
    bool intact();
    std::vector<JournalScan> scans(Statement& statement);
    std::vector<JournalScan> scans(const char* name);
    bool hasColumn(const char* column);
    void upgrade();
    // what: "opened", "read", "written"...
    // sentence: marked for translation, %1 the journal's path, %2 SQLite's words.
    [[noreturn]] void fail(const char* sentence) const;

    const QString path_;
    std::unique_ptr<sqlite3, Close> db_;
    // After db_: finalized before it is closed.
    std::map<std::string, std::unique_ptr<sqlite3_stmt, Finalize>> prepared_;
};
