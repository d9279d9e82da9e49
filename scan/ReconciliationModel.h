#pragma once

#include "platform/db/Query.h"
#include "scan/ScanJournal.h"
#include "scan/ScanNews.h"

#include <vector>

#include <QBrush>
#include <QObject>

// The rows of one document's reconciliation as the grid shows them: what
// each article expects beside what is scanned, with its locations and the
// two totals; the tint of each row; and the row the operator is on, kept by
// its article and barcode when others' scans are read in. The grid is a
// view of dsViewScanareStoc.
class ReconciliationModel : public QObject {
    Q_OBJECT
public:
    explicit ReconciliationModel(db::Connection& connection);

    db::Query dsViewScanareStoc;

    void setDocument(const DocumentKey& document);
    // Reads the rows on this thread; throws db::DbError.
    void open();
    void close();
    bool isOpen() const { return dsViewScanareStoc.isOpen(); }
    // Rows the scan sender read. Others' scans (live) keep the operator's row.
    void load(const db::Result& rows, bool live);
    // The rows that changed since the last read, put in place of those
    // shown, in the server's order; the totals follow, and the operator's
    // row and the scroll stay. False, with nothing changed, when that cannot
    // be done without the whole document: no row yet carries the expected
    // total, or a new row's place depends on an order only the server knows.
    bool merge(const db::Result& changed);
    // The operator sees the row of the barcode just stored.
    void showBarcode(const QString& barcode);

    // The document totals, on every row; no row reads as 0 = 0.
    bool totalsEqual() const;
    double expectedTotal() const;
    double scannedTotal() const;
    // The articles a barcode stands for on this document, or empty.
    QString articleOf(const QString& barcode) const;

    // Tints: barcodes whose scans wait (while they are held back, so the
    // rows do not flicker on a working link), and whether the expected
    // quantities are hidden.
    void setWaiting(const ScanNews& news, bool heldBack);
    // Whether some row has the waiting tint.
    bool tintsWaiting() const { return heldBack_ && !waiting_.empty(); }
    void setBlind(bool blind) { blind_ = blind; }
    QBrush tint(int row) const;

signals:
    void aboutToLoad();
    void loaded(bool live);

private:
    QVariant value(int row, const QString& column) const;
    // Where the row of this article and barcode is, or would go: the first
    // row not before it in byte order, empty values last. found: it is there.
    int placeOf(const QVariant& article, const QVariant& barcode, bool& found) const;

    std::vector<UnsettledBarcode> waiting_;
    bool heldBack_ = false;
    bool blind_ = false;
};
