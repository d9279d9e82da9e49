#pragma once

#include "scan/ScanJournal.h"

#include <QString>

#include <vector>

// What the journal has to tell the screens: of one document, its scans not
// yet known stored or refused; of every document, the refusals no operator
// has seen and the outcomes no screen has told yet. The menu, the scanning
// screen and the scans list each read it the same way, from the queue.
struct ScanNews {
    // Of the document asked about, by barcode; none when none was asked about.
    std::vector<UnsettledBarcode> unsettled;
    int unsettledEverywhere = 0;
    std::vector<JournalScan> refusals; // not yet seen, oldest first
    std::vector<JournalScan> untold;   // settled, not yet told, oldest first
    // The journal could not be read: why. The rest is then empty.
    QString error;

    // Of the document asked about: scans not yet settled, and of those the
    // ones the server is being asked about.
    int waiting() const;
    int checking() const;
    bool waits(const QString& barcode) const;
};
