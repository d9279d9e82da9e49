/*
 * Drives the document list and the scanning screen through simulated clicks and key presses
 * against a seeded company database. After each step it checks what reached doc_poz_marfa_tm, what
 * the grid, labels and panels show, and which sounds were played. ScanningTest seeds the
 * documents, sets the user and work point, records sounds instead of playing them and searches the
 * list. Its helpers open() and scan() then drive the screen and wait until the scan queue is
 * quiet. Subclasses add a fault proxy on the company connection, or vary the route, window width,
 * panel state, failing reads and closing buttons.
 */
#include "data/u_dmCon.h"
#include "devtools/AdminConnection.h"
#include "devtools/FaultProxy.h"
#include "platform/SoundPlayer.h"
#include "platform/ui/ConfirmEdit.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/NumberBox.h"
#include "scan/Reconciliation.h"
#include "scan/u_dmWMS.h"
#include "scan/u_mDocActiveWMS.h"
#include "scan/u_mProc.h"
#include "scan/u_mScaneazaWMS.h"
#include "tests/harness/AppFixture.h"
#include "tests/harness/ScanningScreen.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Documents of 2024-03-05 in warehouse M1 of work point PL1 (stop flag in
// brackets): AVZ 1 [stops] Apa 2, Bere 1; AVZ 2 Apa 1; NIR 3 [stops] Apa 2;
// NP 4 Apa 1, Bere 1; Inv 5 Apa 3, Bere 1; AVZ 6 of another work point.
// The server refuses the barcode REFUZ.
const char* const kCompany = R"sql(
insert into articol values ('Apa', 'B1', true), ('Bere', 'B2', true), ('Cafea', 'B3', true), ('Punga', 'B9', false);
insert into locatie values ('L1', 'M1'), ('L2', 'M1');
insert into locatie_art values ('L2', 'Apa'), ('L1', 'Apa');
insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, magazie_sursa, se_opreste_scanarea) values
  ('2024-03-05', 'AVZ', '1', 'PL1', 'M1', true), ('2024-03-05', 'AVZ', '2', 'PL1', 'M1', false),
  ('2024-03-05', 'NIR', '3', 'PL1', 'M1', true), ('2024-03-05', 'NP', '4', 'PL1', 'M1', false),
  ('2024-03-05', 'Inv', '5', 'PL1', 'M1', false), ('2024-03-05', 'AVZ', '6', 'PL2', 'M1', false);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant) values
  ('2024-03-05', 'AVZ', '1', 'Apa', 2), ('2024-03-05', 'AVZ', '1', 'Bere', 1),
  ('2024-03-05', 'AVZ', '2', 'Apa', 1), ('2024-03-05', 'NIR', '3', 'Apa', 2),
  ('2024-03-05', 'NP', '4', 'Apa', 1), ('2024-03-05', 'NP', '4', 'Bere', 1),
  ('2024-03-05', 'Inv', '5', 'Apa', 3), ('2024-03-05', 'Inv', '5', 'Bere', 1);
)sql";

// The seed for every fixture: kCompany's rows, then the trigger refusingTrigger builds from the
// condition "= 'REFUZ'". A scan of exactly REFUZ therefore meets a refusal, while the refusal
// tests show other codes being stored.
QString companySql()
{
    return QString::fromUtf8(kCompany) + refusingTrigger(QStringLiteral("= 'REFUZ'"));
}

// Each test gets a fresh AppFixture with the sounds it played. The list and scanning windows are
// bound by reference, and a model tester watches the scanning grid's model.
class ScanningTest : public ::testing::Test {
protected:
    // f is declared first, so it is built from the options before list, screen and gridModel,
    // which all reach into f.app() in their initialisers. Derived fixtures pass a route or extra
    // settings through here.
    explicit ScanningTest(const AppFixture::Options& options = {}) : f(options) {}

    AppFixture f;
    // Names of the sounds handed to the RecordingPlayer, in the order played. Tests clear it to
    // look only at what a later step plays.
    QStringList played;
    TmDocActiveWMS& list = f.app().mDocActiveWMS;
    TmScaneazaWMS& screen = f.app().mScaneazaWMS;
    // Every scan resets the grid's model; the tester checks the model's
    // contract at each reset. Fatal, because QtTest's own failure reports
    // never reach GoogleTest.
    QAbstractItemModelTester gridModel{screen.StringGrid1->model(),
                                       QAbstractItemModelTester::FailureReportingMode::Fatal};

    // Order matters here: the company is seeded and targeted before the user and work point are
    // set. The player is replaced before any window can sound, and the Cauta click loads dsDocWMS,
    // without which Scan is refused.
    void SetUp() override
    {
        f.company.exec(companySql());
        f.targetCompany();
        f.app().dmCon.glUser = QStringLiteral("Ana"); // as after a login
        f.app().dmWMS.dsDocWMS.param(QStringLiteral("pEuPL")).setValue(QStringLiteral("PL1"));
        // Installed before any screen opens, so every cue a window gives lands in played and none
        // is sounded.
        f.app().mProc.MediaPlayer1 = std::make_unique<RecordingPlayer>(played);
        list.show();
        // The first search fills the list; open() can only locate documents that this search
        // returned.
        QTest::mouseClick(list.ButtonCauta, Qt::LeftButton);
    }

    // Locates the document by number in the loaded list and presses Scan. If the screen does not
    // appear, the app's errors are printed. The screen is then made the active window, because the
    // focus checks on Edit1 need it. The ASSERTs in this void helper return only from open, so
    // callers go on after a failure.
    void open(const char* number)
    {
        // locate fails for a number the search did not return, such as a document the list filters
        // out.
        ASSERT_TRUE(f.app().dmWMS.dsDocWMS.locate(QStringLiteral("nr_doc"), QString::fromLatin1(number)));
        QTest::mouseClick(list.ButtonScaneaza, Qt::LeftButton);
        ASSERT_TRUE(screen.isVisible()) << f.errors().join('\n').toStdString();
        QApplication::setActiveWindow(&screen); // focus moves only inside the active window
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    }

    // A quantity of 0 leaves NumberBox1 as it is, so its current value is used: 1 after a stored
    // scan, or what a refusal put back. A positive quantity replaces the selected text and is
    // confirmed with Return before the barcode is typed. For example, scan("REFUZ", 5) followed by
    // scan("B1") stores B1 with 5.
    void scan(const QString& barcode, int quantity = 0)
    {
        if (quantity > 0) {
            screen.NumberBox1->selectAll();
            QTest::keyClicks(screen.NumberBox1, QString::number(quantity));
            QTest::keyClick(screen.NumberBox1, Qt::Key_Return);
        }
        QTest::keyClicks(screen.Edit1, barcode);
        QTest::keyClick(screen.Edit1, Qt::Key_Return);
        // Each scan waits for its outcome, so the checks that follow see the server rows, the grid
        // and the sounds of this scan.
        waitForOutcomes();
    }

    // Until every scan taken has been sent and told, and the grid read.
    void waitForOutcomes(int ms = 20000)
    {
        // An EXPECT rather than an ASSERT: a scan left unsettled is reported, and the test still
        // goes on to show what differs.
        EXPECT_TRUE(QTest::qWaitFor([this] { return f.app().scans.quiet(); }, ms)) << "scans still unsettled";
    }

    QStringList sounds() const { return soundNames(played); }

    // Every stored scan, joined by commas, as date|type|number|barcode|quantity|user|terminal,
    // ordered by id_tranz. The refusal tests expect an empty QString when no row exists. Tests
    // with many rows order by length(id_tranz) first so that longer ids sort after shorter ones.
    QString scans() const
    {
        return f.company.scalar(QStringLiteral(
            "select string_agg(concat_ws('|', data_doc, tip_doc, nr_doc, cod_bare, cant, emitent, id_terminal), ',' "
            "order by id_tranz) from doc_poz_marfa_tm"));
    }

