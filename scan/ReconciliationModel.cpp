/*
 * Holds one document's reconciliation rows in a single query and keeps them current in two ways.
 * load swaps in a whole read and, for others' scans, puts the operator back on the same article
 * and barcode. merge splices changed rows into place by article then barcode, and recomputes the
 * totals copied onto every row. Both wrap their work in aboutToLoad and loaded. tint reads each
 * row together with the waiting list and the flags that setWaiting and setBlind set.
 */
#include "scan/ReconciliationModel.h"

#include "scan/Quantity.h"
#include "scan/Reconciliation.h"

#include <QColor>
#include <QStringList>

#include <algorithm>

namespace {

// Calm tints for the reconciliation rows, readable on a small screen.
const QColor kDone{0xD9, 0xF2, 0xD9};       // scanned as expected
const QColor kOver{0xFF, 0xE0, 0xB3};       // more than expected
const QColor kUnexpected{0xF8, 0xD0, 0xD0}; // not on the document, or unknown
const QColor kWaiting{0xD0, 0xE4, 0xF8};    // scans of it not yet stored: not counted

} // namespace

// The query's SQL, date parameter and fields come from declareReconciliation before any open.
ReconciliationModel::ReconciliationModel(db::Connection& connection)
    : dsViewScanareStoc(QStringLiteral("dsViewScanareStoc"), connection)
{
    declareReconciliation(dsViewScanareStoc);
}

void ReconciliationModel::setDocument(const DocumentKey& document)
{
    dsViewScanareStoc.param(QStringLiteral("pDataDoc")).setValue(document.date);
    dsViewScanareStoc.param(QStringLiteral("pTipDoc")).setValue(document.type);
    dsViewScanareStoc.param(QStringLiteral("pNrDoc")).setValue(document.number);
}

void ReconciliationModel::open()
{
    emit aboutToLoad();
    dsViewScanareStoc.open();
    emit loaded(false);
}

void ReconciliationModel::close()
{
    dsViewScanareStoc.close();
}

void ReconciliationModel::load(const db::Result& rows, bool live)
{
    emit aboutToLoad();
    const int current = dsViewScanareStoc.currentRow();
    // Only a live load on an open query with a current row looks for the operator's row again; its
    // key is taken before the new rows replace the old.
    const bool placed = live && dsViewScanareStoc.isOpen() && current >= 0;
    const QVariant article = placed ? value(current, QStringLiteral("articol")) : QVariant();
    const QVariant barcode = placed ? value(current, QStringLiteral("cod_bare")) : QVariant();
    dsViewScanareStoc.load(rows);
    // By its key: rows others scanned may now stand above it.
    for (int row = 0; placed && row < dsViewScanareStoc.rowCount(); ++row) {
        // Matched on article and barcode together, as one barcode can stand on several rows; when
        // the pair is gone, no row is chosen here.
        if (value(row, QStringLiteral("articol")) == article && value(row, QStringLiteral("cod_bare")) == barcode) {
            dsViewScanareStoc.setCurrentRow(row);
            break;
        }
    }
    emit loaded(live);
}

