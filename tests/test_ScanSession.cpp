// The document session without a window: what it reports of each scan,
// when the document is complete and when it no longer is, what it lets be
// closed, and what comes back into the quantity box after a refusal.

#include "data/u_dmCon.h"
#include "devtools/FaultProxy.h"
#include "platform/ui/ConfirmEdit.h"
#include "platform/ui/NumberBox.h"
#include "scan/Reconciliation.h"
#include "scan/ScanQueue.h"
#include "scan/ScanSession.h"
#include "scan/u_mScaneazaWMS.h"
#include "tests/harness/AppFixture.h"
#include "tests/harness/ScanningScreen.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// AVZ 1 stops by itself once its two Apa are scanned; AVZ 2 is ended by
// hand. The server refuses REFUZ and the carton GTIN 5941000000100.
const char* const kCompany = R"sql(
insert into articol values ('Apa', 'B1', true), ('Bere', 'B2', true);
insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, magazie_sursa, se_opreste_scanarea) values
  ('2024-03-05', 'AVZ', '1', 'PL1', 'M1', true),
  ('2024-03-05', 'AVZ', '2', 'PL1', 'M1', false);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant) values
  ('2024-03-05', 'AVZ', '1', 'Apa', 2),
  ('2024-03-05', 'AVZ', '2', 'Bere', 5);
)sql";

const DocumentKey kSelfStopping{QDate(2024, 3, 5), QStringLiteral("AVZ"), QStringLiteral("1")};
const DocumentKey kEndedByHand{QDate(2024, 3, 5), QStringLiteral("AVZ"), QStringLiteral("2")};

using Kind = ScanReport::Kind;

class ScanSessionTest : public ::testing::Test {
protected:
    AppFixture f{{.extraSettings = QStringLiteral("\n[database]\nresponseTimeoutSeconds=2\nretryMaxSeconds=1\n")}};
    devtools::FaultProxy link{f.appServer().host.toStdString(), f.appServer().port};
    std::unique_ptr<ScanSession> session;
    std::vector<ScanReport> reports;
    QStringList cues;
    int completions = 0;
    QStringList incomplete;

    void SetUp() override
    {
        f.company.exec(QString::fromUtf8(kCompany) + refusingTrigger(QStringLiteral("in ('REFUZ', '5941000000100')")));
        f.targetCompany();
        f.app().dmCon.conNuv.setPort(link.port());
        f.app().dmCon.glUser = QStringLiteral("Ana");
        session =
            std::make_unique<ScanSession>(f.app().scans, f.app().dmCon, QStringLiteral("mwmskt"), ScanningRules{});
        QObject::connect(session.get(), &ScanSession::reported,
                         [this](const ScanReport& report) { reports.push_back(report); });
        QObject::connect(session.get(), &ScanSession::cue, [this](const QString& sound) { cues << sound; });
        QObject::connect(session.get(), &ScanSession::completed, [this] { ++completions; });
        QObject::connect(session.get(), &ScanSession::incomplete, [this](const QString& why) { incomplete << why; });
    }