    QStringList grid() const { return gridRows(screen); }

    // Visibility of the scan input, end-scanning and mark-printed layouts. The defaulted == lets
    // EXPECT_EQ compare all three at once.
    struct Panels {
        bool input, end, mark;
        bool operator==(const Panels&) const = default;
    };
    // isVisible is true only when the layout and all its ancestors are shown, so this is what the
    // operator actually sees.
    Panels panels() const
    {
        return {screen.Layout1->isVisible(), screen.LayoutTerminareScanare->isVisible(),
                screen.LayoutMarcheazaListat->isVisible()};
    }
};

// The document list and the scanning screen, run on each route.
class ScanningRouteTest : public ScanningTest, public ::testing::WithParamInterface<Route> {
protected:
    // GetParam may be called in a parameterised fixture's constructor, so the route reaches
    // AppFixture before it is built.
    ScanningRouteTest() : ScanningTest({.route = GetParam()}) {}
};

INSTANTIATE_TEST_SUITE_P(Routes, ScanningRouteTest, ::testing::ValuesIn(kRoutes), ::testing::PrintToStringParamName());

// One unknown and one known barcode on AVZ 2, whose only expected line is Apa 1.
TEST_P(ScanningRouteTest, OneScanIsStoredShownAndHeard)
{
    open("2");
    // The title is the type, the number, "din" and the date in the locale's short format.
    EXPECT_EQ(screen.Label1->text(),
              QStringLiteral("AVZ 2 din ") + QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat));
    EXPECT_EQ(screen.focusWidget(), screen.Edit1);
    scan(QStringLiteral(" B1"), 5); // stored exactly as typed: an unknown barcode
    scan(QStringLiteral("B1"));

    // The leading space is kept in the stored barcode, and each row carries the user set in SetUp
    // and the terminal id.
    EXPECT_EQ(scans(), QStringLiteral("2024-03-05|AVZ|2| B1|5|Ana|mwmskt,2024-03-05|AVZ|2|B1|1|Ana|mwmskt"));
    // B1 is Apa's barcode, so "Apa|1|1" means 1 expected and 1 scanned. " B1" matches no article,
    // so its row has empty article and expected fields and 5 scanned.
    EXPECT_EQ(grid(), (QStringList{"Apa|1|1", "||5"}));
    EXPECT_EQ(sounds(), (QStringList{"beepOK.mp3", "beepOK.mp3"}));
    // The box returns to 1 after a stored scan: the first scan was typed as 5, yet the second one
    // stored 1.
    EXPECT_EQ(screen.NumberBox1->value(), 1);
    EXPECT_TRUE(screen.Edit1->text().isEmpty());
    EXPECT_TRUE(screen.Label2->text().isEmpty());
    // The current row is the line just scanned.
    EXPECT_EQ(screen.session().reconciliation().dsViewScanareStoc.currentValue(QStringLiteral("cod_bare")).toString(),
              QStringLiteral("B1"));
    // The grid's current index follows the model's current row, which is the line just scanned.
    EXPECT_EQ(screen.StringGrid1->currentIndex().row(), 0);
    EXPECT_TRUE(f.errors().isEmpty());
    EXPECT_EQ(pooledClients(f.company.name()), clientsAtThePooler(GetParam(), 2));
}

// Whatever the machine's media plugins, a scan is stored and shown. Run again
// below in a child process that has none.
TEST_F(ScanningTest, ScansThroughTheRealMediaPlayerAreStoredAndShown)
{
    // The real player in place of the recorder; played stays empty, so no sound list is compared
    // here.
    f.app().mProc.MediaPlayer1 = std::make_unique<MediaSoundPlayer>();
    open("2");
    scan(QStringLiteral("B1"));
    scan(QStringLiteral("B1"));
    EXPECT_EQ(scans(), QStringLiteral("2024-03-05|AVZ|2|B1|1|Ana|mwmskt,2024-03-05|AVZ|2|B1|1|Ana|mwmskt"));
    // Two scans of B1 add up on Apa's one line: 1 expected, 2 scanned.
    EXPECT_EQ(grid(), QStringList{QStringLiteral("Apa|1|2")});
    EXPECT_TRUE(screen.Label2->text().isEmpty()) << screen.Label2->text().toStdString();
    EXPECT_TRUE(f.errors().isEmpty());
}