// Checks first, without touching the rows, that every changed row can be placed, and only then
// deletes and inserts, so a false return leaves the rows as they were.
bool ReconciliationModel::merge(const db::Result& changed)
{
    if (!isOpen() || dsViewScanareStoc.rowCount() == 0)
        return false;
    const int articleColumn = changed.columnIndex("articol"), barcodeColumn = changed.columnIndex("cod_bare");
    const auto text = [&](int r, int c) {
        return changed.isNull(r, c) ? QVariant() : QVariant(QString::fromUtf8(changed.value(r, c)));
    };
    // A row with no barcode only carries the figures: nothing changed. The
    // changed barcodes' rows that are not shown go.
    std::vector<int> rows;
    std::vector<QString> barcodes;
    const int shownColumn = changed.columnIndex("shown");
    // Example: changed rows (X, 111, shown t) and (Y, 111, shown f) put 111 in barcodes and only
    // X's row in rows, so a shown (Y, 111) row is deleted below.
    for (int r = 0; r < changed.rows(); ++r) {
        if (changed.isNull(r, barcodeColumn))
            continue;
        barcodes.push_back(QString::fromUtf8(changed.value(r, barcodeColumn)));
        if (QByteArray(changed.value(r, shownColumn)) == "t")
            rows.push_back(r);
    }
    // Read from the first changed row only: when it is t, a row not yet shown is inserted where
    // placeOf puts it; otherwise any new row makes merge return false.
    const bool byteOrder = changed.rows() > 0 && QByteArray(changed.value(0, changed.columnIndex("byte_order"))) == "t";
    for (const int r : rows) {
        bool found = false;
        placeOf(text(r, articleColumn), text(r, barcodeColumn), found);
        if (!found && !byteOrder)
            return false;
    }

    // The expected total is the document's, which scans do not change (the
    // sender reads the whole document when the office changes its lines).
    const int expectedTotal = dsViewScanareStoc.columnIndex(QStringLiteral("sum_cant"));
    // Taken from row 0 before the rows change and written back onto every row after, inserted ones
    // included.
    const QVariant expected = dsViewScanareStoc.value(0, expectedTotal);

    emit aboutToLoad();
    // Rows of a changed barcode that the server no longer has for it go;
    // from the bottom, so the rows above keep their places.
    const int articles = dsViewScanareStoc.columnIndex(QStringLiteral("articol"));
    const int barcodesShown = dsViewScanareStoc.columnIndex(QStringLiteral("cod_bare"));
    for (int row = dsViewScanareStoc.rowCount() - 1; row >= 0; --row) {
        const QVariant barcode = dsViewScanareStoc.value(row, barcodesShown);
        const QVariant article = dsViewScanareStoc.value(row, articles);
        const bool ofChanged = std::find(barcodes.begin(), barcodes.end(), barcode.toString()) != barcodes.end();
        const bool kept = std::any_of(rows.begin(), rows.end(), [&](int r) {
            return text(r, articleColumn) == article && text(r, barcodeColumn) == barcode;
        });
        // Replacing one row with no source rows deletes it; rows with a NULL barcode are never
        // removed here.
        if (!barcode.isNull() && ofChanged && !kept)
            dsViewScanareStoc.replaceRows(row, 1, changed, {});
    }
    for (const int r : rows) {
        bool found = false;
        const int at = placeOf(text(r, articleColumn), text(r, barcodeColumn), found);
        // Each place is found in the rows as they now stand, so rows inserted earlier in this loop
        // count; an existing row is overwritten in place.
        dsViewScanareStoc.replaceRows(at, found ? 1 : 0, changed, {r});
    }
    // The totals stand on every row; the scanned one adds up the rows,
    // hidden ones holding none.
    const int scannedColumn = dsViewScanareStoc.columnIndex(QStringLiteral("cant_scanata"));
    double scanned = 0;
    bool anyScanned = false;
    // Example: scanned 2, NULL and 0.5 give 2.5; if every row is NULL, the total is written as
    // NULL, not 0.
    for (int row = 0; row < dsViewScanareStoc.rowCount(); ++row) {
        const QVariant quantity = dsViewScanareStoc.value(row, scannedColumn);
        anyScanned = anyScanned || !quantity.isNull();
        scanned += quantity.toDouble();
    }
    dsViewScanareStoc.setColumnValue(expectedTotal, expected);
    dsViewScanareStoc.setColumnValue(dsViewScanareStoc.columnIndex(QStringLiteral("sum_cant_scanata")),
                                     anyScanned ? QVariant(scanned) : QVariant());
    emit loaded(false);
    return true;
}

