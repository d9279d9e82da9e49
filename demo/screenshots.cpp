// Renders each screen in its main states to PNG files, offscreen, driving
// the client as an operator would against the demo database.
//   mwmskt_screenshots SETTINGS_FILE OUTPUT_FOLDER

#include "data/u_dmCon.h"
#include "data/u_mLogin.h"
#include "locations/u_mLocatiiMagArt.h"
#include "platform/db/Connection.h"
#include "platform/SoundPlayer.h"
#include "platform/ui/ConfirmEdit.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ErrorBox.h"
#include "scan/DocumentScans.h"
#include "scan/u_dmWMS.h"
#include "scan/u_mDocActiveWMS.h"
#include "scan/u_mProc.h"
#include "scan/u_mScaneazaWMS.h"
#include "shell/u_mMenuWmsKT.h"
#include "shell/WmsApp.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Each error text goes to stderr with an "error box:" prefix, so the unattended run leaves a log
// of what a box would have shown.
class PrintingReporter : public ErrorReporter {
public:
    void showError(const QString& text) override { std::fprintf(stderr, "error box: %s\n", qPrintable(text)); }
};

// Installed as mProc's media player, so scanning makes no sound during the run.
class SilentPlayer : public SoundPlayer {
public:
    void play(const QString&) override {}
};

class Shooter {
public:
    // English pictures by their name alone; another language's with its code
    // after the name ("menu-before-login-ro.png").
    Shooter(WmsApp& app, QString folder)
        : app_(app), folder_(std::move(folder)),
          suffix_(app.language().code() == QLatin1String("en") ? QString() : u'-' + app.language().code())
    {
    }

