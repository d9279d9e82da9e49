// GS1 labels: a carton's code counts as its article and its quantity, a
// malformed one is refused aloud, and every other code is stored as typed.

#include "data/u_dmCon.h"
#include "devtools/FaultProxy.h"
#include "platform/ui/ConfirmEdit.h"
#include "platform/ui/NumberBox.h"
#include "scan/Gs1.h"
#include "scan/ScanQueue.h"
#include "scan/u_mProc.h"
#include "scan/u_mScaneazaWMS.h"
#include "tests/harness/AppFixture.h"
#include "tests/harness/ScanningScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kGs = QString(gs1::kSeparator);
const QDate kToday(2026, 12, 12);

TEST(Gs1CheckDigitTest, HoldsForValidCodesOnly)
{
    for (const char* valid : {"05940000000011", "5940000000011", "12345670", "059400000000000011"})
        EXPECT_TRUE(gs1::hasValidCheckDigit(QString::fromLatin1(valid))) << valid;
    for (const char* invalid : {"05940000000012", "1234567", "", "0594000000001X"})
        EXPECT_FALSE(gs1::hasValidCheckDigit(QString::fromLatin1(invalid))) << invalid;
}

TEST(Gs1ReadTest, ElementsDatesAndForms)
{
    const gs1::Reading r = gs1::read(QStringLiteral("]C10105940000000011") + QStringLiteral("17280200") +
                                         QStringLiteral("10LOT42") + kGs + QStringLiteral("3005"),
                                     kToday);
    ASSERT_EQ(r.kind, gs1::Kind::Label) << r.why.toStdString();
    EXPECT_EQ(r.label.gtin14, QStringLiteral("05940000000011"));
    EXPECT_EQ(r.label.lot, QStringLiteral("LOT42"));
    EXPECT_EQ(r.label.count, 5);
    EXPECT_EQ(r.label.expiry, QDate(2028, 2, 29)) << "day 00 is the month's last";
    EXPECT_EQ(r.label.gtinForms(),
              (std::vector<QString>{QStringLiteral("5940000000011"), QStringLiteral("05940000000011")}));
    // Two-digit years: no more than 49 back, 50 ahead.
    EXPECT_EQ(gs1::read(QStringLiteral("(01)05940000000011(17)760101"), kToday).label.expiry, QDate(2076, 1, 1));
    EXPECT_EQ(gs1::read(QStringLiteral("(01)05940000000011(17)770101"), kToday).label.expiry, QDate(1977, 1, 1));
    gs1::Label eight;
    eight.gtin14 = QStringLiteral("00000012345670");
    EXPECT_EQ(eight.gtinForms(),
              (std::vector<QString>{QStringLiteral("0000012345670"), QStringLiteral("00000012345670"),
                                    QStringLiteral("000012345670"), QStringLiteral("12345670")}));
    gs1::Label caseLevel;
    caseLevel.gtin14 = QStringLiteral("15940000000018");
    EXPECT_EQ(caseLevel.defaultForm(), QStringLiteral("15940000000018")) << "no 13-digit form";
}

struct RefusalCase {
    const char* name;
    QString code;
    const char* why; // the start of the refusal's words
};