// Scans twice: first for an exact match, then for the first row sorting after the key, by article,
// and by barcode only on equal articles.
int ReconciliationModel::placeOf(const QVariant& article, const QVariant& barcode, bool& found) const
{
    const int rows = dsViewScanareStoc.rowCount();
    const int articles = dsViewScanareStoc.columnIndex(QStringLiteral("articol"));
    const int barcodes = dsViewScanareStoc.columnIndex(QStringLiteral("cod_bare"));
    const auto at = [&](int row, int column) { return dsViewScanareStoc.value(row, column); };
    for (int row = 0; row < rows; ++row) {
        if (at(row, articles) == article && at(row, barcodes) == barcode) {
            found = true;
            return row;
        }
    }
    found = false;
    // Empty values sort last, as the server puts NULLs.
    const auto compare = [](const QVariant& a, const QVariant& b) {
        if (a.isNull() || b.isNull())
            return a.isNull() == b.isNull() ? 0 : a.isNull() ? 1 : -1;
        // Compared as UTF-8 bytes, which for characters beyond the basic multilingual plane can
        // order differently from QString's own comparison.
        const QByteArray x = a.toString().toUtf8(), y = b.toString().toUtf8();
        return x < y ? -1 : x == y ? 0 : 1;
    };
    for (int row = 0; row < rows; ++row) {
        const int order = compare(at(row, articles), article);
        // Example: shown (A, 1), (B, 2) and key (A, 5): row 0 has an equal article and a lower
        // barcode, row 1 a later article, so the key goes at 1.
        if (order > 0 || (order == 0 && compare(at(row, barcodes), barcode) > 0))
            return row;
    }
    return rows;
}

// When the current row already has this barcode the operator stays put, which matters when the
// barcode stands on several rows.
void ReconciliationModel::showBarcode(const QString& barcode)
{
    if (!barcode.isEmpty() && dsViewScanareStoc.isOpen() &&
        dsViewScanareStoc.currentValue(QStringLiteral("cod_bare")).toString() != barcode)
        dsViewScanareStoc.locate(QStringLiteral("cod_bare"), barcode);
}

double ReconciliationModel::expectedTotal() const
{
    // Any row serves, as every row holds the same totals; no row or a NULL total gives 0.
    return dsViewScanareStoc.currentValue(QStringLiteral("sum_cant")).toDouble();
}

double ReconciliationModel::scannedTotal() const
{
    return dsViewScanareStoc.currentValue(QStringLiteral("sum_cant_scanata")).toDouble();
}

bool ReconciliationModel::totalsEqual() const
{
    // The totals stand on every row; no row, or an empty total, reads as 0.
    return sameQuantity(expectedTotal(), scannedTotal());
}

// Example: rows (X, 111) and (Y, 111) give X, Y; empty articles are dropped, and a closed query
// gives empty text.
QString ReconciliationModel::articleOf(const QString& barcode) const
{
    if (!dsViewScanareStoc.isOpen())
        return QString();
    QStringList articles;
    for (int row = 0; row < dsViewScanareStoc.rowCount(); ++row) {
        if (value(row, QStringLiteral("cod_bare")).toString() == barcode)
            articles << value(row, QStringLiteral("articol")).toString();
    }
    articles.removeAll(QString());
    return articles.join(QLatin1String(", "));
}

void ReconciliationModel::setWaiting(const ScanNews& news, bool heldBack)
{
    waiting_ = news.unsettled;
    heldBack_ = heldBack;
}

QBrush ReconciliationModel::tint(int row) const
{
    // Checked before blind, so the waiting tint shows even while expected quantities are hidden.
    if (heldBack_) {
        const QString barcode = value(row, QStringLiteral("cod_bare")).toString();
        if (std::any_of(waiting_.begin(), waiting_.end(),
                        [&](const UnsettledBarcode& b) { return b.barcode == barcode; }))
            return kWaiting;
    }
    if (blind_)
        return {};
    const QVariant expected = value(row, QStringLiteral("cant"));
    const QVariant scanned = value(row, QStringLiteral("cant_scanata"));
    if (scanned.isNull())
        return {};
    if (expected.isNull())
        return kUnexpected;
    if (sameQuantity(scanned.toDouble(), expected.toDouble()))
        return kDone;
    // Example: expected 10 gives kDone for 10 within 1e-8, kOver for 12 and no tint for 7.
    return scanned.toDouble() > expected.toDouble() ? kOver : QBrush();
}

QVariant ReconciliationModel::value(int row, const QString& column) const
{
    return dsViewScanareStoc.value(row, dsViewScanareStoc.columnIndex(column));
}