    void open(const DocumentKey& document, bool stopsByItself)
    {
        session->open(document, stopsByItself);
        session->start();
    }
    bool waitQuiet()
    {
        return QTest::qWaitFor([this] { return f.app().scans.quiet(); }, 20'000);
    }
    // The kinds reported since the last look.
    std::vector<Kind> kinds()
    {
        std::vector<Kind> seen;
        for (const ScanReport& report : reports)
            seen.push_back(report.kind);
        reports.clear();
        return seen;
    }
    QString printed(const DocumentKey& document) const
    {
        return f.company.scalar(
            QStringLiteral("select data_listare is not null from doc where nr_doc = '%1'").arg(document.number));
    }
    void insertElsewhere(const QString& barcode, double quantity) const
    {
        f.company.exec(QStringLiteral("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, emitent, cod_bare, "
                                      "cant, id_terminal) values ('2024-03-05', 'AVZ', '1', 'Ion', '%1', %2, "
                                      "'mwmskt')")
                           .arg(barcode)
                           .arg(quantity));
    }
};

TEST_F(ScanSessionTest, EachScanIsReportedByWhatBecameOfIt)
{
    open(kEndedByHand, false);
    struct Case {
        const char* barcode;
        std::vector<Kind> reported;
        const char* cue;
    };
    for (const Case& c :
         {Case{"B2", {Kind::Taken, Kind::Stored}, "beepOK.mp3"},
          Case{"REFUZ", {Kind::Taken, Kind::Refused}, "beepERR.mp3"}, Case{"", {Kind::Empty}, "beepERR.mp3"},
          Case{"(01)05941000000101", {Kind::NotTaken}, "beepERR.mp3"}}) {
        SCOPED_TRACE(c.barcode);
        cues.clear();
        session->scan(QString::fromLatin1(c.barcode), 1);
        ASSERT_TRUE(waitQuiet());
        EXPECT_EQ(kinds(), c.reported);
        EXPECT_EQ(cues.value(cues.size() - 1), QString::fromLatin1(c.cue));
    }
    // The answer to a COMMIT lost, and the server asked: stored, and said so.
    link.arm(devtools::FaultProxy::Fault::CutAfterCommitAnswer);
    session->scan(QStringLiteral("B2"), 1);
    ASSERT_TRUE(waitQuiet());
    EXPECT_EQ(kinds(), (std::vector{Kind::Taken, Kind::StoredAfterDrop}));
    EXPECT_EQ(f.company.count(QStringLiteral("select count(*) from doc_poz_marfa_tm where cod_bare = 'B2'")), 2);
    // No server: kept, and heard as kept.
    link.blackHole();
    session->scan(QStringLiteral("B2"), 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return f.app().scans.offline(); }, 10'000));
    EXPECT_EQ(kinds(), (std::vector{Kind::Taken, Kind::Kept}));
    EXPECT_EQ(cues.last(), QStringLiteral("beepAsteapta.wav"));
    EXPECT_EQ(session->news().waiting(), 1);
}

// A document that stops by itself is complete once its totals are equal,
// and no longer when an undoing, here or on another terminal, makes it
// short again; it is marked printed only while the server finds it complete.
TEST_F(ScanSessionTest, CompletionCanBeLeftAndMarkingPrintedRechecksTheServer)
{
    open(kSelfStopping, true);
    EXPECT_FALSE(session->complete());
    session->scan(QStringLiteral("B1"), 2);
    ASSERT_TRUE(waitQuiet());
    EXPECT_TRUE(session->complete());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(cues.last(), QStringLiteral("beepGata.mp3"));

    // The operator undoes one from the scans list: scanning opens again.
    const std::vector<JournalScan> mine = f.app().scans.scansOfDocument(session->server(), kSelfStopping);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(session->undo(mine.front()), QString());
    ASSERT_TRUE(waitQuiet());
    EXPECT_FALSE(session->complete());
    ASSERT_EQ(incomplete.size(), 1);
    EXPECT_EQ(incomplete.front(), QStringLiteral("The document is no longer complete: 2 expected, 0 scanned."));
    EXPECT_EQ(cues.last(), QStringLiteral("beepERR.mp3"));

    session->scan(QStringLiteral("B1"), 2);
    ASSERT_TRUE(waitQuiet());
    EXPECT_TRUE(session->complete());
    // Another terminal's correction, not yet seen here: the stamp is refused.
    insertElsewhere(QStringLiteral("B1"), -1);
    try {
        session->markPrinted();
        ADD_FAILURE() << "a short document was marked printed";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The document is not complete on the server: 2 expected, 1 scanned. It "
                                              "was not marked printed."));
    }
    EXPECT_EQ(printed(kSelfStopping), QStringLiteral("f"));
    insertElsewhere(QStringLiteral("B1"), 1);
    session->markPrinted();
    EXPECT_EQ(printed(kSelfStopping), QStringLiteral("t"));
}

struct QuantityCase {
    const char* what;
    const char* barcode;
    bool late; // the refusal comes after the operator moved on
};
void PrintTo(const QuantityCase& c, std::ostream* os)
{
    *os << c.what;
}

class QuantityAfterRefusalTest : public ScanSessionTest, public ::testing::WithParamInterface<QuantityCase> {};