    // The 30 ms wait lets pending events and repaints run before the grab. A failed save is
    // printed and the run goes on. With Romanian, "login" becomes "login-ro.png".
    void shoot(QWidget& widget, const char* name)
    {
        QTest::qWait(30);
        const QString path = QDir(folder_).filePath(QString::fromLatin1(name) + suffix_ + QStringLiteral(".png"));
        if (!widget.grab().save(path))
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    }
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Types the barcode into the scanning screen's edit and presses Return, as a scanner would.
    void scan(const QString& barcode)
    {
        ConfirmEdit* edit = app_.mScaneazaWMS.Edit1;
        QTest::keyClicks(edit, barcode);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Until every scan is stored or refused, and the grid read again.
    void waitForOutcomes()
    {
        // After 30 s it only prints and returns, so the next picture may show scans still pending.
        if (!QTest::qWaitFor([this] { return app_.scans.quiet(); }, 30'000))
            std::fprintf(stderr, "scans still waiting after 30 s\n");
    }
    // The document is made current by its nr_doc; the scan button then opens the current row.
    void openDocument(const QString& number)
    {
        TmDocActiveWMS& list = app_.mDocActiveWMS;
        app_.dmWMS.dsDocWMS.locate(QStringLiteral("nr_doc"), number);
        click(list.ButtonScaneaza);
    }
    void clickTab(int tab)
    {
        QTabBar* bar = app_.mLocatiiMagArt.TabControl1->tabBar();
        // Clicks the centre of the tab's rectangle, as an operator would, instead of setting the
        // index.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }

private:
    WmsApp& app_;
    QString folder_;
    QString suffix_;
};

} // namespace

int main(int argc, char* argv[])
{
    db::useIsoDateStyle();
    QApplication application(argc, argv);
    // Exit code 2 signals wrong usage, before anything is created.
    if (argc != 3) {
        std::fprintf(stderr, "usage: mwmskt_screenshots SETTINGS_FILE OUTPUT_FOLDER\n");
        return 2;
    }
    // A fresh home folder for each run, removed when home goes out of scope, so no remembered
    // login exists and the sounds are fetched again.
    QTemporaryDir home;
    AppEnvironment environment;
    environment.executablePath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("mWmsKT"));
    environment.settingsFiles = QStringList{QString::fromLocal8Bit(argv[1])};
    environment.homeFolder = home.path();
    WmsApp app(environment);
    app.errors().setReporter(std::make_unique<PrintingReporter>());
    app.mProc.MediaPlayer1 = std::make_unique<SilentPlayer>();
    // Creates the output folder together with any missing parents.
    QDir().mkpath(QString::fromLocal8Bit(argv[2]));
    Shooter shot(app, QString::fromLocal8Bit(argv[2]));

    TmMenuWmsKT& menu = app.mMenuWmsKT;
    menu.show();
    shot.shoot(menu, "menu-before-login");

    TmLogin& login = app.mLogin;
    // The spy exists before the click, so an emission during the click is not lost; if it already
    // fired, the wait is skipped.
    QSignalSpy loginShown(&login, &TmLogin::formShown);
    shot.click(menu.ButtonLogin);
    // The login fills its form once it is drawn and has fetched the sounds.
    if (loginShown.isEmpty() && !loginShown.wait(30'000))
        std::fprintf(stderr, "the login screen never ran its show steps\n");
    // Set only after the show steps, because FormShow overwrites the company and operator edits
    // from the remembered file.
    login.Edit1->setText(QStringLiteral("Demo Depozit SRL"));
    login.Edit2->setText(QStringLiteral("ana"));
    login.Edit3->setText(QStringLiteral("1234"));
    shot.shoot(login, "login");
    shot.click(login.Button1);
    shot.shoot(menu, "menu-after-login");

    shot.click(menu.ButtonDocDeScanat);
    TmDocActiveWMS& list = app.mDocActiveWMS;
    shot.click(list.ButtonCauta);
    shot.shoot(list, "documents");

    // One visit per panel state: the document, what is scanned, the picture.
    struct Visit {
        const char* document;
        QStringList barcodes;
        const char* picture;
    };
    // Each visit opens a document, scans its barcodes, waits for the outcomes, shoots, and closes
    // the scanning screen before the next one.
    const Visit visits[] = {
        {"10045",
         {"5941000000011", "5941000000028", "5941000000028", "5941000000042", "0000000000000"},
         "scanning-stops-by-itself"},
        {"10040", {}, "scanning-complete"},
        {"10044", {"5941000000059", "5941000000042"}, "scanning-ended-by-hand"},
        {"7", {"8000070000035"}, "scanning-inventory"},
        {"318", {"(00)359410000000000019(02)05941000000100(37)12(15)281231(10)L2612"}, "scanning-gs1"},
    };
    TmScaneazaWMS& scanning = app.mScaneazaWMS;
    for (const Visit& visit : visits) {
        shot.openDocument(QString::fromLatin1(visit.document));
        for (const QString& barcode : visit.barcodes)
            shot.scan(barcode);
        shot.waitForOutcomes();
        shot.shoot(scanning, visit.picture);
        scanning.reject();
    }

    // Another terminal scans the same document: its rows come in by themselves.
    shot.openDocument(QStringLiteral("10044"));
    QApplication::setActiveWindow(&scanning); // others' scans are looked for in the window in use
    shot.scan(QStringLiteral("5941000000059"));
    shot.waitForOutcomes();
    scanning.StringGrid1->selectRow(0);
    // A row from another operator and terminal. The earlier visit to 10044 scanned this barcode
    // once and the row adds 2, so the wait below looks for 3.
    app.dmCon.conNuv.write(QStringLiteral("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare, cant, "
                                          "emitent, id_terminal) select data_doc, tip_doc, nr_doc, '5941000000042', "
                                          "2, 'ion', 'terminal 2' from doc where nr_doc = '10044'"),
                           {});
    // This passes only when the scans are quiet, the view is open, the barcode is found and its
    // scanned count is 3, all within 10 s.
    if (!QTest::qWaitFor(
            [&] {
                return app.scans.quiet() && scanning.session().reconciliation().dsViewScanareStoc.isOpen() &&
                       scanning.session().reconciliation().dsViewScanareStoc.locate(QStringLiteral("cod_bare"),
                                                                                    QStringLiteral("5941000000042")) &&
                       scanning.session()
                               .reconciliation()
                               .dsViewScanareStoc.currentValue(QStringLiteral("cant_scanata"))
                               .toInt() == 3;
            },
            10'000))
        std::fprintf(stderr, "the other terminal's scans never came in\n");
    // As on a desktop, wide enough for every column.
    const QSize handheld = scanning.size();
    // The handheld size is restored right after the picture, so later pictures keep the usual
    // size.
    scanning.resize(1200, 400);
    shot.shoot(scanning, "scanning-live");
    scanning.resize(handheld);

    // Who scanned what, and the undoing of a scan, asked to be confirmed.
    QTest::keyClick(scanning.Edit1, Qt::Key_F2);
    DocumentScans& scans = *scanning.mScanariDoc;
    // Translated in the same context as the screen, so the comparison holds in any language; the
    // wait ends once the totals replace this text.
    const QString reading = DocumentScans::tr("By operator, on the server: reading…");
    if (!QTest::qWaitFor([&] { return scans.lblOperatori->text() != reading; }, 10'000))
        std::fprintf(stderr, "the operators' totals never came\n");
    scans.tabelScanari->selectRow(0);
    shot.click(scans.ButtonAnuleaza);
    shot.shoot(scans, "scans-list");
    // Declining the confirmation leaves the scan in place for the later visits.
    shot.click(scans.ButtonNu);
    shot.click(scans.ButtonInchide);
    scanning.reject();

    // The link goes once the document is open: the scans wait on the terminal.
    shot.openDocument(QStringLiteral("10044"));
    db::Connection& company = app.dmCon.conNuv;
    const int port = company.settings().port;
    // Port 1 cuts the company link, and the code waits for app.scans to report offline. The saved
    // port is restored after the picture.
    company.setPort(1);
    for (const char* barcode : {"5941000000059", "5941000000059"})
        shot.scan(QString::fromLatin1(barcode));
    if (!QTest::qWaitFor([&] { return app.scans.offline(); }, 30'000))
        std::fprintf(stderr, "the scans never waited\n");
    shot.shoot(scanning, "scanning-waiting");
    company.setPort(port);
    scanning.reject();

    shot.click(menu.ButtonLocatiiArticole);
    TmLocatiiMagArt& locations = app.mLocatiiMagArt;
    QTest::keyClicks(locations.EditLocatie, QStringLiteral("A-01-02"));
    QTest::keyClick(locations.EditLocatie, Qt::Key_Return);
    shot.shoot(locations, "locations-location");
    shot.clickTab(1);
    QTest::keyClicks(locations.EditCodBare, QStringLiteral("5941000000011"));
    QTest::keyClick(locations.EditCodBare, Qt::Key_Return);
    shot.shoot(locations, "locations-article");
    shot.clickTab(2);
    shot.shoot(locations, "locations-add");
    // Returns 0 even when a wait timed out; such failures appear only on stderr.
    return 0;
}
