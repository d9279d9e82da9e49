// Times the reconciliation of one document, ours against the stored
// statement, as the warehouse's location table grows; beside it, the read
// that follows a scan (the rows that changed: here one barcode's), and at
// the end the whole statement's largest size against its smallest.
//
//   reconciliation_bench --port P --password X --db bench
//       [--sizes 10000,100000,1000000,2000000] [--lines 300] [--scans 3000]
//       [--articles 200000] [--locations 100000] [--runs 30] [--stored-runs 3]
//       [--stored-up-to 2000000]   (sizes above it time ours only)

#include "bench/BenchDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlResource.h"
#include "platform/db/SqlStatement.h"
#include "scan/Reconciliation.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

// The reference statement is read from the source tree at run time; a missing file throws, and
// main ends with exit code 1.
QString storedStatement()
{
    QFile file(QStringLiteral(MWMSKT_SOURCE_DIR "/tests/reference/stored_reconciliation.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing tests/reference/stored_reconciliation.sql");
    return QString::fromUtf8(file.readAll());
}

// A template because both db::Query and db::SqlStatement take these parameters. They name document
// AVZ B1 of 2024-03-05, the one fillLargeCompany creates.
template <typename Statement> void bind(Statement& q)
{
    q.param(QStringLiteral("pDataDoc")).setValue(QDate(2024, 3, 5));
    q.param(QStringLiteral("pTipDoc")).setValue(QStringLiteral("AVZ"));
    q.param(QStringLiteral("pNrDoc")).setValue(QStringLiteral("B1"));
}

// What the terminal shows after the whole read, but for one barcode: the
// read after a scan of it then brings its rows.
void bindAllButOne(db::SqlStatement& changed, const db::Query& whole)
{
    QStringList barcodes, quantities;
    const int barcode = whole.columnIndex(QStringLiteral("cod_bare"));
    const int scanned = whole.columnIndex(QStringLiteral("cant_scanata"));
    // The loop starts at row 1, so row 0's barcode is left out unless a later row carries it too.
    // A row with no scanned quantity is skipped, and each barcode is kept once, with its first
    // row's quantity.
    for (int r = 1; r < whole.rowCount(); ++r) {
        if (!whole.value(r, scanned).isNull() && !barcodes.contains(whole.value(r, barcode).toString())) {
            barcodes << whole.value(r, barcode).toString();
            // Seventeen significant digits let the server parse back the same double; entry k of
            // the quantities belongs to entry k of the barcodes.
            quantities << QString::number(whole.value(r, scanned).toDouble(), 'g', 17);
        }
    }
    changed.param(QStringLiteral("pKnownBarcodes")).setValue(db::textArray(barcodes));
    changed.param(QStringLiteral("pKnownQuantities")).setValue(db::textArray(quantities));
}

} // namespace

int main(int argc, char* argv[])
{
    db::useIsoDateStyle();
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    try {
        const db::ConnectionSettings settings = benchSettings(args);
        const auto number = [&](const char* name, int fallback) { return numberArgument(args, name, fallback); };
        const int articles = number("--articles", 200000), locations = number("--locations", 100000);
        const int lines = number("--lines", 300), scans = number("--scans", 3000);
        const int runs = number("--runs", 30), storedRuns = number("--stored-runs", 3);
        const int storedUpTo = number("--stored-up-to", 2000000);
        const QStringList sizes =
            argument(args, QStringLiteral("--sizes"), QStringLiteral("10000,100000,1000000,2000000")).split(',');

        std::printf("company: %d articles, %d locations; document: %d lines, %d scans\n", articles, locations, lines,
                    scans);
        // The company is built once; each size below only replaces the location links.
        fillLargeCompany(settings, articles, locations, lines, scans);

        db::Connection connection(QStringLiteral("conNuv"), settings);
        db::Query ours(QStringLiteral("dsViewScanareStoc"), connection);
        // declareReconciliation sets up ours. The stored statement comes from the file, with
        // pDataDoc typed as a date like changed's.
        declareReconciliation(ours);
        db::Query stored(QStringLiteral("dsStored"), connection);
        stored.setSql(storedStatement());
        stored.setParamType(QStringLiteral("pDataDoc"), db::ParamType::Date);
        bind(ours);
        bind(stored);
        db::SqlStatement changed(QStringLiteral("changed"), connection);
        // This is the read after a scan: the statement from the reconciliation.barcode.sql
        // resource, given its known barcodes and quantities by bindAllButOne.
        changed.setSql(db::sqlResource(QStringLiteral("scan/reconciliation.barcode.sql")));
        changed.setParamType(QStringLiteral("pDataDoc"), db::ParamType::Date);
        bind(changed);

        std::printf("%12s %6s %12s %12s %12s %12s %10s %14s\n", "locatie_art", "rows", "ours med ms", "ours p95 ms",
                    "stored med", "stored p95", "ratio", "after scan ms");
        std::vector<double> medians;
        for (const QString& size : sizes) {
            fillLocationLinks(settings, size.toInt(), articles, locations);
            // Closed and opened again so ours reads the new links before the timed refreshes.
            ours.close();
            ours.open(); // warm the cache
            const Timing mine = timeRuns(runs, [&] { ours.refresh(); });
            medians.push_back(mine.medianMs);
            // Bound from this size's result, so the known list matches what ours just returned.
            bindAllButOne(changed, ours);
            // The SQL and parameters are taken once, so only the read itself is timed on each run.
            const db::Statement afterScan = changed.statement();
            const Timing afterScanTiming = timeRuns(runs, [&] { connection.read(afterScan.sql, afterScan.params); });
            // Sizes above --stored-up-to print dashes for the stored statement and its ratio.
            if (size.toInt() > storedUpTo) {
                std::printf("%12d %6d %12.2f %12.2f %12s %12s %10s %14.2f\n", size.toInt(), ours.rowCount(),
                            mine.medianMs, mine.p95Ms, "-", "-", "-", afterScanTiming.medianMs);
                std::fflush(stdout);
                continue;
            }
            // The stored statement's cost is its own work; a warm-up run would only double the wait.
            const Timing theirs = timeRuns(storedRuns, [&] {
                stored.close();
                stored.open();
            });
            if (stored.rowCount() != ours.rowCount())
                std::printf("warning: %d rows from ours, %d from the stored statement\n", ours.rowCount(),
                            stored.rowCount());
            // The ratio is the stored median over ours: 1,500 ms against 2.5 ms prints as 600x.
            std::printf("%12d %6d %12.2f %12.2f %12.1f %12.1f %9.0fx %14.2f\n", size.toInt(), ours.rowCount(),
                        mine.medianMs, mine.p95Ms, theirs.medianMs, theirs.p95Ms, theirs.medianMs / mine.medianMs,
                        afterScanTiming.medianMs);
            std::fflush(stdout);
        }
        // The last size's median over the first's. With the default sizes, 2,000,000 rows are set
        // against 10,000, and 3.0 ms against 1.5 ms prints 2.00.
        if (medians.size() > 1)
            std::printf("ours, largest size against smallest: %.2f\n", medians.back() / medians.front());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "reconciliation_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