TEST(Gs1ReadTest, MalformedCodesAreRefusedSayingWhy)
{
    const RefusalCase cases[] = {
        {"check digit", QStringLiteral("(01)05940000000012"), "This GS1 code cannot be read: The check digit of (01)"},
        {"unknown AI", QStringLiteral("]C10105940000000011") + QStringLiteral("89AB"),
         "This GS1 code cannot be read: No GS1 Application Identifier starts at \"89AB\""},
        {"short fixed field", QStringLiteral("]d201059400000000"), "This GS1 code cannot be read: (01) must have 14"},
        {"bad date", QStringLiteral("(01)05940000000011(17)271331"),
         "This GS1 code cannot be read: (17)271331 is not a date"},
        {"too long", QStringLiteral("]C10105940000000011") + QStringLiteral("10") + QString(21, QLatin1Char('A')),
         "This GS1 code cannot be read: (10) holds at most 20 characters"},
        {"separator missing",
         QStringLiteral("]C10105940000000011") + QStringLiteral("10ABC") + QStringLiteral("17271231"),
         "This GS1 code cannot be read: (10)ABC17271231 runs into what may be further elements"},
        {"letters in a count", QStringLiteral("(02)05940000000011(37)1X"),
         "This GS1 code cannot be read: (37) must be digits"},
        {"no article", QStringLiteral("(00)059400000000000011"),
         "The GS1 code of pallet 059400000000000011 names no article"},
        {"no GTIN", QStringLiteral("]C110LOT42"), "The GS1 code names no article"},
        {"counts none", QStringLiteral("(02)05940000000011(37)0"), "The GS1 code counts no items"},
    };
    for (const RefusalCase& c : cases) {
        const gs1::Reading r = gs1::read(c.code, kToday);
        EXPECT_EQ(r.kind, gs1::Kind::Refused) << c.name;
        EXPECT_TRUE(r.why.startsWith(QString::fromUtf8(c.why))) << c.name << ": " << r.why.toStdString();
    }
}

TEST(Gs1ReadTest, CodesWithoutAGs1SignStayPlainUnlessTheyReadWhole)
{
    for (const char* plain : {"5940000000011", "12345670", "ABC-123/x", "0105940000000012", "01059400000000119",
                              "]E05940000000011", "(not gs1)x"}) {
        const gs1::Reading r = gs1::read(QString::fromLatin1(plain), kToday);
        if (QByteArray(plain).startsWith('('))
            EXPECT_EQ(r.kind, gs1::Kind::Refused) << plain << ": parentheses are a GS1 sign";
        else
            EXPECT_EQ(r.kind, gs1::Kind::Plain) << plain;
    }
    EXPECT_EQ(gs1::read(QStringLiteral("010594000000001117271231"), kToday).kind, gs1::Kind::Label);
    EXPECT_EQ(gs1::read(QStringLiteral("010594000000001110A21B"), kToday).label.lot, QStringLiteral("A21B"))
        << "a variable field may hold AI-like digits when no fixed-length element follows";
}

// Documents of 2024-03-05 in work point PL1: AVZ 1 expects 100 each of Apa
// (its article keeps the GTIN-13 form), Cutie (the GTIN-14 form) and Mic
// (an EAN-8).
const char* const kCompany = R"sql(
insert into articol values ('Apa', '5940000000011', true), ('Cutie', '05940000000028', true),
  ('Mic', '12345670', true);
insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, magazie_sursa, se_opreste_scanarea) values
  ('2024-03-05', 'AVZ', '1', 'PL1', 'M1', false);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant) values
  ('2024-03-05', 'AVZ', '1', 'Apa', 100), ('2024-03-05', 'AVZ', '1', 'Cutie', 100),
  ('2024-03-05', 'AVZ', '1', 'Mic', 100);
)sql";

struct ScanCase {
    const char* name;
    QString code;       // as the scanner types it, separators included
    int box;            // the quantity box
    const char* stored; // cod_bare|cant on the server, or empty
    const char* grid;   // the grid row it shows, or empty
    const char* said;   // in the label under the box
};
void PrintTo(const ScanCase& c, std::ostream* os)
{
    *os << c.name;
}

class Gs1ScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Gs1ScanTest, WhatReachesTheServerTheGridTheSoundAndTheLabel)
{
    const ScanCase& c = GetParam();
    AppFixture f;
    f.company.exec(QString::fromUtf8(kCompany));
    f.targetCompany();
    QStringList played;
    f.app().dmCon.glUser = QStringLiteral("Ana");
    f.app().mProc.MediaPlayer1 = std::make_unique<RecordingPlayer>(played);
    TmScaneazaWMS& screen = openScanningScreen(f, QStringLiteral("1"));
    ASSERT_TRUE(screen.isActiveWindow()) << "keys reach the box only in the active window";

