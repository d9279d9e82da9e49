// A headless scanning terminal: the client's own scanning screen, offscreen,
// on one document, scanning a list of barcodes as an operator would, and
// writing one line per scan (devtools/ScanningTerminal.h: barcode, outcome,
// Enter-to-grid ms, message). The load test and the terminals benchmark run
// many of them at once.
//
//   mwmskt_terminal --port P --password X --db D --document NR
//       (--barcodes B1,B2,... | --pattern T03-#### --count 100 [--first 1])
//       [--host 127.0.0.1] [--work-point PL1] [--operator terminal] [--quantity 1]
//       [--response-timeout-ms 10000] [--retry-max-ms 15000] [--journal-folder DIR]
//       [--live-seconds 2] [--until-scanned N]
//       [--die-at kept|written|commit-sent|committed] [--out FILE] [--wait-for-go]
//
// It prints "# ready" once the document is open and, with --wait-for-go,
// waits for a line on standard input before the first scan, so that many
// terminals can start scanning together. Each scan waits for its outcome.
// After the last, it waits until its journal has sent everything, prints
// "# said" and the screen's message, "# unsettled N" (scans its journal
// still holds unsent), then "# done". With --die-at it kills itself (as a
// pulled battery would) the first time a scan reaches that step; started
// again on the same --journal-folder, with no barcodes (--count 0), it
// sends or settles what the killed run left. With --until-scanned it then
// waits (30 s at most) until its grid shows N scanned in all, others' scans
// coming by the live view, and prints "# scanned" and what it shows.

#include "devtools/CommandLine.h"
#include "devtools/ScanningTerminal.h"
#include "scan/u_mScaneazaWMS.h"
#include "shell/WmsApp.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// "T03-####" with count 3 and first 1: T03-0001, T03-0002, T03-0003.
QStringList barcodesOf(const QStringList& args)
{
    const QString list = argument(args, QStringLiteral("--barcodes"), QString());
    if (!list.isEmpty())
        return list.split(QLatin1Char(','));
    if (numberArgument(args, "--count", 1) == 0)
        return {};
    const QString pattern = argument(args, QStringLiteral("--pattern"), QString());
    const qsizetype digits = pattern.count(QLatin1Char('#'));
    if (digits == 0)
        throw std::runtime_error("give --barcodes, or --pattern with #s for the scan's number");
    const QString hashes(digits, QLatin1Char('#'));
    if (!pattern.contains(hashes))
        throw std::runtime_error("the #s of --pattern must stand together");
    const int count = numberArgument(args, "--count", 1);
    const int first = numberArgument(args, "--first", 1);
    QStringList barcodes;
    for (int n = first; n < first + count; ++n)
        barcodes << QString(pattern).replace(hashes, QStringLiteral("%1").arg(n, int(digits), 10, QLatin1Char('0')));
    return barcodes;
}

ScanStep stepNamed(const QString& name)
{
    const std::pair<const char*, ScanStep> steps[] = {{"kept", ScanStep::Kept},
                                                      {"written", ScanStep::Written},
                                                      {"commit-sent", ScanStep::CommitSent},
                                                      {"committed", ScanStep::Committed}};
    for (const auto& [text, step] : steps) {
        if (name == QLatin1String(text))
            return step;
    }
    throw std::runtime_error("--die-at takes kept, written, commit-sent or committed, not " + name.toStdString());
}

void run(const QStringList& args, QTextStream& out)
{
    devtools::ScanningTerminal::Target target;
    target.company = serverArguments(args);
    target.company.responseTimeoutMs = numberArgument(args, "--response-timeout-ms", 10000);
    target.document = argument(args, QStringLiteral("--document"), QString());
    target.workPoint = argument(args, QStringLiteral("--work-point"), target.workPoint);
    target.operatorCode = argument(args, QStringLiteral("--operator"), target.operatorCode);
    const double quantity = argument(args, QStringLiteral("--quantity"), QStringLiteral("1")).toDouble();
    target.journalFolder = argument(args, QStringLiteral("--journal-folder"), QString());
    target.retryMaxMs = numberArgument(args, "--retry-max-ms", target.retryMaxMs);
    target.liveSeconds = numberArgument(args, "--live-seconds", target.liveSeconds);
    const QStringList barcodes = barcodesOf(args);

    devtools::ScanningTerminal terminal(target);
    const QString dieAt = argument(args, QStringLiteral("--die-at"), QString());
    if (!dieAt.isEmpty())
        terminal.app().scans.setStepHook([step = stepNamed(dieAt)](ScanStep reached) {
            if (reached == step)
                std::raise(SIGKILL);
        });
    out << "# ready" << Qt::endl;
    if (args.contains(QStringLiteral("--wait-for-go"))) {
        // Standard input closed before the word: whoever started us is gone.
        std::string go;
        if (!std::getline(std::cin, go))
            throw std::runtime_error("standard input closed before the word to go");
    }
    for (const QString& barcode : barcodes)
        out << devtools::formatLine(terminal.scan(barcode, quantity)) << Qt::endl;
    terminal.waitQuiet(60'000);
    const TmScaneazaWMS& screen = terminal.screen();
    for (const QLabel* label : {screen.Label2, screen.lblRefuzuri}) {
        for (const QString& line : label->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out << "# said " << line << Qt::endl;
    }
    out << "# unsettled " << terminal.unsettled() << Qt::endl;
    if (const int total = numberArgument(args, "--until-scanned", 0); total > 0) {
        terminal.waitScanned(total, 30'000);
        out << "# scanned " << terminal.scannedTotal() << Qt::endl;
    }
    out << "# done" << Qt::endl;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    db::useIsoDateStyle();
    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    try {
        const QString path = argument(args, QStringLiteral("--out"), QString());
        QFile file(path);
        if (path.isEmpty() ? !file.open(stdout, QIODevice::WriteOnly) : !file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " +
                                     (path.isEmpty() ? std::string("to standard output") : path.toStdString()));
        QTextStream out(&file);
        run(args, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mwmskt_terminal: %s\n", e.what());
        return 1;
    }
    return 0;
}
