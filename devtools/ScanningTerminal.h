#pragma once

#include "devtools/Recorders.h"
#include "devtools/ScanLog.h"
#include "devtools/TemporaryClient.h"
#include "platform/db/Connection.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <vector>

class TmScaneazaWMS;
class WmsApp;

namespace devtools {

// A whole client, offscreen, with its scanning screen open on one document
// of the list, driven as an operator drives it: the quantity typed when it
// changes, the barcode typed, then Enter.
class ScanningTerminal {
public:
    struct Target {
        // Where the company database is (host, port, database, password)
        // and how long the client waits for an answer (responseTimeoutMs);
        // the user and the application name are the client's own.
        db::ConnectionSettings company;
        QString workPoint = QStringLiteral("PL1");
        QString document; // its number in the work point's list
        QString operatorCode = QStringLiteral("terminal");
        // Where the client keeps its scan journal: a terminal started again
        // on the same folder finds what its previous run left. Empty: a
        // folder of its own.
        QString journalFolder;
        // The longest pause between the sender's tries while the link is down.
        int retryMaxMs = 15000;
        // How often the screen looks for others' scans of its document; 0: never.
        int liveSeconds = 2;
    };

    explicit ScanningTerminal(const Target& target);
    ~ScanningTerminal();
    ScanningTerminal(const ScanningTerminal&) = delete;
    ScanningTerminal& operator=(const ScanningTerminal&) = delete;

    // Types the code and Enter, then waits until the screen has told what
    // became of it (at most settleMs): the scan's own line.
    ScanLine scan(const QString& barcode, double quantity = 1, int settleMs = 60000);
    // Types the code and Enter, and goes on at once, as a scanner does.
    // Returns the ms from Enter until the box was ready again.
    double type(const QString& barcode);
    // Waits until every scan taken has been sent and told; false if that
    // took longer than ms.
    bool waitQuiet(int ms);
    // Scans of the journal not yet stored or refused.
    int unsettled();
    // The document's scanned total as the grid shows it, everyone's scans.
    double scannedTotal();
    // Waits until the grid shows at least this total; false after ms.
    bool waitScanned(double total, int ms);

    TmScaneazaWMS& screen();
    WmsApp& app() { return client_.app(); }

private:
    void openDocument(const QString& number);

    QStringList played_;           // before the client, whose player writes to it
    std::vector<qint64> playedAt_; // ns on clock_ of each sound played
    QElapsedTimer clock_;
    TemporaryClient client_;
};

} // namespace devtools
