#include "scan/ScanNews.h"

#include <algorithm>

int ScanNews::waiting() const
{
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

bool ScanNews::waits(const QString& barcode) const
{
    return std::any_of(unsettled.begin(), unsettled.end(),
                       [&](const UnsettledBarcode& b) { return b.barcode == barcode; });
}
