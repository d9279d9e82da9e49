// Times one scan through the scanning screen, from the barcode's Enter to the
// grid refilled, over loopback and over a link that delays every packet by
// 10 ms each way; and, on the screen's own queries, the write and the
// refresh as two round trips against the one pipelined round trip, and a
// bare round trip for what the link alone costs.
//
//   scan_bench --port P --password X --db bench [--scans 300] [--links 1000000]
//       [--articles 200000] [--locations 100000] [--lines 300] [--stored-scans 3000]
//       [--delay-ms 10]

#include "bench/BenchDatabase.h"
#include "devtools/FaultProxy.h"
#include "devtools/ScanningTerminal.h"
#include "platform/db/Query.h"
#include "scan/u_mScaneazaWMS.h"

#include <QApplication>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

struct Shape {
    int articles, locations, lines, storedScans, links;
};

QString lineBarcode(const Shape& shape, int n)
{
    return benchLineBarcode(n, shape.lines, shape.articles);
}

// What the operator does: the barcode typed, then Enter, timed by the terminal.
Timing scanThroughScreen(devtools::ScanningTerminal& terminal, const Shape& shape, int scans)
{
    std::vector<double> ms;
    for (int n = 0; n < scans; ++n) {
        const QString barcode = lineBarcode(shape, n);
        const devtools::ScanLine line = terminal.scan(barcode).front();
        if (line.outcome != devtools::ScanOutcome::Stored)
            throw std::runtime_error("scan of " + barcode.toStdString() + " not stored: " + line.message.toStdString());
        ms.push_back(line.ms);
    }
    return timingOf(std::move(ms));
}

// The screen's own queries, the row written and the grid read again.
Timing scanDirectly(TmScaneazaWMS& screen, const Shape& shape, int scans, bool pipelined)
{
    int n = 0;
    db::Query& target = screen.dsDocPozMarfaTM;
    db::Query& grid = screen.dsViewScanareStoc;
    return timeRuns(scans, [&] {
        target.append();
        target.setValue(QStringLiteral("data_doc"), QDate(2024, 3, 5));
        target.setValue(QStringLiteral("tip_doc"), QStringLiteral("AVZ"));
        target.setValue(QStringLiteral("nr_doc"), QStringLiteral("B1"));
        target.setValue(QStringLiteral("emitent"), QStringLiteral("bench"));
        target.setValue(QStringLiteral("cod_bare"), lineBarcode(shape, n++));
        target.setValue(QStringLiteral("cant"), 1);
        target.setValue(QStringLiteral("id_terminal"), QStringLiteral("mwmskt"));
        if (pipelined) {
            db::postThenRefresh(target, grid);
        } else {
            target.post();
            grid.refresh();
        }
    });
}

// One round trip with nothing for the server to do: what the link costs.
Timing bareRoundTrip(db::Connection& connection, int runs)
{
    db::Query ping(QStringLiteral("dsPing"), connection);
    ping.setSql(QStringLiteral("select 1"));
    ping.open();
    return timeRuns(runs, [&] { ping.refresh(); });
}

void printRow(const char* link, const char* path, const Timing& timing)
{
    std::printf("%-16s %-34s %10.2f %10.2f\n", link, path, timing.medianMs, timing.p95Ms);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    db::useIsoDateStyle();
    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    try {
        const db::ConnectionSettings settings = benchSettings(args);
        const auto number = [&](const char* name, int fallback) { return numberArgument(args, name, fallback); };
        const Shape shape{number("--articles", 200000), number("--locations", 100000), number("--lines", 300),
                          number("--stored-scans", 3000), number("--links", 1000000)};
        const int scans = number("--scans", 300);
        const int delayMs = number("--delay-ms", 10);

        fillLargeCompany(settings, shape.articles, shape.locations, shape.lines, shape.storedScans);
        fillLocationLinks(settings, shape.links, shape.articles, shape.locations);
        std::printf("company: %d articles, %d locations, %d location links; document: %d lines, %d scans before; "
                    "%d scans per row\n",
                    shape.articles, shape.locations, shape.links, shape.lines, shape.storedScans, scans);

        devtools::FaultProxy wifi(settings.host.toStdString(), settings.port);
        wifi.setDelay(std::chrono::milliseconds(delayMs));
        const QByteArray wifiName = QStringLiteral("%1 ms each way").arg(delayMs).toUtf8();
        std::printf("%-16s %-34s %10s %10s\n", "link", "path", "median ms", "p95 ms");
        for (const auto& [name, port] :
             {std::pair{QByteArray("loopback"), settings.port}, std::pair{wifiName, wifi.port()}}) {
            db::ConnectionSettings company = settings;
            company.port = port;
            devtools::ScanningTerminal terminal({.company = company, .document = QStringLiteral("B1")});
            // One warm-up scan each, so the first connection is not counted.
            scanThroughScreen(terminal, shape, 1);
            printRow(name.constData(), "screen: Enter to grid refilled", scanThroughScreen(terminal, shape, scans));
            scanDirectly(terminal.screen(), shape, 1, false);
            printRow(name.constData(), "write, then refresh: 2 round trips",
                     scanDirectly(terminal.screen(), shape, scans, false));
            printRow(name.constData(), "pipelined: 1 round trip", scanDirectly(terminal.screen(), shape, scans, true));
            printRow(name.constData(), "bare round trip: select 1",
                     bareRoundTrip(terminal.screen().dsViewScanareStoc.connection(), scans));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scan_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
