#pragma once

#include "platform/db/Connection.h"
#include "platform/db/SqlStatement.h"
#include "scan/ScanJournal.h"
#include "scan/ScanNews.h"

#include <QLockFile>
#include <QObject>
#include <QTimer>

#include <algorithm>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

// The document's key, as pDataDoc, pTipDoc and pNrDoc.
void bindDocument(db::SqlStatement& statement, const DocumentKey& document);

// A document's reconciliation as the sender read it: rows, or why not.
struct GridRead {
    ScanServer server;
    DocumentKey document;
    std::shared_ptr<const db::Result> rows; // null when error says why
    QString error;
    // Read because someone else's scans changed the document, not this
    // terminal's own.
    bool live = false;
    // Only the rows that changed since the grid was last read, to be put in
    // place of those the grid shows; else the whole document.
    bool changedOnly = false;
};

// The answer to a read asked of a scan's server.
struct ServerAnswer {
    int request = 0;
    std::shared_ptr<const db::Result> rows; // null when error says why
    QString error;
};

// Sends the journal's scans to their servers, oldest first, one transaction
// each, and settles those whose COMMIT went unanswered by asking the server:
// what became of the transaction, else the session that holds it open, else
// whether the row is there. A scan the server cannot yet tell of is asked
// about again with growing pauses, and holds no later scan back.
// Lives on a thread of its own, so no wait for the network ever reaches the
// screen: what became of each scan comes back as signals. Only one sender
// at a time works on a journal file, whatever the number of processes.
class ScanSender : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString journalPath;
        // Who to connect as, and the time-outs; each scan names its server.
        db::ConnectionSettings base;
        // The longest pause between tries while no server answers.
        int retryMaxMs = 15000;
        // How often the watched document is asked whether someone else's
        // scans changed it; 0: never.
        int liveIntervalMs = 2000;
    };
    explicit ScanSender(Options options);
    ~ScanSender() override;

    // The rest is called on the sender's own thread (queued).

    // Opens the journal and sends whatever an earlier run left.
    void start();
    // Each request names a ticket; idle() says the last one handled.
    void take(int ticket) { ticket_ = std::max(ticket_, ticket); }
    // A scan was added: try at once, whatever the pause.
    void wake();
    // The document on screen: read its reconciliation with the COMMIT of
    // its last unsettled scan, and on refresh().
    void watch(ScanServer server, DocumentKey document, db::Statement read);
    void unwatch();
    void refresh();
    // Whether the watched document's screen is the one in use: others'
    // scans are looked for only then.
    void setLive(bool inUse);
    // Reads from the server, as the scans go: never longer than its
    // response time-out, and at once an error while it cannot be reached.
    void ask(int request, const ScanServer& server, const db::Statement& read);
    void setBase(db::ConnectionSettings base);
    void setStepHook(std::function<void(ScanStep)> hook) { stepHook_ = std::move(hook); }

signals:
    // A scan is stored or refused. A stored one's message is the cause of
    // the drop when its COMMIT went unanswered and the server told.
    void settled(JournalScan scan);
    // A scan's COMMIT went unanswered, and the server cannot tell yet what
    // became of it: it is asked again, and later scans go meanwhile.
    void checking(JournalScan scan);
    void gridRead(GridRead read);
    // Why the scans wait, if they do, and the words of it.
    void linkChanged(Holdup holdup, QString why);
    // The journal was damaged, set aside, and a new one started: the words.
    void journalSetAside(QString words);
    // Nothing is left to send, nor to read, up to this ticket.
    void idle(int ticket);
    // The watched document was asked whether it changed: by others' scans,
    // when changed (its grid read follows).
    void probed(bool changed);
    void answered(ServerAnswer answer);

