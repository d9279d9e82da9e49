#pragma once

#include "scan/ScanJournal.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

// Why this terminal's scans wait, when they do.
enum class Holdup {
    None,
    Unreachable, // no server answers
    Busy,        // the server answers, but cannot store them now: a deadlock, a time-out, a full disk
    Journal,     // the terminal's own journal cannot be read or written
    OtherCopy,   // another copy of the client on this terminal sends them
};

// What the journal has to tell the screens: of one document, its scans not
// yet known stored or refused; of every document, the refusals no operator
// has seen and the outcomes no screen has told yet. The menu, the scanning
// screen and the scans list each read it the same way, from the queue.
struct ScanNews {
    Q_DECLARE_TR_FUNCTIONS(ScanNews)

public:
    // Asked of a document (a screen's news, read at every scan): its scans
    // not yet settled, by barcode. Asked of all (the menu's, and a screen's
    // when it opens): how many wait, and the outcomes not yet told.
    std::vector<UnsettledBarcode> unsettled;
    int unsettledEverywhere = 0;
    std::vector<JournalScan> untold; // settled, not yet told, oldest first
    // Either way: the refusals no operator has seen, oldest first.
    std::vector<JournalScan> refusals;
    // The journal could not be read: why. The rest is then empty.
    QString error;

    // Of the document asked about: scans not yet settled, and of those the
    // ones the server is being asked about.
    int waiting() const;
    int checking() const;

    // In words. For the menu: what waits, what was stored since, what was
    // refused, of every document.
    QStringList summary() const;
    // For a document's screen: what holds its scans back (why: the first
    // line of the holdup's words), and the refusals to see, naming the
    // document of those of another.
    QString holdupLine(Holdup holdup, const QString& why) const;
    QStringList refusalLines(const DocumentKey& shown) const;
};
