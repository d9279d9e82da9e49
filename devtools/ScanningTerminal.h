#pragma once

#include "devtools/Recorders.h"
#include "devtools/ScanLog.h"
#include "devtools/TemporaryClient.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

#include <vector>

class TmScaneazaWMS;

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
    };

    explicit ScanningTerminal(const Target& target);
    ~ScanningTerminal();
    ScanningTerminal(const ScanningTerminal&) = delete;
    ScanningTerminal& operator=(const ScanningTerminal&) = delete;

    // The scan's own line first, then a line for each earlier scan whose
    // outcome the screen tells this time.
    std::vector<ScanLine> scan(const QString& barcode, double quantity = 1);

    TmScaneazaWMS& screen();

private:
    void openDocument(const QString& number);

    QStringList played_; // before the client, whose player writes to it
    TemporaryClient client_;
};

} // namespace devtools
