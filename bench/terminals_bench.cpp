// Many terminals scanning one document at once: 1, 10 and 40 terminal
// processes (mwmskt_terminal, the client's own scanning screen) start
// scanning together, each its own share of the document's lines, straight to
// the server and then through the pooler. Per setup: scans per second over
// all terminals, the Enter-to-grid median and p95 over all scans, and the
// most server connections serving them at any moment.
//
//   terminals_bench --port P --password X --db bench [--pooler-port Q]
//       [--terminals 1,10,40] [--scans 100] [--links 1000000]
//       [--articles 200000] [--locations 100000] [--lines 300] [--stored-scans 3000]

#include "bench/BenchDatabase.h"
#include "devtools/AdminConnection.h"
#include "devtools/TerminalProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// Far above any setup here on the 2-core machine.
constexpr qint64 kBoundMs = 600'000;
// How often the server's sessions are counted during a run.
constexpr qint64 kCountEveryMs = 50;

struct Setup {
    const char* route;
    int port;
    int terminals;
};

struct Figures {
    double scansPerSecond = 0;
    Timing enterToGrid;
    int serverConnections = 0;
    int notStored = 0; // scans the screen did not report stored
};

// Terminal t scans `scans` lines of the document from line 7 t on.
QStringList barcodesOf(int t, int scans, int lines, int articles)
{
    QStringList barcodes;
    for (int i = 0; i < scans; ++i)
        barcodes << benchLineBarcode(7 * t + i, lines, articles);
    return barcodes;
}

Figures run(const db::ConnectionSettings& settings, const Setup& setup, int scans, int lines, int articles)
{
    // Each setup starts from the document as filled.
    AdminConnection document(settings);
    document.exec(QStringLiteral("delete from doc_poz_marfa_tm where nr_doc = 'B1' and emitent = 'terminal'"));
    document.exec(QStringLiteral("vacuum analyze doc_poz_marfa_tm"));
    db::ConnectionSettings postgres = settings;
    postgres.database = QStringLiteral("postgres");
    AdminConnection sessions(postgres);
    const QString countSql =
        QStringLiteral("select count(*) from pg_stat_activity where datname = '%1' "
                       "and backend_type = 'client backend' and application_name <> 'mwmskt-admin'")
            .arg(settings.database);

    devtools::Terminals terminals;
    for (int t = 0; t < setup.terminals; ++t) {
        terminals.push_back(std::make_unique<devtools::TerminalProcess>(
            QStringLiteral(MWMSKT_TERMINAL),
            QStringList{QStringLiteral("--host"), settings.host, QStringLiteral("--port"), QString::number(setup.port),
                        QStringLiteral("--password"), settings.password, QStringLiteral("--db"), settings.database,
                        QStringLiteral("--document"), QStringLiteral("B1"), QStringLiteral("--barcodes"),
                        barcodesOf(t, scans, lines, articles).join(QLatin1Char(','))}));
    }
    Figures figures;
    QElapsedTimer sinceCount;
    sinceCount.start();
    const devtools::TogetherRun together = devtools::runTogether(terminals, kBoundMs, [&] {
        if (sinceCount.elapsed() < kCountEveryMs)
            return;
        figures.serverConnections = std::max(figures.serverConnections, sessions.scalar(countSql).toInt());
        sinceCount.restart();
    });
    if (!together.finished)
        throw std::runtime_error("the terminals ran out of time");
    std::vector<double> ms;
    for (const auto& terminal : terminals) {
        if (!terminal->succeeded())
            throw std::runtime_error("a terminal failed: " + terminal->errors().toStdString());
        for (const devtools::ScanLine& line : terminal->lines()) {
            if (line.ms < 0)
                continue;
            ms.push_back(line.ms);
            if (line.outcome != devtools::ScanOutcome::Stored) {
                ++figures.notStored;
                std::fprintf(stderr, "%s %s: %s\n", qPrintable(line.barcode),
                             qPrintable(devtools::outcomeName(line.outcome)), qPrintable(line.message));
            }
        }
    }
    figures.scansPerSecond = double(ms.size()) * 1000 / double(std::max<qint64>(1, together.scanningMs));
    figures.enterToGrid = timingOf(std::move(ms));
    return figures;
}

void printRow(const Setup& setup, const Figures& figures)
{
    std::printf("%-8s %9d %10.1f %10.2f %10.2f %11d %10d\n", setup.route, setup.terminals, figures.scansPerSecond,
                figures.enterToGrid.medianMs, figures.enterToGrid.p95Ms, figures.serverConnections, figures.notStored);
    std::fflush(stdout);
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
        const int lines = number("--lines", 300), storedScans = number("--stored-scans", 3000);
        const int links = number("--links", 1000000), scans = number("--scans", 100);
        const int poolerPort = number("--pooler-port", 0);
        const QStringList counts = argument(args, QStringLiteral("--terminals"), QStringLiteral("1,10,40")).split(',');

        fillLargeCompany(settings, articles, locations, lines, storedScans);
        fillLocationLinks(settings, links, articles, locations);
        std::printf("company: %d articles, %d locations, %d location links; document: %d lines, %d scans before; "
                    "%d scans per terminal\n",
                    articles, locations, links, lines, storedScans, scans);

        // Straight first: the pooler keeps its server connections open
        // afterwards, which would count against a later straight run.
        std::vector<Setup> setups;
        for (const auto& [route, port] : {std::pair{"direct", settings.port}, std::pair{"pooler", poolerPort}}) {
            for (const QString& count : counts) {
                if (port > 0)
                    setups.push_back({route, port, count.toInt()});
            }
        }
        std::printf("%-8s %9s %10s %10s %10s %11s %10s\n", "route", "terminals", "scans/s", "median ms", "p95 ms",
                    "server conn", "not stored");
        for (const Setup& setup : setups)
            printRow(setup, run(settings, setup, scans, lines, articles));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "terminals_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