    if (c.box != 1) {
        screen.NumberBox1->selectAll();
        QTest::keyClicks(screen.NumberBox1, QString::number(c.box));
        QTest::keyClick(screen.NumberBox1, Qt::Key_Return);
    }
    // As a keyboard-wedge scanner types it: the separator is Ctrl+].
    for (const QChar ch : c.code) {
        if (ch == gs1::kSeparator)
            QTest::sendKeyEvent(QTest::Click, screen.Edit1, Qt::Key_BracketRight, QString(ch), Qt::ControlModifier);
        else
            QTest::keyClicks(screen.Edit1, QString(ch));
    }
    QTest::keyClick(screen.Edit1, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.app().scans.quiet(); }, 20'000));

    EXPECT_EQ(screen.Edit1->text(), QString()) << "the box is emptied either way";
    EXPECT_EQ(f.company.scalar(QStringLiteral("select string_agg(cod_bare || '|' || cant, ',') from doc_poz_marfa_tm")),
              QString::fromUtf8(c.stored));
    if (*c.grid) {
        EXPECT_TRUE(gridRows(screen).contains(QString::fromUtf8(c.grid))) << gridRows(screen).join(' ').toStdString();
    }
    EXPECT_EQ(soundNames(played).last(), *c.stored ? QStringLiteral("beepOK.mp3") : QStringLiteral("beepERR.mp3"));
    EXPECT_TRUE(screen.Label2->text().contains(QString::fromUtf8(c.said))) << screen.Label2->text().toStdString();
    EXPECT_TRUE(f.errors().isEmpty()) << f.errors().join('\n').toStdString();
}

const QString kLongDataMatrix = QStringLiteral("]d20105940000000011") + QStringLiteral("21ABCDEFGHIJ0123456789") + kGs +
                                QStringLiteral("10LOT1234567890") + kGs + QStringLiteral("17271231");

