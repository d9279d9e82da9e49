// The scans of a document, this terminal's and each operator's, and the
// undoing of a mis-scan: a new row of the negated quantity, never a delete.

#include "data/u_dmCon.h"
#include "devtools/FaultProxy.h"
#include "platform/ui/ConfirmEdit.h"
#include "platform/ui/NumberBox.h"
#include "scan/DocumentScans.h"
#include "scan/ScanQueue.h"
#include "scan/u_dmWMS.h"
#include "scan/u_mDocActiveWMS.h"
#include "scan/u_mProc.h"
#include "scan/u_mScaneazaWMS.h"
#include "tests/harness/AppFixture.h"
#include "tests/harness/ScanningScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// AVZ 1 of work point PL1 expects five Apa (B1). The server refuses the
// barcode REFUZ; Ion scanned two Apa before.
const char* const kCompany = R"sql(
insert into articol values ('Apa', 'B1', true);
insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, magazie_sursa, se_opreste_scanarea) values
  ('2024-03-05', 'AVZ', '1', 'PL1', 'M1', false);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant) values ('2024-03-05', 'AVZ', '1', 'Apa', 5);
insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare, cant, emitent) values
  ('2024-03-05', 'AVZ', '1', 'B1', 2, 'Ion');
)sql";

// A site's rule the server keeps: no negative quantities.
const char* const kNoNegatives = R"sql(
create function refuse_negative() returns trigger language plpgsql as $$
begin
  if new.cant < 0 then
    raise exception 'Cantitatea % nu poate fi negativa', new.cant;
  end if;
  return new;
end $$;
create trigger refuse_negative before insert on doc_poz_marfa_tm for each row execute function refuse_negative();
)sql";

// Opens AVZ 1 through the documents screen as an operator does, with the company reached through a
// FaultProxy, so that a test can black-hole the link. The one-second timeouts let a lost link be
// seen as offline quickly.
class UndoTest : public ::testing::Test {
protected:
    // Extra settings are appended after the [database] section, so a subclass can add a section of
    // its own, as UndoOffTest does.
    explicit UndoTest(const QString& settings = QString())
        : f({.extraSettings = QStringLiteral("\n[database]\nresponseTimeoutSeconds=1\nretryMaxSeconds=1\n") + settings})
    {
    }

    AppFixture f;
    // Declared after f because it reads f.appServer(); screen and list likewise need f already
    // built.
    devtools::FaultProxy link{f.appServer().host.toStdString(), f.appServer().port};
    QStringList played;
    TmScaneazaWMS& screen = f.app().mScaneazaWMS;
    DocumentScans& list = *screen.mScanariDoc;

    void SetUp() override
    {
        // The trigger refuses the barcode REFUZ, which TheListShows… uses for its refused row.
        f.company.exec(QString::fromUtf8(kCompany) + refusingTrigger(QStringLiteral("= 'REFUZ'")));
        f.targetCompany();
        f.app().dmCon.conNuv.setPort(link.port());
        f.app().dmCon.glUser = QStringLiteral("Ana");
        // The document search is limited to work point PL1, where AVZ 1 is.
        f.app().dmWMS.dsDocWMS.param(QStringLiteral("pEuPL")).setValue(QStringLiteral("PL1"));
        f.app().mProc.MediaPlayer1 = std::make_unique<RecordingPlayer>(played);
        TmDocActiveWMS& documents = f.app().mDocActiveWMS;
        documents.show();
        QTest::mouseClick(documents.ButtonCauta, Qt::LeftButton);
        QTest::mouseClick(documents.ButtonScaneaza, Qt::LeftButton);
        ASSERT_TRUE(screen.isVisible()) << f.errors().join('\n').toStdString();
        // Key clicks go to the focused widget of the active window, so the scanning screen must be
        // active before the scanner "types".
        QApplication::setActiveWindow(&screen);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    }

    void scan(const QString& barcode, int quantity = 1)
    {
        // A quantity of 1 is left to the box's default; any other replaces the selected text and
        // is confirmed with Enter before the barcode.
        if (quantity != 1) {
            screen.NumberBox1->selectAll();
            QTest::keyClicks(screen.NumberBox1, QString::number(quantity));
            QTest::keyClick(screen.NumberBox1, Qt::Key_Return);
        }
        QTest::keyClicks(screen.Edit1, barcode);
        QTest::keyClick(screen.Edit1, Qt::Key_Return);
    }