// A refusal heard at once puts back what the operator typed for that scan,
// never the quantity a label multiplied it into; one that comes later, after
// the operator moved on, leaves the box alone and stays listed until seen.
TEST_P(QuantityAfterRefusalTest, TheBoxGetsWhatWasTypedAndOnlyAtOnce)
{
    const QuantityCase& c = GetParam();
    open(kEndedByHand, false);
    if (c.late)
        link.blackHole();
    session->scan(QString::fromLatin1(c.barcode), 3);
    if (c.late) {
        ASSERT_TRUE(QTest::qWaitFor([this] { return f.app().scans.offline(); }, 10'000));
        session->keyPressed();
        link.restore();
    }
    ASSERT_TRUE(waitQuiet());
    const auto refused = std::find_if(reports.begin(), reports.end(), [](const ScanReport& r) {
        return r.kind == Kind::Refused || r.kind == Kind::RefusedLater;
    });
    ASSERT_NE(refused, reports.end());
    if (c.late) {
        EXPECT_EQ(refused->kind, Kind::RefusedLater);
        EXPECT_EQ(session->news().refusals.size(), 1u) << "listed until seen";
    } else {
        EXPECT_EQ(refused->kind, Kind::Refused);
        EXPECT_EQ(refused->typed, 3) << "what was typed, not what was stored";
        EXPECT_TRUE(session->news().refusals.empty()) << "heard at once";
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, QuantityAfterRefusalTest,
                         ::testing::Values(QuantityCase{"PlainAtOnce", "REFUZ", false},
                                           QuantityCase{"Gs1AtOnce", "(02)05941000000100(37)12", false},
                                           QuantityCase{"PlainLate", "REFUZ", true},
                                           QuantityCase{"Gs1Late", "(02)05941000000100(37)12", true}),
                         [](const auto& param) { return std::string(param.param.what); });

// Through the window: a quantity typed for the next scan while the last one
// is still on its way is the operator moving on. The refusal that then
// comes is listed until seen, and the quantity typed stays.
TEST_F(ScanSessionTest, AQuantityTypedWhileTheScanIsOnItsWayStaysAndTheRefusalIsListed)
{
    f.app().dmWMS.dsDocWMS.param(QStringLiteral("pEuPL")).setValue(QStringLiteral("PL1"));
    TmScaneazaWMS& screen = openScanningScreen(f, QStringLiteral("2"));
    link.setDelay(std::chrono::milliseconds(300));
    QTest::keyClicks(screen.Edit1, QStringLiteral("REFUZ"));
    QTest::keyClick(screen.Edit1, Qt::Key_Return);
    screen.NumberBox1->setFocus();
    screen.NumberBox1->selectAll();
    QTest::keyClicks(screen.NumberBox1, QStringLiteral("7"));
    QTest::keyClick(screen.NumberBox1, Qt::Key_Return);
    ASSERT_TRUE(waitQuiet());
    EXPECT_EQ(screen.NumberBox1->value(), 7);
    EXPECT_TRUE(screen.lblRefuzuri->isVisible());
    EXPECT_EQ(screen.lblRefuzuri->text(), QStringLiteral("Refused: REFUZ: Codul REFUZ nu este pe documentul 2"));
}

// The grid after each scan is what reading the whole document gives, every
// column, though a scan reads only the rows that changed: a random run of
// this terminal's scans, undoings of them and another terminal's scans,
// over a barcode two articles share, a barcode no article has, an article
// expected on a negative line and one never scanned.
class GridIdentityTest : public ScanSessionTest {
protected:
    const DocumentKey document{QDate(2024, 3, 5), QStringLiteral("AVZ"), QStringLiteral("3")};

    void SetUp() override
    {
        ScanSessionTest::SetUp();
        f.company.exec(QStringLiteral(R"sql(
insert into articol values ('Cafea', 'B3', true), ('Ceai', 'B3', true), ('Dulce', 'B4', true),
                           ('Ou', 'B5', false), ('Zahar', 'B6', true);
insert into locatie values ('A-01', 'M1'), ('A-02', 'M1'), ('Z-09', 'M2');
insert into locatie_art values ('A-02', 'Apa'), ('A-01', 'Apa'), ('Z-09', 'Apa'), ('A-01', 'Ceai'), ('A-02', 'Ou');
insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, magazie_sursa, se_opreste_scanarea) values
  ('2024-03-05', 'AVZ', '3', 'PL1', 'M1', true),
  ('2024-03-05', 'NIR', '3', 'PL1', 'M1', true),
  ('2024-03-05', 'AVZ', '4', 'PL1', 'M1', true);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant) values
  ('2024-03-05', 'AVZ', '3', 'Apa', 2), ('2024-03-05', 'AVZ', '3', 'Cafea', 1),
  ('2024-03-05', 'AVZ', '3', 'Dulce', -3), ('2024-03-05', 'AVZ', '3', 'Dulce', 1),
  ('2024-03-05', 'AVZ', '3', 'Zahar', 1),
  ('2024-03-05', 'NIR', '3', 'Apa', 2), ('2024-03-05', 'NIR', '3', 'Cafea', 1),
  ('2024-03-05', 'NIR', '3', 'Dulce', -3), ('2024-03-05', 'NIR', '3', 'Zahar', 1),
  ('2024-03-05', 'AVZ', '4', 'Apa', 1), ('2024-03-05', 'AVZ', '4', 'Bere', 2);
)sql"));
        // A look for others' scans, were one to come between two scans, is
        // not what is counted.
        QObject::connect(&f.app().scans, &ScanQueue::gridRead, [this](const GridRead& read) {
            if (!read.live)
                changedOnly.push_back(read.changedOnly);
        });
    }

    // The rows as text, every column, in the order shown.
    static std::vector<QString> rowsOf(const db::Query& q)
    {
        std::vector<QString> rows;
        for (int r = 0; r < q.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c) {
                const QVariant v = q.value(r, c);
                cells << (v.isNull()                               ? QStringLiteral("<null>")
                          : v.metaType().id() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15)
                                                                   : v.toString());
            }
            rows.push_back(cells.join(QLatin1Char('|')));
        }
        return rows;
    }
    std::vector<QString> wholeDocument(const DocumentKey& key)
    {
        db::Query whole(QStringLiteral("dsViewScanareStoc"), f.app().dmCon.conNuv);
        declareReconciliation(whole);
        whole.param(QStringLiteral("pDataDoc")).setValue(key.date);
        whole.param(QStringLiteral("pTipDoc")).setValue(key.type);
        whole.param(QStringLiteral("pNrDoc")).setValue(key.number);
        whole.open();
        return rowsOf(whole);
    }
    void scanElsewhere(const DocumentKey& key, const QString& barcode, double quantity) const
    {
        f.company.exec(QStringLiteral("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, emitent, cod_bare, "
                                      "cant, id_terminal) values ('2024-03-05', '%1', '%2', 'Ion', '%3', %4, 't2')")
                           .arg(key.type, key.number, barcode)
                           .arg(quantity));
    }

    std::vector<bool> changedOnly; // of each grid read with a scan, in turn
};