INSTANTIATE_TEST_SUITE_P(
    Codes, Gs1ScanTest,
    ::testing::Values(
        ScanCase{"GS1_128_contents_count",
                 QStringLiteral("]C10205940000000011") + QStringLiteral("3712") + kGs + QStringLiteral("10LOT42"), 1,
                 "5940000000011|12", "Apa|100|12", "GS1 label: 12 of GTIN 05940000000011 (contents).\nlot LOT42."},
        ScanCase{"DataMatrix_serial",
                 QStringLiteral("]d20105940000000011") + QStringLiteral("17271231") + QStringLiteral("10LOT7") + kGs +
                     QStringLiteral("21SN1"),
                 2, "5940000000011|2", "Apa|100|2", "lot LOT7, expiry"},
        ScanCase{"QR_fourteen_digit_article", QStringLiteral("]Q30105940000000028"), 1, "05940000000028|1",
                 "Cutie|100|1", "GTIN 05940000000028"},
        ScanCase{"DataBar_eight_digit_count", QStringLiteral("]e00100000012345670") + QStringLiteral("3005"), 3,
                 "12345670|15", "Mic|100|15", "15 of GTIN 00000012345670"},
        ScanCase{"separator_without_identifier",
                 QStringLiteral("010594000000001110ABC") + kGs + QStringLiteral("17271231"), 1, "5940000000011|1",
                 "Apa|100|1", "lot ABC"},
        ScanCase{"separator_missing", QStringLiteral("]C1010594000000001110ABC17271231"), 1, "", "",
                 "set the scanner to send the GS1 separator"},
        ScanCase{"parentheses", QStringLiteral("(01)05940000000011(30)12"), 2, "5940000000011|24", "Apa|100|24",
                 "24 of GTIN"},
        ScanCase{"bad_check_digit", QStringLiteral("(01)05940000000012"), 1, "", "", "The check digit of (01)"},
        ScanCase{"bare_bad_check_digit_as_typed", QStringLiteral("0105940000000012"), 1, "0105940000000012|1", "||1",
                 ""},
        ScanCase{"expired", QStringLiteral("(01)05940000000011(17)230131"), 1, "5940000000011|1", "Apa|100|1",
                 "Expired: the expiry date"},
        ScanCase{"pallet_only", QStringLiteral("]C1") + QStringLiteral("00059400000000000011"), 1, "", "",
                 "names no article"},
        ScanCase{"long_DataMatrix", kLongDataMatrix, 1, "5940000000011|1", "Apa|100|1", "serial ABCDEFGHIJ0123456789"},
        ScanCase{"no_article_has_it", QStringLiteral("(01)05949999999993"), 1, "5949999999993|1", "", "GS1 label"},
        ScanCase{"EAN13_as_typed", QStringLiteral("5940000000011"), 1, "5940000000011|1", "Apa|100|1", ""},
        ScanCase{"EAN8_as_typed", QStringLiteral("12345670"), 1, "12345670|1", "Mic|100|1", ""},
        ScanCase{"Code128_as_typed", QStringLiteral("ABC-123/x"), 1, "ABC-123/x|1", "||1", ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Gs1SettingTest, ASiteThatTurnsGs1OffStoresEveryCodeAsTyped)
{
    AppFixture f({.extraSettings = QStringLiteral("\n[scanning]\ngs1=0\n")});
    f.company.exec(QString::fromUtf8(kCompany));
    f.targetCompany();
    TmScaneazaWMS& screen = openScanningScreen(f, QStringLiteral("1"));
    ASSERT_TRUE(screen.isActiveWindow()) << "keys reach the box only in the active window";
    QTest::keyClicks(screen.Edit1, QStringLiteral("(01)05940000000011(30)12"));
    QTest::keyClick(screen.Edit1, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.app().scans.quiet(); }, 20'000));
    EXPECT_EQ(f.company.scalar(QStringLiteral("select string_agg(cod_bare || '|' || cant, ',') from doc_poz_marfa_tm")),
              QStringLiteral("(01)05940000000011(30)12|1"));
}

// Labels scanned back to back in a dead zone wait on the terminal as
// labels, and once the link is back each is stored in its article's form,
// the form the journal then holds (an undoing reverses that one).
TEST(Gs1OfflineTest, LabelsScannedOfflineAreStoredInTheirArticlesFormOnceTheLinkIsBack)
{
    AppFixture f({.extraSettings = QStringLiteral("\n[database]\nresponseTimeoutSeconds=1\nretryMaxSeconds=1\n")});
    devtools::FaultProxy link{f.appServer().host.toStdString(), f.appServer().port};
    f.company.exec(QString::fromUtf8(kCompany));
    f.targetCompany();
    f.app().dmCon.conNuv.setPort(link.port());
    TmScaneazaWMS& screen = openScanningScreen(f, QStringLiteral("1"));
    ASSERT_TRUE(screen.isActiveWindow()) << "keys reach the box only in the active window";

    link.blackHole();
    for (const char* code : {"(01)05940000000028(30)6", "(02)05940000000011(37)12", "(01)05940000000028"}) {
        QTest::keyClicks(screen.Edit1, QString::fromLatin1(code));
        QTest::keyClick(screen.Edit1, Qt::Key_Return);
        ASSERT_EQ(screen.Edit1->text(), QString());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.app().scans.offline(); }, 10'000));
    EXPECT_EQ(f.company.count(QStringLiteral("select count(*) from doc_poz_marfa_tm")), 0);

    link.restore();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.app().scans.quiet() && !f.app().scans.offline(); }, 20'000));
    EXPECT_EQ(f.company.scalar(QStringLiteral("select string_agg(cod_bare || '|' || cant, ',' order by "
                                              "length(id_tranz), id_tranz) from doc_poz_marfa_tm")),
              QStringLiteral("05940000000028|6,5940000000011|12,05940000000028|1"));
    QStringList kept;
    for (const JournalScan& scan :
         f.app().scans.scansOfDocument({f.appServer().host, link.port(), f.company.name()},
                                     {QDate(2024, 3, 5), QStringLiteral("AVZ"), QStringLiteral("1")}))
        kept << scan.barcode;
    EXPECT_EQ(kept.join(','), QStringLiteral("05940000000028,5940000000011,05940000000028"));
}

} // namespace