    void waitQuiet()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return f.app().scans.quiet(); }, 20'000));
    }

    // Opens the list as the operator does, with its key, and waits for the server's totals.
    void openList()
    {
        QTest::keyClick(screen.Edit1, Qt::Key_F2);
        ASSERT_TRUE(list.isVisible()) << f.errors().join(QLatin1Char('\n')).toStdString();
        waitForTotals();
    }
    void waitForTotals()
    {
        // The operators' label ends with "reading…" while the server's totals are loading.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !list.lblOperatori->text().endsWith(QStringLiteral("reading…")); },
                                    10'000));
    }

    // Cells are joined with '|' and an empty cell stays empty, so a refused scan without an
    // article reads "REFUZ||1|…".
    static QStringList rows(const QTableWidget& table, std::initializer_list<int> columns)
    {
        QStringList found;
        for (int row = 0; row < table.rowCount(); ++row) {
            QStringList cells;
            for (int column : columns)
                cells << (table.item(row, column) ? table.item(row, column)->text() : QString());
            found << cells.join(QLatin1Char('|'));
        }
        return found;
    }
    // Barcode | article | quantity | outcome, newest first.
    QStringList journalRows() const { return rows(*list.tabelScanari, {1, 2, 3, 4}); }
    // operator | scans | undoings | quantity
    QStringList operatorRows() const { return rows(*list.tabelOperatori, {0, 1, 2, 3}); }

    // Selects the listed scan and undoes it, confirming.
    void undo(int row)
    {
        // The confirmation must appear before ButtonDa is clicked; the undo is sent only after
        // that second click.
        list.tabelScanari->selectRow(row);
        ASSERT_TRUE(list.ButtonAnuleaza->isEnabled());
        QTest::mouseClick(list.ButtonAnuleaza, Qt::LeftButton);
        ASSERT_TRUE(list.LayoutConfirmare->isVisible());
        QTest::mouseClick(list.ButtonDa, Qt::LeftButton);
    }

    QString serverRows() const
    {
        // Sorting by length first orders numeric ids as numbers: "9" comes before "10", where
        // plain text order puts "10" first.
        return f.company.scalar(QStringLiteral("select string_agg(concat_ws('|', cod_bare, cant, emitent), ',' "
                                               "order by length(id_tranz), id_tranz) from doc_poz_marfa_tm"));
    }
};

