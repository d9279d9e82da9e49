/*
 * Turns what the journal reported into the words the screens show. The two counters add up the
 * per-barcode figures of the one document asked about. summary() builds the menu's lines from the
 * counts of every document, and holdupLine() and refusalLines() build a document screen's lines.
 * Nothing here reads the journal: each method works only on the fields already filled in.
 */
#include "scan/ScanNews.h"

#include <algorithm>

int ScanNews::waiting() const
{
    // Adds each barcode's scans: barcodes with 3 and 2 unsettled scans give 5.
    int count = 0;
    for (const UnsettledBarcode& b : unsettled)
        count += b.scans;
    return count;
}

int ScanNews::checking() const
{
    int count = 0;
    for (const UnsettledBarcode& b : unsettled)
        count += b.checking;
    return count;
}

QStringList ScanNews::summary() const
{
    QStringList lines;
    if (!error.isEmpty())
        lines << error;
    if (unsettledEverywhere > 0)
        lines << tr("%Ln scans wait for the network: they are sent as soon as the server answers.", nullptr,
                    unsettledEverywhere);
    // Counts only the untold scans that were stored; untold refusals are left out here, since they
    // are named by the refusals line.
    const auto stored = std::count_if(untold.begin(), untold.end(),
                                      [](const JournalScan& scan) { return scan.state == ScanState::Stored; });
    if (stored > 0)
        lines << tr("Earlier scans stored since: %L1.").arg(stored);
    if (!refusals.empty())
        lines << tr("Scans the server refused: %L1. Open their document to see why.").arg(refusals.size());
    return lines;
}

QString ScanNews::holdupLine(Holdup holdup, const QString& why) const
{
    QStringList lines;
    // While no server answers, every scan waits for the network alike.
    const int asked = holdup == Holdup::Unreachable ? 0 : checking();
    if (asked > 0)
        lines << tr("%Ln scans are being checked with the server: the answer to their storing was lost.", nullptr,
                    asked);
    // Said only while scans are held back: on a working link a scan waits
    // a few milliseconds, and a line that comes and goes with each one
    // would only flicker.
    const int held = waiting() - asked;
    switch (holdup) {
    case Holdup::Unreachable:
        if (held > 0)
            lines << tr("%Ln scans wait for the network.", nullptr, held) + QLatin1Char(' ') +
                         tr("The database server cannot be reached now; scanning goes on.") + QLatin1Char('\n') + why;
        break;
    case Holdup::Busy:
        if (held > 0)
            lines << tr("%Ln scans wait: the database server cannot store them now, and they are sent again shortly.",
                        nullptr, held) +
                         QLatin1Char('\n') + why;
        break;
    // These say why alone, whether or not any scan waits.
    case Holdup::Journal:
    case Holdup::OtherCopy:
        lines << why;
        break;
    case Holdup::None:
        break;
    }
    // Empty under Holdup::None when no scan is being checked.
    return lines.join(QLatin1Char('\n'));
}

QStringList ScanNews::refusalLines(const DocumentKey& shown) const
{
    QStringList lines;
    for (const JournalScan& scan : refusals) {
        // Names the document only for a refusal from a document other than the one shown.
        const QString where = scan.document == shown
                                  ? QString()
                                  : QStringLiteral(" (%1 %2)").arg(scan.document.type, scan.document.number);
        lines << tr("Refused: %1%2: %3").arg(scan.barcode, where, scan.message);
    }
    return lines;
}