// On a document that lists every expected article and on one that lists
// only what was scanned.
class RandomRunTest : public GridIdentityTest, public ::testing::WithParamInterface<const char*> {};
INSTANTIATE_TEST_SUITE_P(Documents, RandomRunTest, ::testing::Values("AVZ", "NIR"),
                         [](const auto& param) { return std::string(param.param); });

TEST_P(RandomRunTest, AfterEachScanTheGridIsTheWholeDocument)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
    std::mt19937 random(seed);
    const QStringList barcodes{QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3"),
                               QStringLiteral("B4"), QStringLiteral("B5"), QStringLiteral("NECUNOSCUT")};
    const auto any = [&](const QStringList& list) { return list[int(random() % unsigned(list.size()))]; };
    const DocumentKey scanned{document.date, QString::fromLatin1(GetParam()), document.number};
    const QString key = QStringLiteral("tip_doc = '%1' and nr_doc = '3'").arg(scanned.type);

    open(scanned, true);
    int wholeReads = 1; // the first scan's, after the document opened
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        switch (random() % 6) {
        case 0:                                                              // another terminal's scan
            scanElsewhere(scanned, any(barcodes), double(random() % 3) - 1); // -1, 0 or 1
            break;
        case 1: // the office takes another terminal's scans of a barcode away
            f.company.exec(
                QStringLiteral("delete from doc_poz_marfa_tm where %1 and emitent = 'Ion' and cod_bare = '%2'")
                    .arg(key, any(barcodes)));
            break;
        case 2: // the office changes a line, and so the expected total
            f.company.exec(QStringLiteral("update doc_poz set cant = cant + 1 where %1 and articol = 'Apa'").arg(key));
            wholeReads += step > 0; // before the first scan, its whole read sees it
            break;
        default:
            break;
        }
        // Then one of ours, which sees it: a scan, or an undoing of one.
        const std::vector<JournalScan> mine = f.app().scans.scansOfDocument(session->server(), scanned);
        std::vector<JournalScan> undoable;
        std::copy_if(mine.begin(), mine.end(), std::back_inserter(undoable), [&](const JournalScan& scan) {
            return scan.quantity > 0 && std::none_of(mine.begin(), mine.end(), [&](const JournalScan& other) {
                       return other.reverses == scan.id;
                   });
        });
        if (random() % 4 == 0 && !undoable.empty())
            EXPECT_EQ(session->undo(undoable[random() % undoable.size()]), QString());
        else
            session->scan(any(barcodes), double(1 + random() % 2));
        ASSERT_TRUE(waitQuiet());
        ASSERT_EQ(rowsOf(session->reconciliation().dsViewScanareStoc), wholeDocument(scanned));
    }
    // The others were reads of the rows that changed.
    EXPECT_FALSE(changedOnly.front());
    EXPECT_EQ(std::count(changedOnly.begin(), changedOnly.end(), false), wholeReads);
    EXPECT_GT(changedOnly.size(), size_t(wholeReads));
}