TEST_F(UndoTest, TheListShowsThisTerminalsScansNewestFirstAndEachOperatorsTotalsOnTheServer)
{
    scan(QStringLiteral("B1"), 3);
    scan(QStringLiteral("REFUZ"));
    waitQuiet();
    link.blackHole();
    scan(QStringLiteral("B1"));
    // The third scan stays waiting until the link returns, so the list opens with it still unsent.
    ASSERT_TRUE(QTest::qWaitFor([this] { return f.app().scans.offline(); }, 10'000));
    link.restore();

    openList();
    EXPECT_EQ(journalRows(), (QStringList{QStringLiteral("B1|Apa|1|waiting"),
                                          QStringLiteral("REFUZ||1|refused: Codul REFUZ nu este pe documentul 1"),
                                          QStringLiteral("B1|Apa|3|stored")}));
    // The waiting scan is sent meanwhile: the list follows.
    ASSERT_TRUE(QTest::qWaitFor([this] { return journalRows().first() == QStringLiteral("B1|Apa|1|stored"); }, 10'000));
    waitForTotals();
    // Ana has two stored scans, 3 + 1 = 4, and the refused REFUZ counts for nothing; Ion has his
    // seeded row of 2.
    EXPECT_EQ(operatorRows(), (QStringList{QStringLiteral("Ana|2|0|4"), QStringLiteral("Ion|1|0|2")}));
    // Only a stored scan of one's own can be undone.
    list.tabelScanari->selectRow(1);
    EXPECT_FALSE(list.ButtonAnuleaza->isEnabled());
    QTest::mouseClick(list.ButtonInchide, Qt::LeftButton);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(screen.focusWidget(), screen.Edit1) << "the scanner types on into the barcode box";
}

TEST_F(UndoTest, AnUndoneScanIsANegatedRowTheGridCountsAtOnceAndNoScanIsUndoneTwice)
{
    scan(QStringLiteral("B1"), 3);
    waitQuiet();
    // Expected 5; scanned Ion's 2 plus Ana's 3, which gives 5.
    ASSERT_EQ(gridRows(screen), QStringList{QStringLiteral("Apa|5|5")});
    openList();
    undo(0);
    waitQuiet();
    EXPECT_EQ(serverRows(), QStringLiteral("B1|2|Ion,B1|3|Ana,B1|-3|Ana"));
    // 5 − 3 leaves 2 scanned once the negated row is counted.
    EXPECT_EQ(gridRows(screen), QStringList{QStringLiteral("Apa|5|2")});
    EXPECT_EQ(list.lblStare->text(), QStringLiteral("Undone: a row of -3 for B1 is stored."));
    EXPECT_EQ(screen.Label2->text(), QStringLiteral("The scan of B1 is undone: a row of -3 is stored."));
    EXPECT_EQ(journalRows(), (QStringList{QStringLiteral("B1|Apa|-3|stored, undoes an earlier scan"),
                                          QStringLiteral("B1|Apa|3|stored, undone")}));
    // An undoing is counted apart from the scans.
    const QStringList totals{QStringLiteral("Ana|1|1|0"), QStringLiteral("Ion|1|0|2")};
    EXPECT_TRUE(QTest::qWaitFor([&] { return operatorRows() == totals; }, 10'000))
        << operatorRows().join(' ').toStdString();
    // The journal keys scans by the address the terminal uses, so the proxy's port stands in the
    // key, not the server's own.
    const std::vector<JournalScan> kept =
        f.app().scans.scansOfDocument({f.company.server().host, link.port(), f.company.name()},
                                    {QDate(2024, 3, 5), QStringLiteral("AVZ"), QStringLiteral("1")});
    ASSERT_EQ(kept.size(), 2u);
    // Newest first: kept[0] is the undoing and kept[1] the undone scan.
    EXPECT_EQ(kept[0].reverses, kept[1].id) << "the journal says which undid which";
    EXPECT_EQ(soundNames(played).last(), QStringLiteral("beepOK.mp3"));

    // Neither row can be undone again from the list, nor by any other way.
    for (int row : {0, 1}) {
        list.tabelScanari->selectRow(row);
        EXPECT_FALSE(list.ButtonAnuleaza->isEnabled()) << row;
    }
    // A non-empty result is the refusal's message; serverRows() below shows no second negated row
    // was sent.
    EXPECT_FALSE(screen.session().undo(kept[1]).isEmpty());
    EXPECT_EQ(soundNames(played).last(), QStringLiteral("beepERR.mp3"));
    waitQuiet();
    EXPECT_EQ(serverRows(), QStringLiteral("B1|2|Ion,B1|3|Ana,B1|-3|Ana"));
}

TEST_F(UndoTest, TheServersRefusalOfAnUndoIsShownAndHeardAndTheScanStaysUndoable)
{
    scan(QStringLiteral("B1"), 3);
    waitQuiet();
    // The trigger is added after the scan is stored, so only the undoing's −3 meets it.
    f.company.exec(QString::fromUtf8(kNoNegatives));
    openList();
    undo(0);
    waitQuiet();
    const QString words = QStringLiteral("Cantitatea -3 nu poate fi negativa");
    EXPECT_TRUE(list.lblStare->text().startsWith(QStringLiteral("The server refused the undoing of B1: ") + words))
        << list.lblStare->text().toStdString();
    EXPECT_TRUE(screen.Label2->text().startsWith(words)) << screen.Label2->text().toStdString();
    EXPECT_EQ(soundNames(played).last(), QStringLiteral("beepERR.mp3"));
    EXPECT_EQ(screen.NumberBox1->value(), 1) << "an undoing's quantity is not offered for the next scan";
    EXPECT_EQ(serverRows(), QStringLiteral("B1|2|Ion,B1|3|Ana"));
    // The refused undoing now heads the list, so the original scan is at row 1.
    list.tabelScanari->selectRow(1);
    EXPECT_TRUE(list.ButtonAnuleaza->isEnabled());
}

TEST_F(UndoTest, AnUndoMadeOfflineWaitsOnTheTerminalAndIsSentOnceTheLinkIsBack)
{
    scan(QStringLiteral("B1"), 3);
    waitQuiet();
    openList();
    // The link is cut only after the list has read its totals.
    link.blackHole();
    undo(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return f.app().scans.offline(); }, 10'000));
    EXPECT_EQ(journalRows(),
              (QStringList{QStringLiteral("B1|Apa|-3|waiting"), QStringLiteral("B1|Apa|3|stored, its undoing waits")}));
    EXPECT_TRUE(soundNames(played).contains(QStringLiteral("beepAsteapta.wav")));
    EXPECT_EQ(serverRows(), QStringLiteral("B1|2|Ion,B1|3|Ana"));

    link.restore();
    waitQuiet();
    EXPECT_EQ(serverRows(), QStringLiteral("B1|2|Ion,B1|3|Ana,B1|-3|Ana"));
    EXPECT_EQ(journalRows().first(), QStringLiteral("B1|Apa|-3|stored, undoes an earlier scan"));
}

class UndoOffTest : public UndoTest {
protected:
    // The [scanning] section comes after the base class's [database] one.
    UndoOffTest() : UndoTest(QStringLiteral("[scanning]\nundo=0\n")) {}
};

TEST_F(UndoOffTest, ASiteThatTurnsUndoOffListsTheScansWithoutIt)
{
    scan(QStringLiteral("B1"));
    waitQuiet();
    openList();
    EXPECT_EQ(journalRows(), QStringList{QStringLiteral("B1|Apa|1|stored")});
    EXPECT_FALSE(list.ButtonAnuleaza->isVisible());
}

} // namespace
