#include "scan/ReconciliationModel.h"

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
    const bool placed = live && dsViewScanareStoc.isOpen() && current >= 0;
    const QVariant article = placed ? value(current, QStringLiteral("articol")) : QVariant();
    const QVariant barcode = placed ? value(current, QStringLiteral("cod_bare")) : QVariant();
    dsViewScanareStoc.load(rows);
    // By its key: rows others scanned may now stand above it.
    for (int row = 0; placed && row < dsViewScanareStoc.rowCount(); ++row) {
        if (value(row, QStringLiteral("articol")) == article && value(row, QStringLiteral("cod_bare")) == barcode) {
            dsViewScanareStoc.setCurrentRow(row);
            break;
        }
    }
    emit loaded(live);
}

void ReconciliationModel::showBarcode(const QString& barcode)
{
    if (!barcode.isEmpty() && dsViewScanareStoc.isOpen() &&
        dsViewScanareStoc.currentValue(QStringLiteral("cod_bare")).toString() != barcode)
        dsViewScanareStoc.locate(QStringLiteral("cod_bare"), barcode);
}

double ReconciliationModel::expectedTotal() const
{
    return dsViewScanareStoc.currentValue(QStringLiteral("sum_cant")).toDouble();
}

double ReconciliationModel::scannedTotal() const
{
    return dsViewScanareStoc.currentValue(QStringLiteral("sum_cant_scanata")).toDouble();
}

bool ReconciliationModel::totalsEqual() const
{
    // The totals stand on every row; no row, or an empty total, reads as 0.
    return expectedTotal() == scannedTotal();
}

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
    if (scanned.toDouble() == expected.toDouble())
        return kDone;
    return scanned.toDouble() > expected.toDouble() ? kOver : QBrush();
}

QVariant ReconciliationModel::value(int row, const QString& column) const
{
    return dsViewScanareStoc.value(row, dsViewScanareStoc.columnIndex(column));
}