// Qt's GStreamer back-end crashes when its elements are missing; the client
// must notice first, stay silent and say once what to install.
TEST(MediaPluginsTest, WithoutThemScansAreStoredSilentlyAndStandardErrorSaysWhatToInstall)
{
    // Both plugin paths point at an empty directory and the registry at a fresh file. The child
    // process thus finds no GStreamer elements and cannot reuse a registry cached elsewhere.
    const QTemporaryDir plugins;
    const QTemporaryDir registry;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GST_PLUGIN_SYSTEM_PATH_1_0"), plugins.path());
    environment.insert(QStringLiteral("GST_PLUGIN_PATH_1_0"), plugins.path());
    environment.insert(QStringLiteral("GST_REGISTRY_1_0"), registry.filePath(QStringLiteral("registry.bin")));
    // Without QT_MEDIA_BACKEND, the child's multimedia back-end is chosen as on a machine where it
    // is unset.
    environment.remove(QStringLiteral("QT_MEDIA_BACKEND"));
    QProcess child;
    child.setProcessEnvironment(environment);
    // Runs this same test binary again, filtered to the real-player test, so that test's checks
    // run in the stripped environment.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ScanningTest.ScansThroughTheRealMediaPlayerAreStoredAndShown")});
    // waitForFinished returns false if the child did not finish within 90 s.
    ASSERT_TRUE(child.waitForFinished(90'000));
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(child.readAllStandardError());

    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
    // The warning appears exactly once, however many sounds the two scans would have played.
    EXPECT_EQ(err.count(QStringLiteral("Sounds are off")), 1) << err.toStdString();
    for (const char* package : {"gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good", "gstreamer1.0-alsa"})
        EXPECT_TRUE(err.contains(QString::fromLatin1(package))) << package << "\n" << err.toStdString();
}

TEST_F(ScanningTest, ScanningTheSameBarcodeTwiceSumsItAndTheCurrentRowFollowsTheScan)
{
    open("4"); // NP: only what was scanned is listed
    scan(QStringLiteral("B2"));
    scan(QStringLiteral("B1"));
    scan(QStringLiteral("B2"));
    // Scanned B2, B1, B2 gives Bere 2 and Apa 1. The rows stay in the order Apa then Bere, while
    // the current row is Bere, the last one scanned.
    EXPECT_EQ(grid(), (QStringList{"Apa|1|1", "Bere|1|2"}));
    EXPECT_EQ(screen.session().reconciliation().dsViewScanareStoc.currentValue(QStringLiteral("articol")).toString(),
              QStringLiteral("Bere"));
    // Column 1, the expected quantity, stays visible on NP.
    EXPECT_FALSE(screen.StringGrid1->isColumnHidden(1));
}

TEST_F(ScanningTest, BlindDocumentsHideTheExpectedQuantityAndAreNotTinted)
{
    open("5"); // Inv lists every expected article
    // On Inv, column 1 is hidden at once, and the grid's expected values are still in the model:
    // "Apa|3|" has 3 expected and nothing scanned.
    EXPECT_TRUE(screen.StringGrid1->isColumnHidden(1));
    EXPECT_EQ(grid(), (QStringList{"Apa|3|", "Bere|1|"}));
    scan(QStringLiteral("B1"), 3);
    // Three scanned against three expected would normally be tinted; on a blind document, no
    // background is given at all.
    EXPECT_FALSE(screen.StringGrid1->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
    // reject closes the screen without accepting it, so the next open starts another visit, here
    // NIR 3, which hides column 1 too.
    screen.reject();
    open("3");
    EXPECT_TRUE(screen.StringGrid1->isColumnHidden(1));
}

// The grid on windows of several widths (the screen opens at 415, a
// handheld's). Where the window is narrow, the article column gives way so
// that q, qScan and a barcode are in sight, and the sideways scroll serves
// the locations, which show under the grid too.
struct WidthCase {
    // Each case is a window width on one document, with the layout expected there.
    const char* name;
    const char* document;
    int window;
    bool qShown;         // no q where the operator counts blind
    bool articleKept;    // as wide as on a desktop, 700
    bool locationsBelow; // a scroll would hide their column
};
void PrintTo(const WidthCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColumnWidthTest : public ScanningTest, public ::testing::WithParamInterface<WidthCase> {
protected:
    // The height stays at 615, and the wait ends once the grid spans the window's new width, which
    // the layout applies asynchronously.
    void resizeTo(int width)
    {
        screen.resize(width, 615);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.StringGrid1->width() == width; }, 5000));
    }
    // Pixel positions of a column's edges, taken from the header so that any hidden or narrowed
    // columns before it count.
    int start(int column) const { return screen.StringGrid1->horizontalHeader()->sectionPosition(column); }
    int end(int column) const { return start(column) + screen.StringGrid1->columnWidth(column); }
};

TEST_P(ColumnWidthTest, TheQuantitiesAreInSightAndTheScrollServesTheLocations)
{
    const WidthCase& c = GetParam();
    open(c.document);
    scan(QStringLiteral("B1"));
    // Captured at the opening width of 415, so that the last check can tell whether shrinking back
    // restores it.
    const int handheldArticle = screen.StringGrid1->columnWidth(0);
    resizeTo(c.window);
    const DataGrid& grid = *screen.StringGrid1;
    const int view = grid.viewport()->width();
    // Fixed widths whatever the window: q 55 (0 where counting is blind), qScan 55, barcode 170,
    // locations 200.
    EXPECT_EQ((QList<int>{grid.columnWidth(1), grid.columnWidth(2), grid.columnWidth(3), grid.columnWidth(4)}),
              (QList<int>{c.qShown ? 55 : 0, 55, 170, 200}));
    EXPECT_LE(end(2), view) << "qScan in sight";
    // The part of the barcode column inside the viewport must fit a thirteen-digit code in the
    // grid's own font.
    EXPECT_GE(view - start(3), grid.fontMetrics().horizontalAdvance(QStringLiteral("5941000000011")))
        << "an EAN-13 in sight";
    if (c.articleKept) {
        EXPECT_EQ(grid.columnWidth(0), 700);
    } else {
        EXPECT_LT(grid.columnWidth(0), 700);
        // When the article column shrinks, the locations column starts beyond the viewport, so
        // scrolling sideways is what reveals it.
        EXPECT_GT(start(4), view) << "the scroll is for the locations";
    }
    EXPECT_EQ(screen.lblLocMag->isVisible(), c.locationsBelow);
    // The label under the grid shows exactly when the locations column ends out of sight.
    EXPECT_EQ(end(4) > view, c.locationsBelow);
    if (c.locationsBelow) {
        EXPECT_EQ(screen.lblLocMag->text(), QStringLiteral("Locations of Apa: L1, L2"));
    }

    // Back on the handheld's width, the grid is as it opened.
    resizeTo(415);
    // Back at the handheld width, the article column returns to the width it had at opening.
    EXPECT_EQ(screen.StringGrid1->columnWidth(0), handheldArticle);
    EXPECT_TRUE(screen.lblLocMag->isVisible());
}

// Worked for Desktop: 700 + 55 + 55 + 170 is 980, and the locations end near 1180, past a viewport
// under 1000 wide, so they show below. At 1300 everything fits and the label is hidden.
INSTANTIATE_TEST_SUITE_P(Windows, ColumnWidthTest,
                         ::testing::Values(WidthCase{"Handheld", "2", 415, true, false, true},
                                           WidthCase{"HandheldCountingBlind", "5", 415, false, false, true},
                                           WidthCase{"Desktop", "2", 1000, true, true, true},
                                           WidthCase{"WideDesktop", "2", 1300, true, true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ScanningTest, OnAHandheldTheCurrentLinesLocationsShowUnderTheGrid)
{
    open("2");
    // The label follows the current line; at open, that is the document's only line, Apa, with
    // both of its M1 locations.
    EXPECT_EQ(screen.lblLocMag->text(), QStringLiteral("Locations of Apa: L1, L2"));
    scan(QStringLiteral("B3")); // Cafea, not on the document, has no location in M1
    EXPECT_EQ(screen.lblLocMag->text(), QStringLiteral("Cafea: no location in this warehouse."));
    scan(QStringLiteral("B1"));
    EXPECT_EQ(screen.lblLocMag->text(), QStringLiteral("Locations of Apa: L1, L2"));
    // Selecting a row by hand also updates the label, not only a scan: row 1 is Cafea.
    screen.StringGrid1->selectRow(1);
    EXPECT_EQ(screen.lblLocMag->text(), QStringLiteral("Cafea: no location in this warehouse."));
}

TEST_F(ScanningTest, RowsAreTintedByTheirState)
{
    open("2");
    scan(QStringLiteral("B1")); // Apa: done
    scan(QStringLiteral("B3")); // Cafea: not on the document
    const QAbstractItemModel& model = *screen.StringGrid1->model();
    // Reads the background brush of a row's first cell; each state gets its own colour.
    const auto tint = [&](int row) { return model.index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color(); };
    EXPECT_EQ(tint(0), QColor(0xD9, 0xF2, 0xD9));
    EXPECT_EQ(tint(1), QColor(0xF8, 0xD0, 0xD0));
    scan(QStringLiteral("B1")); // Apa: over
    // The same Apa row changes colour once its scanned count passes the expected 1.
    EXPECT_EQ(tint(0), QColor(0xFF, 0xE0, 0xB3));
    screen.reject();
    open("1");
    EXPECT_FALSE(model.index(0, 0).data(Qt::BackgroundRole).isValid()); // nothing scanned yet
}

// A refused scan on AVZ 2, whose quantity was typed as 5.
TEST_P(ScanningRouteTest, ARefusalShowsTheServersWordsKeepsTheQuantityAndStoresNothing)
{
    open("2");
    scan(QStringLiteral("REFUZ"), 5);
    // The label shows the server's message text itself.
    EXPECT_EQ(screen.Label2->text(), QStringLiteral("Codul REFUZ nu este pe documentul 2"));
    EXPECT_EQ(sounds(), QStringList{QStringLiteral("beepERR.mp3")});
    // The typed 5 is put back after the refusal, instead of the 1 a stored scan leaves.
    EXPECT_EQ(screen.NumberBox1->value(), 5);
    EXPECT_EQ(scans(), QString());
    EXPECT_TRUE(screen.Edit1->text().isEmpty());
    EXPECT_TRUE(f.errors().isEmpty());
    // The next scan goes through with the kept quantity, and clears the message.
    scan(QStringLiteral("B1"));
    // The kept 5 is what B1 is stored with.
    EXPECT_EQ(scans(), QStringLiteral("2024-03-05|AVZ|2|B1|5|Ana|mwmskt"));
    EXPECT_TRUE(screen.Label2->text().isEmpty());
    EXPECT_EQ(pooledClients(f.company.name()), clientsAtThePooler(GetParam(), 2));
}

TEST_F(ScanningTest, AScanWhoseConnectionBreaksBeforeItsCommitIsKeptAndSentAgainOnce)
{
    open("2");
    // The first try's backend dies while the row is written: nothing stored.
    f.company.exec(QStringLiteral(
        "create sequence attempts;"
        "create function drop_connection() returns trigger language plpgsql as $$ begin "
        "  if nextval('attempts') = 1 then perform pg_terminate_backend(pg_backend_pid()); end if; return new; end $$;"
        "create trigger drop_connection before insert on doc_poz_marfa_tm for each row "
        "execute function drop_connection();"));
    scan(QStringLiteral("B1"));
    // A last_value of 2 means exactly one resend: the cut try and the one that stored.
    EXPECT_EQ(f.company.scalar(QStringLiteral("select last_value from attempts")), QStringLiteral("2"));
    EXPECT_EQ(scans(), QStringLiteral("2024-03-05|AVZ|2|B1|1|Ana|mwmskt"));
    // Kept, heard as kept, then stored.
    EXPECT_EQ(sounds(), (QStringList{"beepAsteapta.wav", "beepOK.mp3"}));
    EXPECT_EQ(grid(), (QStringList{"Apa|1|1"}));
    // The waiting notice is hidden again once nothing is kept.
    EXPECT_FALSE(screen.lblAsteapta->isVisible());
}

// The company connection runs through a proxy that breaks the link on cue,
// with a one-second response time-out; the sender tries again after at most
// a second.
class BadLinkTest : public ScanningTest {
protected:
    using Fault = devtools::FaultProxy::Fault;

    // A one-second response time-out and retry ceiling keep each fault short. The route defaults
    // to Direct, and SettlingTest passes its own.
    explicit BadLinkTest(Route route = Route::Direct)
        : ScanningTest({.extraSettings = QStringLiteral("\n[database]\nresponseTimeoutSeconds=1\nretryMaxSeconds=1\n"),
                        .route = route})
    {
    }

    // After the base set-up, conNuv is pointed at the proxy's port, and AVZ 2 is opened, so every
    // test starts on the scanning screen.
    void SetUp() override
    {
        ScanningTest::SetUp();
        f.app().dmCon.conNuv.setPort(link.port());
        open("2");
    }

    // Counted on the fixture's own connection, which does not pass the proxy, so it works while
    // the link is down.
    int stored() const { return f.company.count(QStringLiteral("select count(*) from doc_poz_marfa_tm")); }

    // Types a code and Enter, as a scanner does, without waiting for the server.
    void type(const QString& barcode)
    {
        QTest::keyClicks(screen.Edit1, barcode);
        QTest::keyClick(screen.Edit1, Qt::Key_Return);
    }

    // After any fault, once the link is back: the next scan goes through,
    // and no wait cursor was left behind.
    void expectTheNextScanGoesThrough()
    {
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        link.restore();
        waitForOutcomes();
        const int before = stored();
        played.clear();
        scan(QStringLiteral("B2"));
        EXPECT_EQ(stored(), before + 1) << screen.Label2->text().toStdString();
        EXPECT_EQ(sounds(), QStringList{QStringLiteral("beepOK.mp3")});
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    // Declared in the derived class, so it is built after the base's f, whose appServer() it reads
    // for the host and port.
    devtools::FaultProxy link{f.appServer().host.toStdString(), f.appServer().port};
};

// Through a pooler too: the settling question reaches the server on
// whichever server connection the pooler lends.
class SettlingTest : public BadLinkTest, public ::testing::WithParamInterface<Route> {
protected:
    SettlingTest() : BadLinkTest(GetParam()) {}
};
INSTANTIATE_TEST_SUITE_P(Routes, SettlingTest, ::testing::ValuesIn(kRoutes), ::testing::PrintToStringParamName());

TEST_P(SettlingTest, ACommitWhoseAnswerIsLostIsSettledByTheServerAndStoredOnce)
{
    struct Case {
        const char* what;
        Fault fault;
        const char* label;
    };
    // Both faults cut the link around the commit, but they differ in whether the server committed.
    // The label is empty when the scan was simply sent again.
    const Case cases[] = {
        // Committed: the server says so.
        {"cut after the server committed", Fault::CutAfterCommitAnswer,
         "The connection dropped, but the scan was stored."},
        // Never committed: the server says so, and it is sent again.
        {"cut before the commit reached the server", Fault::CutBeforeCommit, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty table, so stored() == 1 means the scan was stored exactly
        // once.
        f.company.exec(QStringLiteral("truncate doc_poz_marfa_tm"));
        played.clear();
        link.arm(c.fault);
        scan(QStringLiteral("B1"));
        // Proves the armed fault was actually hit, so the case did not pass on a clean link.
        EXPECT_TRUE(link.fired());
        EXPECT_EQ(stored(), 1);
        EXPECT_EQ(screen.Label2->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(sounds(), QStringList{QStringLiteral("beepOK.mp3")});
        EXPECT_EQ(grid(), QStringList{QStringLiteral("Apa|1|1")});
        EXPECT_TRUE(f.errors().isEmpty()) << f.errors().join('\n').toStdString();
        expectTheNextScanGoesThrough();
    }
}

TEST_F(BadLinkTest, AScanInDoubtWhileTheServerCannotBeAskedWaitsAndIsSettledOnceItCan)
{
    // The link stays down after the cut: the server cannot be asked.
    link.arm(Fault::CutBeforeCommit, devtools::FaultProxy::Afterwards::Refuse);
    // typed, not scanned, because waitForOutcomes would not end while the server stays
    // unreachable.
    type(QStringLiteral("B1"));
    // The wait is on offline rather than quiet, since the scan stays kept while the link refuses.
    ASSERT_TRUE(QTest::qWaitFor([this] { return f.app().scans.offline(); }, 10000));
    EXPECT_EQ(sounds(), QStringList{QStringLiteral("beepAsteapta.wav")});
    EXPECT_EQ(screen.Label2->text(), QStringLiteral("Kept on this terminal: it is sent once the network is back."));
    EXPECT_TRUE(screen.lblAsteapta->text().startsWith(QLatin1String("1 scan waits for the network.")))
        << screen.lblAsteapta->text().toStdString();
    // Neither closing button counts it as done.
    QTest::mouseClick(screen.ButtonTerminareScanare, Qt::LeftButton);
    EXPECT_TRUE(screen.isVisible());
    // The button is refused while a scan of this document is still kept; the screen stays open
    // with this message.
    EXPECT_EQ(screen.Label2->text(),
              QStringLiteral("1 scan of this document is not stored yet: it can be closed once the server has it."));

    // The link is back: the server says it never committed, so it is sent again.
    link.restore();
    waitForOutcomes();
    // Sent again after the server said it had not committed, so exactly one row is stored.
    EXPECT_EQ(scans(), QStringLiteral("2024-03-05|AVZ|2|B1|1|Ana|mwmskt"));
    EXPECT_EQ(sounds(), (QStringList{"beepAsteapta.wav", "beepOK.mp3"}));
    EXPECT_EQ(grid(), QStringList{QStringLiteral("Apa|1|1")});
    EXPECT_FALSE(screen.lblAsteapta->isVisible());
}

TEST_F(BadLinkTest, AnEarlierScanOfAnotherDocumentIsToldWithItsDocument)
{
    // The scan of AVZ 2 is kept while the link is down. The screen is then closed before the link
    // comes back.
    link.arm(Fault::CutBeforeCommit, devtools::FaultProxy::Afterwards::Refuse);
    type(QStringLiteral("B1"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return f.app().scans.offline(); }, 10000));
    screen.reject();
    link.restore();
    waitForOutcomes();
    EXPECT_EQ(stored(), 1);
    open("4");
    // Its outcome arrives while no screen is open, so it is told on the next screen with its own
    // barcode and document: AVZ 2 here, while NP 4 is open.
    EXPECT_EQ(screen.Label2->text(), QStringLiteral("Earlier scan of B1 (AVZ 2): stored."));
}

TEST_F(BadLinkTest, ASilentLinkKeepsTheScanUntilTheLinkIsBack)
{
    scan(QStringLiteral("B1"));
    ASSERT_EQ(stored(), 1);
    // From here the proxy is silent, so no answer comes instead of a refused connection.
    link.blackHole();
    played.clear();
    type(QStringLiteral("B1"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return f.app().scans.offline(); }, 10000));
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(sounds(), QStringList{QStringLiteral("beepAsteapta.wav")});
    // What happened and what to do first; the cause after it.
    EXPECT_TRUE(screen.lblAsteapta->text().startsWith(
        QLatin1String("1 scan waits for the network. The database server cannot be reached now; scanning goes on.\n")))
        << screen.lblAsteapta->text().toStdString();
    expectTheNextScanGoesThrough();
    // Three rows: the first B1, the B1 kept while the link was silent and then sent, and B2.
    EXPECT_EQ(stored(), 3);
}

TEST_F(BadLinkTest, ALinkResetWhileTheRowIsWrittenIsSentAgainOnce)
{
    // Each insert sleeps half a second inside the trigger, giving the reset a window while the row
    // is written.
    f.company.exec(QStringLiteral(
        "create function slow_scan() returns trigger language plpgsql as $$ begin "
        "  perform pg_sleep(0.5); return new; end $$;"
        "create trigger slow_scan before insert on doc_poz_marfa_tm for each row execute function slow_scan();"));
    type(QStringLiteral("B1"));
    // 200 ms lands inside the trigger's 500 ms sleep, so the reset hits an open transaction.
    QTest::qWait(200);
    link.resetAll();
    waitForOutcomes();
    EXPECT_EQ(stored(), 1);
    // The first sound marks the scan as kept, and the second comes when it is sent again and
    // stored.
    EXPECT_EQ(sounds(), (QStringList{"beepAsteapta.wav", "beepOK.mp3"}));
    // Dropped before the recovery check, so that check's scan is not slowed.
    f.company.exec(QStringLiteral("drop trigger slow_scan on doc_poz_marfa_tm;"));
    expectTheNextScanGoesThrough();
}

TEST_F(BadLinkTest, AResetIdleLinkIsReplacedUnnoticed)
{
    scan(QStringLiteral("B1"));
    // The link is reset while idle, between two scans, so the next scan meets a dead connection
    // before sending anything.
    link.resetAll();
    played.clear();
    scan(QStringLiteral("B1"));
    EXPECT_EQ(stored(), 2);
    EXPECT_TRUE(screen.Label2->text().isEmpty()) << screen.Label2->text().toStdString();
    EXPECT_EQ(sounds(), QStringList{QStringLiteral("beepOK.mp3")});
}

// A silent link for 20 s, five scans meanwhile: the box is ready after each
// Enter, and all five reach the server, once each and in order, soon after
// the link is back.
TEST_F(BadLinkTest, ScansMadeInADeadZoneAreStoredOnceInOrderWhenTheLinkIsBack)
{
    scan(QStringLiteral("B1"));
    link.blackHole();
    const QStringList codes{"D1", "D2", "B1", "D3", "D4"};
    for (const QString& code : codes) {
        QElapsedTimer enter;
        QTest::keyClicks(screen.Edit1, code);
        enter.start();
        QTest::keyClick(screen.Edit1, Qt::Key_Return);
        // Ready for the next code before the server could have answered.
        EXPECT_LT(enter.elapsed(), 1000) << code.toStdString();
        EXPECT_TRUE(screen.Edit1->text().isEmpty());
        EXPECT_EQ(screen.focusWidget(), screen.Edit1);
        // Four seconds after each of the five codes makes about twenty seconds of silent link.
        QTest::qWait(4000);
    }
    EXPECT_EQ(stored(), 1);
    EXPECT_TRUE(screen.lblAsteapta->text().startsWith(QLatin1String("5 scans wait for the network.")))
        << screen.lblAsteapta->text().toStdString();
    // The line of a barcode still waiting is tinted as such, and not counted.
    const QAbstractItemModel& model = *screen.StringGrid1->model();
    // Row 0 is Apa, holding a B1 that is still kept: tinted as waiting, and its scanned count
    // stays 1.
    EXPECT_EQ(model.index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xD0, 0xE4, 0xF8));
    EXPECT_EQ(grid(), QStringList{QStringLiteral("Apa|1|1")});

    QElapsedTimer back;
    back.start();
    link.restore();
    // All six rows are expected within five seconds of the link's return; the time taken is
    // printed for reference.
    ASSERT_TRUE(QTest::qWaitFor([this] { return stored() == 6; }, 5000)) << stored();
    std::printf("all five stored %lld ms after the link came back\n", back.elapsed());
    waitForOutcomes();
    // Ordering by length, then id, puts the kept scans after the first B1, in typing order.
    EXPECT_EQ(f.company.scalar(QStringLiteral(
                  "select string_agg(cod_bare, ',' order by length(id_tranz), id_tranz) from doc_poz_marfa_tm")),
              QStringLiteral("B1,D1,D2,B1,D3,D4"));
    EXPECT_FALSE(screen.lblAsteapta->isVisible());
    EXPECT_TRUE(screen.Label2->text().isEmpty()) << screen.Label2->text().toStdString(); // nothing kept any more
    EXPECT_EQ(sounds().count(QStringLiteral("beepOK.mp3")), 6);
    // Apa now counts both B1 scans, and each of D1 to D4 has its own row with no article.
    EXPECT_EQ(grid(), (QStringList{"Apa|1|2", "||1", "||1", "||1", "||1"}));
}

TEST_F(ScanningTest, FiftyCodesTypedBackToBackAreEachStoredOnceInTheirOrder)
{
    open("2");
    QStringList typed;
    for (int i = 1; i <= 50; ++i) {
        // Zero-padded to two digits: C01 to C50.
        typed << QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
        QTest::keyClicks(screen.Edit1, typed.back());
        QTest::keyClick(screen.Edit1, Qt::Key_Return);
        // The box is empty right after each Return, before any outcome, so the next code starts
        // clean.
        EXPECT_TRUE(screen.Edit1->text().isEmpty());
    }
    waitForOutcomes();
    // Joining with "|1," and adding "|1" gives "C01|1,C02|1,…,C50|1", each code once with quantity
    // 1, in typing order.
    EXPECT_EQ(f.company.scalar(
                  QStringLiteral("select string_agg(cod_bare || '|' || cant, ',' order by length(id_tranz), id_tranz) "
                                 "from doc_poz_marfa_tm")),
              typed.join(QStringLiteral("|1,")) + QStringLiteral("|1"));
    EXPECT_EQ(sounds(), QStringList(50, QStringLiteral("beepOK.mp3")));
    // 51 rows: the expected Apa line and one row for each unknown code.
    EXPECT_EQ(grid().size(), 51); // the expected line and each code's own
    EXPECT_TRUE(f.errors().isEmpty());
}

// A scanner types blind and fast on a slow link while another terminal
// scans the same document: once every outcome is in, the grid, built from
// the rows each scan changed, is what reading the whole document shows.
TEST_F(BadLinkTest, CodesTypedBackToBackOnASlowLinkLeaveTheGridAsTheWholeDocument)
{
    link.setDelay(std::chrono::milliseconds(15));
    const QStringList codes{QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B1"), QStringLiteral("X7"),
                            QStringLiteral("B3"), QStringLiteral("B9"), QStringLiteral("B1")};
    // Every sixth typed code (i = 5, 11, 17, 23, 29), another terminal inserts codes[i / 6] with
    // quantity 2, giving 5 rows: B1, B2, B1, X7, B3. The total is therefore 35 + 5.
    for (int i = 0; i < 35; ++i) {
        type(codes[i % codes.size()]);
        if (i % 6 == 5)
            f.company.exec(QStringLiteral("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, emitent, cod_bare, "
                                          "cant) values ('2024-03-05', 'AVZ', '2', 'Ion', '%1', 2)")
                               .arg(codes[(i / 6) % codes.size()]));
    }
    waitForOutcomes();
    EXPECT_EQ(stored(), 35 + 5);
    // One more, with the others' scans all in before it.
    scan(QStringLiteral("B2"));
    // The same reconciliation query, declared and run in full on conNuv. Its rows in a
    // three-column grid like the screen's give the reference.
    db::Query whole(QStringLiteral("dsViewScanareStoc"), f.app().dmCon.conNuv);
    declareReconciliation(whole);
    whole.param(QStringLiteral("pDataDoc")).setValue(QDate(2024, 3, 5));
    whole.param(QStringLiteral("pTipDoc")).setValue(QStringLiteral("AVZ"));
    whole.param(QStringLiteral("pNrDoc")).setValue(QStringLiteral("2"));
    whole.open();
    const DataGrid wholeGrid(
        whole, {{QStringLiteral("articol")}, {QStringLiteral("cant")}, {QStringLiteral("cant_scanata")}}, nullptr);
    EXPECT_EQ(grid(), gridRows(*wholeGrid.model()));
    EXPECT_TRUE(f.errors().isEmpty()) << f.errors().join('\n').toStdString();
}

// A DBA's lock holds the reconciliation read past the deadline: the scan,
// committed and answered at once, is heard and shown stored; the grid keeps
// the whole document as it was, never a part of it.
TEST_F(BadLinkTest, AReadHeldBehindALockLeavesTheCommittedScanStoredAndTheGridWhole)
{
    scan(QStringLiteral("B1"));
    ASSERT_EQ(grid(), QStringList{QStringLiteral("Apa|1|1")});
    AdminConnection dba(f.company.settings());
    // Holding an exclusive lock on locatie_art inside an open transaction blocks every read of
    // that table until the rollback.
    dba.exec(QStringLiteral("begin; lock table locatie_art in access exclusive mode"));
    played.clear();
    // The insert does not touch locatie_art, so it commits at once; the read that follows waits
    // past the one-second time-out.
    scan(QStringLiteral("B1"));
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(sounds(), QStringList{QStringLiteral("beepOK.mp3")});
    EXPECT_EQ(screen.Label2->text(), QStringLiteral("The list could not be refreshed; it shows what the server had "
                                                    "before.\nThe database server did not answer within 1 s. Check "
                                                    "the network connection."));
    // The grid keeps the earlier read whole, and the stored second B1 is not added to it.
    EXPECT_EQ(grid(), QStringList{QStringLiteral("Apa|1|1")});
    EXPECT_FALSE(screen.lblAsteapta->isVisible());

    dba.exec(QStringLiteral("rollback"));
    played.clear();
    scan(QStringLiteral("B1"));
    EXPECT_EQ(stored(), 3);
    // After the rollback, a fresh read counts all three B1 scans.
    EXPECT_EQ(grid(), QStringList{QStringLiteral("Apa|1|3")});
    EXPECT_TRUE(screen.Label2->text().isEmpty()) << screen.Label2->text().toStdString();
}

TEST_F(ScanningTest, AScanTheJournalCannotKeepIsRefusedAloudAndNeverSent)
{
    open("2");
    scan(QStringLiteral("B1"));
    played.clear();
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit full = previous;
    full.rlim_cur = 0; // a full disk: no file may grow
    setrlimit(RLIMIT_FSIZE, &full);
    QTest::keyClicks(screen.Edit1, QStringLiteral("B2"));
    QTest::keyClick(screen.Edit1, Qt::Key_Return);
    // Restored right after Return, so only the journal write of this B2 is affected, and waiting
    // for outcomes afterwards can write again.
    setrlimit(RLIMIT_FSIZE, &previous);
    waitForOutcomes();

    EXPECT_TRUE(screen.Label2->text().startsWith(QLatin1String(
        "The scan of B2 could not be kept on this terminal, so it was not taken: scan it again once the journal "
        "can be written.\nThe scan journal ")))
        << screen.Label2->text().toStdString();
    EXPECT_EQ(sounds(), QStringList{QStringLiteral("beepERR.mp3")});
    EXPECT_TRUE(screen.Edit1->text().isEmpty());
    EXPECT_TRUE(f.errors().isEmpty());
    EXPECT_EQ(scans(), QStringLiteral("2024-03-05|AVZ|2|B1|1|Ana|mwmskt"));
    // The same code scanned again, once the journal can be written, is stored: two rows in all.
    scan(QStringLiteral("B2"));
    EXPECT_EQ(f.company.count(QStringLiteral("select count(*) from doc_poz_marfa_tm")), 2);
}

TEST_F(ScanningTest, TheBarcodeBoxConfirmsOnlyChangedText)
{
    open("2");
    QTest::keyClick(screen.Edit1, Qt::Key_Return); // empty and untouched: nothing
    EXPECT_TRUE(sounds().isEmpty());

    // Typing B and deleting it leaves the box empty but changed. Return therefore confirms, and
    // the empty code is refused.
    QTest::keyClicks(screen.Edit1, QStringLiteral("B"));
    QTest::keyClick(screen.Edit1, Qt::Key_Backspace);
    QTest::keyClick(screen.Edit1, Qt::Key_Return);
    // An empty code that was refused stays unconfirmed, so a second Return says it again and beeps
    // again.
    QTest::keyClick(screen.Edit1, Qt::Key_Return); // still unconfirmed: said again
    // On the screen and aloud, never in a box that would take the next code.
    EXPECT_EQ(screen.Label2->text(), QStringLiteral("completati codBare !"));
    EXPECT_EQ(sounds(), (QStringList{"beepERR.mp3", "beepERR.mp3"}));
    EXPECT_TRUE(f.errors().isEmpty());

    played.clear();
    scan(QStringLiteral("B1"));
    EXPECT_EQ(scans(), QStringLiteral("2024-03-05|AVZ|2|B1|1|Ana|mwmskt"));
    QTest::keyClick(screen.Edit1, Qt::Key_Return); // emptied by the scan: counts as confirmed
    EXPECT_EQ(sounds(), QStringList{QStringLiteral("beepOK.mp3")});

    // "OK" after typing: leaving the box confirms the code, then focus comes back.
    QTest::keyClicks(screen.Edit1, QStringLiteral("B1"));
    // Focus moves to the button first, as a tap on it would, so the box loses focus before the
    // click.
    screen.Button1->setFocus();
    QTest::mouseClick(screen.Button1, Qt::LeftButton);
    waitForOutcomes();
    EXPECT_EQ(f.company.count(QStringLiteral("select count(*) from doc_poz_marfa_tm")), 2);
    // After the click, focus comes back to the barcode box for the next code.
    EXPECT_EQ(screen.focusWidget(), screen.Edit1);
}

// The error box takes the focus from the box whose handler raised.
class FocusTakingRecorder : public ErrorReporter {
public:
    // Records each message and then moves focus to another widget, as a modal error box would when
    // it takes the focus.
    FocusTakingRecorder(QWidget& elsewhere, QStringList& messages) : elsewhere_(elsewhere), messages_(messages) {}
    void showError(const QString& text) override
    {
        messages_ << text;
        elsewhere_.setFocus();
    }

private:
    QWidget& elsewhere_;
    QStringList& messages_;
};

// The handler always throws. When the reporter moves focus away, that focus-out must not run the
// handler a second time, so it runs once and gives one message.
TEST(ConfirmEditTest, LosingFocusToTheErrorBoxIsNoSecondConfirmation)
{
    ErrorHandler errors;
    QWidget window;
    auto* edit = new ConfirmEdit(errors, &window);
    auto* elsewhere = new QLineEdit(&window);
    QStringList messages;
    errors.setReporter(std::make_unique<FocusTakingRecorder>(*elsewhere, messages));
    int confirmed = 0;
    edit->setOnConfirm([&](const QString&) {
        ++confirmed;
        throw Error(QStringLiteral("completati codBare !"));
    });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("B"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("completati codBare !")});
}

// A scanner types its next code into whatever the box still holds.
TEST_F(ScanningTest, ABarcodeLongerThanItsColumnIsRefusedAloudAndTheNextScanStartsClean)
{
    open("2");
    // 49 characters, one more than a scan can hold.
    scan(QString(49, QLatin1Char('7')));
    // Said on the screen, never in a box that would take the next code.
    EXPECT_TRUE(f.errors().isEmpty());
    EXPECT_EQ(screen.Label2->text(), QStringLiteral("The barcode 7777777777777777… has 49 characters, more than the 48 "
                                                    "a scan can hold: it was not taken."));
    EXPECT_EQ(sounds(), QStringList{QStringLiteral("beepERR.mp3")});
    EXPECT_TRUE(screen.Edit1->text().isEmpty());
    EXPECT_EQ(scans(), QString());

    scan(QStringLiteral("B1"));
    const QString longest(48, QLatin1Char('7'));
    scan(longest);
    // Exactly 48 characters is stored as typed, after the B1.
    EXPECT_EQ(scans(),
              QStringLiteral("2024-03-05|AVZ|2|B1|1|Ana|mwmskt,2024-03-05|AVZ|2|%1|1|Ana|mwmskt").arg(longest));
    EXPECT_EQ(sounds(), (QStringList{"beepERR.mp3", "beepOK.mp3", "beepOK.mp3"}));
    EXPECT_TRUE(f.errors().isEmpty());
}

struct PanelCase {
    const char* name;
    const char* document;
    // SQL run before the document is opened, so the screen opens with these scans already on the
    // server.
    const char* scansBefore; // inserted before the screen shows
    bool input, end, mark;
    const char* status;
};
void PrintTo(const PanelCase& c, std::ostream* os)
{
    *os << c.name;
}

class PanelStateTest : public ScanningTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelStateTest, AtShow)
{
    const PanelCase& c = GetParam();
    f.company.exec(QString::fromLatin1(c.scansBefore));
    open(c.document);
    EXPECT_EQ(panels(), (Panels{c.input, c.end, c.mark}));
    EXPECT_EQ(screen.Label3->text(), QString::fromLatin1(c.status));
}

// AVZ 1 expects Apa 2 and Bere 1. With B1 2 and B2 1 already scanned, it opens complete, offering
// only mark-printed with status "nelistat". AVZ 2, ended by hand, shows input and end-scanning.
INSTANTIATE_TEST_SUITE_P(
    States, PanelStateTest,
    ::testing::Values(PanelCase{"StopsByItselfIncomplete", "1", "", true, false, false, ""},
                      PanelCase{
                          "StopsByItselfComplete", "1",
                          "insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare, cant, emitent) "
                          "values ('2024-03-05', 'AVZ', '1', 'B1', 2, 'x'), ('2024-03-05', 'AVZ', '1', 'B2', 1, 'x');",
                          false, false, true, "nelistat"},
                      PanelCase{"NirWithoutScansIsComplete", "3", "", false, false, true, "nelistat"},
                      PanelCase{"EndedByHand", "2", "", true, true, false, ""}),
    [](const auto& param) { return std::string(param.param.name); });

struct FailedShowCase {
    const char* name;
    // The document opened first, and whatever panel its visit ended in.
    const char* previous; // the document of the visit before, left in its closing state
    const char* scansBefore;
    const char* document; // the one whose reconciliation cannot be read
    const char* gridAfterScan;
    // The panel the failed document should get back after its first stored scan.
    bool endedByHand; // the document's own panel, back once its grid is read
};
void PrintTo(const FailedShowCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedShowTest : public ScanningTest, public ::testing::WithParamInterface<FailedShowCase> {};

// Nothing of the visit before may stamp a document that was never completed.
TEST_P(FailedShowTest, LeavesOnlyTheScanInputAndAnEmptyGrid)
{
    const FailedShowCase& c = GetParam();
    f.company.exec(QString::fromLatin1(c.scansBefore));
    open(c.previous);
    ASSERT_FALSE(grid().isEmpty());
    screen.reject();

    // Renaming the table makes every reconciliation read fail until it is renamed back.
    f.company.exec(QStringLiteral("alter table locatie_art rename to locatie_art_away;"));
    played.clear();
    open(c.document);
    EXPECT_TRUE(f.errors().isEmpty());
    EXPECT_TRUE(screen.Label2->text().startsWith(QLatin1String(
        "The document's list could not be read; scanning goes on, and the list comes with the next scan.\n")))
        << screen.Label2->text().toStdString();
    EXPECT_TRUE(screen.Label2->text().contains(QStringLiteral("locatie_art")));
    EXPECT_EQ(sounds(), QStringList{QStringLiteral("beepERR.mp3")});
    played.clear();
    // Only scan input shows: neither the end nor the mark panel carries over from the visit
    // before.
    EXPECT_EQ(panels(), (Panels{true, false, false}));
    EXPECT_EQ(grid(), QStringList());
    EXPECT_TRUE(screen.Label1->text().startsWith(QStringLiteral("AVZ %1 din ").arg(c.document)));

    // Once the server reads it again, the next scan is stored and shown.
    f.company.exec(QStringLiteral("alter table locatie_art_away rename to locatie_art;"));
    scan(QStringLiteral("B1"));
    EXPECT_EQ(
        f.company.count(QStringLiteral("select count(*) from doc_poz_marfa_tm where nr_doc = '%1'").arg(c.document)),
        1);
    EXPECT_EQ(grid(), QString::fromLatin1(c.gridAfterScan).split(QLatin1Char(',')));
    EXPECT_EQ(sounds(), QStringList{QStringLiteral("beepOK.mp3")});
    EXPECT_TRUE(screen.Label2->text().isEmpty()) << screen.Label2->text().toStdString();
    // The end-scanning panel comes back only for a document ended by hand, once its grid has been
    // read.
    EXPECT_EQ(panels(), (Panels{true, c.endedByHand, false}));
}

// After AVZ 1, already complete and offering mark-printed, AVZ 2 fails, then reads "Apa|1|1".
// After AVZ 2 (end panel), AVZ 1 fails, then reads "Apa|2|1,Bere|1|".
INSTANTIATE_TEST_SUITE_P(
    AfterAVisit, FailedShowTest,
    ::testing::Values(
        FailedShowCase{"ThatOfferedMarkingPrinted", "1",
                       "insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare, cant, emitent) "
                       "values ('2024-03-05', 'AVZ', '1', 'B1', 2, 'x'), ('2024-03-05', 'AVZ', '1', 'B2', 1, 'x');",
                       "2", "Apa|1|1", true},
        FailedShowCase{"ThatOfferedEndingByHand", "2", "", "1", "Apa|2|1,Bere|1|", false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ScanningTest, AStoredScanWhoseListCannotBeReadIsStillHeardAsStored)
{
    open("2");
    // The table is renamed after open, so only the read after the scan fails, not the opening one.
    f.company.exec(QStringLiteral("alter table locatie_art rename to locatie_art_away;"));
    scan(QStringLiteral("B1"));
    EXPECT_EQ(scans(), QStringLiteral("2024-03-05|AVZ|2|B1|1|Ana|mwmskt"));
    // No error sound: it would have the operator scan the goods again.
    EXPECT_EQ(sounds(), QStringList{QStringLiteral("beepOK.mp3")});
    EXPECT_EQ(screen.Label2->text(), QStringLiteral("The list could not be refreshed; it shows what the server had "
                                                    "before.\nrelation \"locatie_art\" does not exist"));
    EXPECT_TRUE(f.errors().isEmpty()) << f.errors().join('\n').toStdString();
}

TEST_F(ScanningTest, AScanThatCompletesTheDocumentOffersMarkingItPrinted)
{
    open("1");
    // 4 Apa scanned against an expected 2 Apa and 1 Bere: the totals never match, so the mark
    // panel does not appear.
    scan(QStringLiteral("B1"), 4); // 4 scanned, 3 expected: over never completes
    EXPECT_EQ(panels(), (Panels{true, false, false}));
    screen.reject();
    // Cleared so that the second visit starts from no scans.
    f.company.exec(QStringLiteral("delete from doc_poz_marfa_tm"));
    played.clear();
    open("1");
    scan(QStringLiteral("B1"), 2);
    EXPECT_EQ(panels(), (Panels{true, false, false}));
    // Apa 2 and Bere 1 now equal what is expected: the input hides, the mark panel appears, and
    // the completing scan plays its own cue.
    scan(QStringLiteral("B2"));
    EXPECT_EQ(panels(), (Panels{false, false, true}));
    EXPECT_EQ(screen.Label3->text(), QStringLiteral("nelistat"));
    EXPECT_EQ(sounds(), (QStringList{"beepOK.mp3", "beepOK.mp3", "beepGata.mp3"}));
}

TEST_F(ScanningTest, EndingByHandNeverCompletesOnAScan)
{
    open("2");
    scan(QStringLiteral("B1"));
    EXPECT_EQ(panels(), (Panels{true, true, false}));
    EXPECT_EQ(sounds(), QStringList{QStringLiteral("beepOK.mp3")});
}

struct ClosingCase {
    const char* name;
    const char* document;
    const char* stampedColumn;
    const char* scansBefore;
};
void PrintTo(const ClosingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClosingTest : public ScanningTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingTest, StampsTheServersClockClosesWithOkAndReloadsTheList)
{
    const ClosingCase& c = GetParam();
    f.company.exec(QString::fromLatin1(c.scansBefore));
    open(c.document);
    const int before = f.app().dmWMS.dsDocWMS.rowCount();
    // The mark-printed button stamps data_listare, and the end-scanning button stamps
    // data_sf_scanare.
    QPushButton* button = QString::fromLatin1(c.stampedColumn) == QLatin1String("data_listare")
                              ? screen.Button2
                              : screen.ButtonTerminareScanare;
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(screen.result(), QDialog::Accepted);
    EXPECT_TRUE(screen.pRezolvat);
    // Compared with the server's now(), so the stamp must come from the server's clock within the
    // last minute.
    EXPECT_EQ(f.company.count(QStringLiteral("select count(*) from doc where nr_doc = '%1' and %2 > now() - "
                                             "interval '1 minute'")
                                  .arg(c.document, c.stampedColumn)),
              1);
    // Stamped documents leave the view: the reloaded list no longer has it.
    EXPECT_EQ(f.app().dmWMS.dsDocWMS.rowCount(), before - 1);
    EXPECT_TRUE(f.errors().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, ClosingTest,
                         ::testing::Values(ClosingCase{"MarkPrinted", "3", "data_listare", ""},
                                           ClosingCase{"EndScanning", "2", "data_sf_scanare", ""}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ScanningTest, ClosingTheWindowOtherwiseDoesNotReloadTheList)
{
    open("2");
    // A new document for the same work point, inserted while the screen is open.
    f.company.exec(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru) values "
                                  "('2024-03-06', 'AVZ', '9', 'PL1');"));
    const int before = f.app().dmWMS.dsDocWMS.rowCount();
    screen.reject();
    // Closed without accepting, so pRezolvat stays false and the list is not searched again.
    EXPECT_FALSE(screen.pRezolvat);
    EXPECT_EQ(f.app().dmWMS.dsDocWMS.rowCount(), before);
    QTest::mouseClick(list.ButtonCauta, Qt::LeftButton);
    // Only a new search brings in the inserted document.
    EXPECT_EQ(f.app().dmWMS.dsDocWMS.rowCount(), before + 1);
}

TEST_F(ScanningTest, ADocumentThatLeftTheViewCannotBeScanned)
{
    ASSERT_TRUE(f.app().dmWMS.dsDocWMS.locate(QStringLiteral("nr_doc"), QStringLiteral("2")));
    // Cancelled on the server after the list was loaded, so the document is still selected but no
    // longer available.
    f.company.exec(QStringLiteral("update doc set data_anulare = now() where nr_doc = '2';"));
    QTest::mouseClick(list.ButtonScaneaza, Qt::LeftButton);
    EXPECT_EQ(f.errors(), QStringList{QStringLiteral("Document indisponibil pentru scanare ! Apasati \"Cauta\"")});
    EXPECT_FALSE(screen.isVisible());
}

class DocumentListTest : public ::testing::TestWithParam<Route> {};

INSTANTIATE_TEST_SUITE_P(Routes, DocumentListTest, ::testing::ValuesIn(kRoutes), ::testing::PrintToStringParamName());

TEST_P(DocumentListTest, ScanBeforeTheFirstSearchIsRefusedAndTheListIsThisWorkPointsNewestFirst)
{
    AppFixture f({.route = GetParam()});
    // Dates still read right when the server's own style is another one.
    f.company.exec(companySql() +
                   QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru) values "
                                  "('2024-03-06', 'AVZ', '10', 'PL1'), ('2024-03-06', 'AVZ', '9', 'PL1');"
                                  "alter database %1 set datestyle = 'SQL, DMY';")
                       .arg(f.company.name()));
    f.targetCompany();
    f.app().dmWMS.dsDocWMS.param(QStringLiteral("pEuPL")).setValue(QStringLiteral("PL1"));
    TmDocActiveWMS& list = f.app().mDocActiveWMS;
    list.show();
    EXPECT_EQ(list.focusWidget(), list.ButtonCauta);
    // Pressed before any search: the list is empty, and the refusal is reported.
    QTest::mouseClick(list.ButtonScaneaza, Qt::LeftButton);
    EXPECT_EQ(f.errors(), QStringList{QStringLiteral("Document indisponibil pentru scanare ! Apasati \"Cauta\"")});

    QTest::mouseClick(list.ButtonCauta, Qt::LeftButton);
    QStringList shown;
    const QAbstractItemModel& model = *list.StringGrid1->model();
    for (int r = 0; r < model.rowCount(); ++r)
        shown << model.index(r, 1).data().toString() + QLatin1Char(' ') + model.index(r, 2).data().toString();
    // Newest date first: the two documents of the 6th, then those of the 5th. AVZ 6 of PL2 is
    // absent because the list is filtered by work point.
    EXPECT_EQ(shown, (QStringList{"AVZ 9", "AVZ 10", "AVZ 2", "AVZ 1", "Inv 5", "NIR 3", "NP 4"}));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("dataDoc"));
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("partener"));
    EXPECT_EQ(model.index(0, 0).data().toString(), QLocale().toString(QDate(2024, 3, 6), QLocale::ShortFormat));
    EXPECT_EQ(list.StringGrid1->columnWidth(2), 150);
    EXPECT_EQ(pooledClients(f.company.name()), clientsAtThePooler(GetParam()));
}