// 30 scans of 0.1 against 3 expected complete the document, which the
// server then agrees to mark printed.
TEST_F(GridIdentityTest, TenthsAddUpToAWholeWithinRounding)
{
    f.company.exec(QStringLiteral("update doc_poz set cant = 3 where nr_doc = '4' and articol = 'Apa';"
                                  "delete from doc_poz where nr_doc = '4' and articol = 'Bere';"));
    const DocumentKey small{QDate(2024, 3, 5), QStringLiteral("AVZ"), QStringLiteral("4")};
    open(small, true);
    for (int i = 0; i < 30; ++i)
        session->scan(QStringLiteral("B1"), 0.1);
    ASSERT_TRUE(waitQuiet());
    EXPECT_EQ(completions, 1);
    EXPECT_NO_THROW(session->markPrinted());
    EXPECT_EQ(printed(small), QStringLiteral("t"));
}

// The scan that completes a document is seen complete from the rows it
// changed alone.
TEST_F(GridIdentityTest, ADocumentCompletesFromTheRowsItsLastScanChanged)
{
    const DocumentKey small{QDate(2024, 3, 5), QStringLiteral("AVZ"), QStringLiteral("4")};
    open(small, true);
    session->scan(QStringLiteral("B1"), 1);
    ASSERT_TRUE(waitQuiet());
    EXPECT_EQ(completions, 0);
    session->scan(QStringLiteral("B2"), 2);
    ASSERT_TRUE(waitQuiet());
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(session->complete());
    EXPECT_EQ(changedOnly, (std::vector{false, true}));
    EXPECT_EQ(rowsOf(session->reconciliation().dsViewScanareStoc), wholeDocument(small));
}

// A row new to the grid goes where the server's order puts it only when
// that order is byte by byte; otherwise the whole document is to be read.
TEST_F(GridIdentityTest, ANewRowIsPlacedOnlyInAnOrderTheTerminalKnows)
{
    open(document, true);
    ReconciliationModel& model = session->reconciliation();
    const int rows = model.dsViewScanareStoc.rowCount();
    const auto changed = [&](const char* byteOrder) {
        return f.app().dmCon.conNuv.read(
            QStringLiteral(
                "select 'Bb' as articol, null::float8 as cant, 2::float8 as cant_scanata, 'NOU' as cod_bare, "
                "null as locatie, true as shown, 1 as scans, 2::float8 as quantity, %1 as byte_order")
                .arg(QLatin1String(byteOrder)),
            {});
    };
    EXPECT_FALSE(model.merge(changed("false")));
    EXPECT_EQ(model.dsViewScanareStoc.rowCount(), rows);
    ASSERT_TRUE(model.merge(changed("true")));
    ASSERT_EQ(model.dsViewScanareStoc.rowCount(), rows + 1);
    // "Apa" < "Bb" < "Cafea", byte by byte; the scanned total counts it.
    const int articol = model.dsViewScanareStoc.columnIndex(QStringLiteral("articol"));
    EXPECT_EQ(model.dsViewScanareStoc.value(1, articol), QVariant(QStringLiteral("Bb")));
    EXPECT_EQ(model.scannedTotal(), 2);
}

} // namespace
