#pragma once

#include "platform/db/SqlStatement.h"
#include "scan/Gs1.h"
#include "scan/ReconciliationModel.h"
#include "scan/ScanJournal.h"
#include "scan/ScanNews.h"
#include "scan/ScanSender.h"

#include <QCoreApplication>
#include <QObject>

#include <map>
#include <optional>

class ScanQueue;
class TdmCon;
struct GridRead;

// What a site allows on the scanning screen.
struct ScanningRules {
    bool undo = true; // an operator may undo a scan of theirs
    bool gs1 = true;  // GS1 labels are read for their article and count
    // What the site's scanners send for FNC1 besides the GS character.
    gs1::SeparatorSubstitute separator;
    // A carton past its expiry or best-before date is not taken.
    bool refuseExpired = false;
};

// What became of one scan, or of the operator's try to make one.
struct ScanReport {
    enum class Kind {
        Taken,           // on the terminal's disk, on its way; words: what its label says
        Kept,            // taken, and waiting: no server answers, or one cannot store it now
        Stored,          // the server has it
        StoredNoArticle, // the server has it, but no article has its carton's GTIN: words say so
        StoredAsTyped,   // read as a label, but an article holds the code itself: stored so; words say how
        StoredAfterDrop, // the link dropped at its COMMIT, and the server had stored it
        BeingChecked,    // the link dropped at its COMMIT, and the server cannot tell yet: asked again
        Refused,         // the server's verdict, in words, heard at once
        RefusedLater,    // the server's verdict on a scan the operator has moved on from: listed until seen
        Undoing,         // an undoing taken
        Undone,          // an undoing stored
        UndoRefused,     // the server refused an undoing, in words
        Earlier,         // a scan made before this visit is stored; document: its own
        NotTaken,        // the terminal did not take it; words: why
        Empty,           // Enter on a box emptied by hand
        Notice,          // words to add to what is said: a damaged journal set aside, or one not read
    };
    Kind kind;
    QString barcode;
    double quantity = 0;
    QString words;
    // The quantity box's value when the scan was made: it goes back there
    // after a refusal heard at once.
    double typed = 1;
    DocumentKey document;
};

// One open document, without widgets: it makes the scans of it, undoes
// them, and decides what each outcome means, when the document is complete
// and whether it may be closed. The scanning screen shows what it reports
// and plays the cues it names; the document list opens it by key; the
// scans list undoes through it.
class ScanSession : public QObject {
    Q_OBJECT
public:
    // title: the terminal identifier stored with each scan.
    ScanSession(ScanQueue& scans, TdmCon& dmCon, QString title, ScanningRules rules);

    // A document of the list; stopsByItself: it completes when its totals
    // are equal, and is then marked printed rather than ended by hand.
    void open(const DocumentKey& document, bool stopsByItself);
    // Reads the reconciliation again; throws db::DbError when the grid
    // could not be read.
    void start();
    // What earlier visits and runs left untold, reported one by one.
    void tellEarlierOutcomes();
    void close();
    // Whether the document's screen is the one in use.
    void setActive(bool active);

    // A barcode entered with the quantity box's value.
    void scan(const QString& barcode, double quantity);
    // The operator pressed a key since the last scan: a refusal that comes
    // now is listed until seen, not heard as the answer to the scan.
    void keyPressed() { lastScanFresh_ = false; }
    // Undoes one of the operator's stored scans by a scan of the negated
    // quantity; the words when it cannot be, else empty.
    QString undo(const JournalScan& scan);
    // The operator has seen every refusal listed.
    void acknowledgeRefusals();
    // Close the document: stamped printed only while the server finds it
    // complete, in the same transaction; or its scanning ended. Throw
    // Error (with the words to show) when they cannot be.
    void markPrinted();
    void endScanning();

    const DocumentKey& document() const { return document_; }
    ScanServer server() const;
    const QString& operatorCode() const;
    bool stopsByItself() const { return stopsByItself_; }
    bool blind() const; // counted without seeing what is expected
    bool complete() const { return complete_; }
    bool undoAllowed() const { return rules_.undo; }
    Holdup holdup() const;
    QString holdupWhy() const;
    const ScanNews& news() const { return news_; }
    ReconciliationModel& reconciliation() { return reconciliation_; }
    const ReconciliationModel& reconciliation() const { return reconciliation_; }

    // What a GS1 label said of the goods, in words: lot, dates, serial,
    // pallet; empty when it said none of these.
    static QString labelWords(const ScanLabel& label);

signals:
    void reported(const ScanReport& report);
    // A sound file to play.
    void cue(const QString& sound);
    // The journal's news changed: waiting, being checked, refusals to see.
    void newsChanged();
    // The grid's rows were read again; others' when live.
    void gridLoaded(bool live);
    void gridFailed(const QString& why);
    // A document that stops by itself is complete, or is no longer (why).
    void completed();
    void incomplete(const QString& why);

private:
    void readNews();
    JournalScan scanOf(const QString& barcode, double quantity) const;
    // The cue of a stored scan: the OK sound, or the one that asks the
    // operator to look (an expired carton, one no article has).
    QString storedCue(const JournalScan& scan) const;
    // The scan's id once taken (0: an undoing the journal would not take);
    // none when the journal could not be written.
    std::optional<qint64> take(JournalScan scan, double typed, const QString& words, QString* why = nullptr);
    void linkChanged();
    void settled(const JournalScan& scan);
    void gridRead(const GridRead& read);
    void checkCompletion();
    void tellJournalSetAside();
    bool isOurs(const JournalScan& scan) const;
    // Why the document cannot be closed yet; empty when it can.
    QString unsettledRefusal() const;

    ScanQueue& scans_;
    TdmCon& dmCon_;
    const QString title_;
    const ScanningRules rules_;
    ReconciliationModel reconciliation_;
    db::SqlStatement PgSQL1; // marked printed
    db::SqlStatement PgSQL2; // scanning ended

    DocumentKey document_;
    bool stopsByItself_ = false;
    bool open_ = false;
    bool complete_ = false;
    ScanNews news_;
    qint64 firstScan_ = 0; // the first and last scans taken in this visit
    qint64 lastScan_ = 0;
    bool lastScanFresh_ = false;     // no key pressed since, and sent at once
    bool heldBack_ = false;          // the scans were held back when last told
    std::map<qint64, double> typed_; // the box's value for each scan of this visit
    // A read of changed rows could not be merged: the grid waits for the
    // whole document.
    bool wholeWanted_ = false;
    QString lastStoredBarcode_; // the row the grid shows current once read
};