struct QuantityCase {
    const char* typed;
    double value;
};
void PrintTo(const QuantityCase& c, std::ostream* os)
{
    *os << '"' << c.typed << '"';
}

class QuantityBoxTest : public ::testing::TestWithParam<QuantityCase> {};

TEST_P(QuantityBoxTest, TakesWholeNumbersInRange)
{
    // Built with 1 and 999999986991104.0; the cases show these to be the smallest and largest
    // values the box keeps.
    NumberBox box(1, 999999986991104.0, nullptr);
    box.show();
    box.setValue(7);
    box.selectAll();
    // Clears the preset 7, so only the typed text decides the value.
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClicks(&box, QString::fromLatin1(GetParam().typed));
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.value(), GetParam().value);
}

// "0" and "" give 1, the smallest value. "2.5" gives 25 and "-3" gives 3, since the dot and the
// sign are not kept. Any number above the largest value gives the largest.
INSTANTIATE_TEST_SUITE_P(Typed, QuantityBoxTest,
                         ::testing::Values(QuantityCase{"5", 5}, QuantityCase{"0", 1}, QuantityCase{"", 1},
                                           QuantityCase{"2.5", 25}, QuantityCase{"-3", 3},
                                           QuantityCase{"999999986991104", 999999986991104.0},
                                           QuantityCase{"99999999999999999", 999999986991104.0}));

} // namespace