private:
    using Clock = std::chrono::steady_clock;
    // One server: its connection, and when to try it again.
    struct Link {
        std::unique_ptr<db::Connection> connection;
        std::unique_ptr<db::SqlStatement> insert;
        std::unique_ptr<db::SqlStatement> probe;
        std::unique_ptr<db::SqlStatement> barcodeRead; // the rows a scan changed
        std::unique_ptr<db::SqlStatement> stored;      // whether a scan's row is there
        int pauseMs = 0;
        Clock::time_point retryAt{};
        int lookup = -1; // the host name's look-up under way
    };
    struct Watched {
        ScanServer server;
        DocumentKey document;
        db::Statement read;
    };
    // What one step on a scan came to: Later when the server could not yet
    // tell what became of it.
    enum class Step { Advanced, Unreachable, Busy, Later };
    // A scan whose outcome the server is asked about, and when to ask next.
    struct Checking {
        int pauseMs = 0;
        Clock::time_point askAt{};
    };
    // What changes with every scan of a document, whoever makes it, and
    // with the office's edits of its lines.
    struct Figures {
        qint64 rows = 0;
        double quantity = 0;
        qint64 lines = 0;
        double linesSum = 0; // each line's quantity weighed by its article
        bool matches(const Figures& other) const;
        bool sameLines(const Figures& other) const;
    };
    // From a read's first row: scans, quantity, lines, lines_sum.
    static Figures figuresOf(const db::Result& read);

    // Opens the journal if it is not open (a damaged one is set aside);
    // false when it cannot be.
    bool openJournal();
    // Whether this copy of the client sends the journal's scans; if another
    // copy does, hears what became of them from the journal.
    bool holdsTheJournal();
    void followOtherCopy();
    void sendDue();
    // One scan's next step; whether its server may be asked now.
    Step advance(Link& link, JournalScan scan);
    bool due(const Link& link, const JournalScan& scan) const;
    Step send(Link& link, JournalScan& scan);
    Step refused(const db::DbError& error, JournalScan& scan);
    Step settle(Link& link, JournalScan& scan);
    db::TransactionStatus transactionStatus(Link& link, const JournalScan& scan);
    // Whether the scan's row is on the server, written by its transaction.
    bool rowStored(Link& link, const JournalScan& scan);
    void store(JournalScan& scan, const QString& cause);
    void pruneNowAndThen();
    Link& linkFor(const ScanServer& server);
    // A new connection to the link's server, with its insert statement.
    static void openLink(Link& link, const db::ConnectionSettings& settings);
    // Whether the server's address is known; if not, looks it up and
    // tries again once it is.
    bool resolve(Link& link, const ScanServer& server);
    // The scan's document, operator, barcode, quantity and terminal.
    static void bindScan(db::SqlStatement& statement, const JournalScan& scan);
    // The forms of a GS1 label's GTIN the server tries, in order; all null
    // for a code stored as typed.
    static void bindGtinForms(db::SqlStatement& insert, const QString& gtin);
    // The code as typed, and its quantity, stored when an article holds
    // the code exactly so; null when there is none to try.
    static void bindTyped(db::SqlStatement& insert, const JournalScan& scan);
    bool isWatched(const JournalScan& scan) const;
    // The watched document's scans not yet known stored or refused.
    int watchedUnsettled();
    // A scan of the watched document is stored: the document's figures
    // move by it, and are no sign of others' scans.
    void countOwn(const JournalScan& scan);
    // What the watched document's grid is read with, after a scan of it:
    // the rows that changed since the last read, or, with no read to
    // compare with, the figures, and the whole document after them.
    db::Statement gridReadAfterScan(Link& link, bool& changedOnly) const;
    // A grid read reached the screen: what it shows now.
    void remember(const GridRead& read);
    // Whether the document's lines, as read with the changed rows, are not
    // those the grid was read with: the office changed them.
    bool linesChanged(const db::Result& changed) const;
    void startProbing();
    // Asks whether the watched document changed, and reads its grid if it did.
    void probeWatched();
    Figures figures(Link& link);
    // The figures, then the grid: a scan stored between the two reads the
    // grid once more, and none is missed.
    void readWatched();
    void readGrid(Link& link, bool live);
    void leaveBusy();
    void setHoldup(Holdup holdup, const QString& why);
    void setOffline(bool offline, const QString& why) { setHoldup(offline ? Holdup::Unreachable : Holdup::None, why); }
    void reached();
    void pauseAfterFailure(Link& link, Step step);
    void pauseChecking(const JournalScan& scan);
    // pending: the journal's unsettled heads, as sendDue() last read them.
    void scheduleNext(const std::vector<JournalScan>& pending);

    const Options options_;
    db::ConnectionSettings base_;
    std::unique_ptr<ScanJournal> journal_;
    QLockFile lock_;
    // Scans another copy of the client sent, already told.
    std::set<qint64> heardFromOtherCopy_;
    std::map<qint64, Checking> checking_;
    Clock::time_point prunedAt_{};
    std::map<QString, Link> links_;
    std::optional<Watched> watched_;
    // The watched document's figures as its grid on screen shows them;
    // none until read.
    std::optional<Figures> seen_;
    // The document's lines as the grid was read with them: the office
    // changed them when a read after a scan finds others.
    std::optional<Figures> lines_;
    // The scanned quantity of each barcode the watched document's grid
    // shows; none until the whole document was read with a row to carry its
    // totals.
    std::optional<std::map<QString, double>> shown_;
    // When the watched document's grid was last read, with a scan of ours
    // or by a look: a grid younger than the interval needs no look.
    Clock::time_point gridReadAt_{};
    bool live_ = true;
    QTimer probe_{this};
    bool refreshWanted_ = false;
    QTimer retry_{this}; // a child, so it moves to the sender's thread with it
    bool busy_ = false;  // sending; a call meanwhile (a nested event loop) only sets again_
    bool again_ = false;
    Holdup holdup_ = Holdup::None;
    QString holdupWhy_;
    // What a pass of sendDue() met, while one runs.
    struct Told {
        bool said = false;
        Holdup holdup = Holdup::None;
        QString why;
    };
    std::optional<Told> pass_;
    class Pass {
    public:
        explicit Pass(ScanSender& sender);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        ScanSender& sender_;
    };
    int ticket_ = 0;
    std::function<void(ScanStep)> stepHook_ = [](ScanStep) {};
};
