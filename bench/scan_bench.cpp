// Times one scan through the scanning screen, from the barcode's Enter to the
// grid refilled, over loopback and over a link that delays every packet by
// 10 ms each way; and, on the screen's own queries, the write and the
// refresh as two round trips against the one pipelined round trip.
//
//   scan_bench --port P --password X --db bench [--scans 300] [--links 1000000]
//       [--articles 200000] [--locations 100000] [--lines 300] [--stored-scans 3000]
//       [--delay-ms 10]

#include "bench/BenchDatabase.h"
#include "data/u_dmCon.h"
#include "devtools/FaultProxy.h"
#include "platform/SoundPlayer.h"
#include "platform/ui/ConfirmEdit.h"
#include "scan/u_dmWMS.h"
#include "scan/u_mDocActiveWMS.h"
#include "scan/u_mScaneazaWMS.h"
#include "shell/u_mProc.h"
#include "shell/WmsApp.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

class SilentPlayer : public SoundPlayer {
public:
    void play(const QString&) override {}
};

struct Shape {
    int articles, locations, lines, storedScans, links;
};

// The barcode of the document's n-th line (see fillLargeCompany).
QString lineBarcode(const Shape& shape, int n)
{
    return QStringLiteral("BC%1").arg((qint64(n % shape.lines) * 661) % shape.articles, 6, 10, QLatin1Char('0'));
}

// A whole client on the bench company, its scanning screen open on AVZ B1.
class Terminal {
public:
    Terminal(const db::ConnectionSettings& settings, int port)
    {
        QFile ini(dir_.filePath(QStringLiteral("mwmskt.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the settings file");
        ini.write(QStringLiteral("[database]\npassword=%1\n").arg(settings.password).toUtf8());
        ini.close();
        AppEnvironment environment;
        environment.executablePath = dir_.filePath(QStringLiteral("mWmsKT"));
        environment.settingsFiles = QStringList{ini.fileName()};
        environment.homeFolder = dir_.path();
        app_ = std::make_unique<WmsApp>(environment);

        db::Connection& company = app_->dmCon.conNuv;
        company.setServer(settings.host);
        company.setPort(port);
        company.setDatabase(settings.database);
        app_->dmCon.glUser = QStringLiteral("bench");
        app_->mProc.MediaPlayer1 = std::make_unique<SilentPlayer>();
        app_->dmWMS.dsDocWMS.param(QStringLiteral("pEuPL")).setValue(QStringLiteral("PL1"));

        TmDocActiveWMS& list = app_->mDocActiveWMS;
        list.show();
        QTest::mouseClick(list.ButtonCauta, Qt::LeftButton);
        if (!app_->dmWMS.dsDocWMS.locate(QStringLiteral("nr_doc"), QStringLiteral("B1")))
            throw std::runtime_error("document AVZ B1 is not in the list");
        QTest::mouseClick(list.ButtonScaneaza, Qt::LeftButton);
        if (!screen().isVisible())
            throw std::runtime_error("the scanning screen did not open");
    }

    TmScaneazaWMS& screen() { return app_->mScaneazaWMS; }

    // What the operator does: the barcode typed, then Enter, timed.
    Timing scanThroughScreen(const Shape& shape, int scans)
    {
        int n = 0;
        QString barcode;
        return timeRuns(
            scans, [&] { QTest::keyClick(screen().Edit1, Qt::Key_Return); },
            [&] {
                barcode = lineBarcode(shape, n++);
                screen().Edit1->setFocus();
                QTest::keyClicks(screen().Edit1, barcode);
            },
            [&] { requireStored(barcode); });
    }

    // The screen's own queries, the row written and the grid read again.
    Timing scanDirectly(const Shape& shape, int scans, bool pipelined)
    {
        int n = 0;
        db::Query& target = screen().dsDocPozMarfaTM;
        db::Query& grid = screen().dsViewScanareStoc;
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

private:
    void requireStored(const QString& barcode)
    {
        if (!screen().Label2->text().isEmpty() || !screen().Edit1->text().isEmpty())
            throw std::runtime_error("scan of " + barcode.toStdString() +
                                     " not stored: " + screen().Label2->text().toStdString());
    }

    QTemporaryDir dir_;
    std::unique_ptr<WmsApp> app_;
};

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
        const auto number = [&](const char* name, int fallback) {
            return argument(args, QString::fromLatin1(name), QString::number(fallback)).toInt();
        };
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
            Terminal terminal(settings, port);
            // One warm-up scan each, so the first connection is not counted.
            terminal.scanThroughScreen(shape, 1);
            printRow(name.constData(), "screen: Enter to grid refilled", terminal.scanThroughScreen(shape, scans));
            terminal.scanDirectly(shape, 1, false);
            printRow(name.constData(), "write, then refresh: 2 round trips",
                     terminal.scanDirectly(shape, scans, false));
            printRow(name.constData(), "pipelined: 1 round trip", terminal.scanDirectly(shape, scans, true));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scan_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
