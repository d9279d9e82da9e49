// The language the client speaks. ctest runs this program three times: under
// LANG=ro_RO.UTF-8, under LANG=C, and under LANG=ro_RO.UTF-8 with
// ui/language=en in the settings (MWMSKT_UI_LANGUAGE). MWMSKT_EXPECTED_LANGUAGE
// names the language that run must speak; dates and numbers follow LANG.
#include "devtools/FaultProxy.h"
#include "platform/DeploymentSettings.h"
#include "platform/Language.h"
#include "platform/ui/ConfirmEdit.h"
#include "platform/ui/DataGrid.h"
#include "scan/ScanNews.h"
#include "scan/u_mProc.h"
#include "scan/u_mScaneazaWMS.h"
#include "tests/harness/AppFixture.h"
#include "tests/harness/ScanningScreen.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(LanguageChoice, TheSettingWinsThenTheSystemsFirstLanguageWeShipThenEnglish)
{
    struct Case {
        const char* setting;
        QStringList system;
        const char* chosen;
    };
    const Case cases[] = {
        {"", {"ro-RO"}, "ro"},
        {"", {"C"}, "en"},
        {"", {}, "en"},
        {"", {"de-DE", "ro-RO", "en-US"}, "ro"}, // the first we ship, in the user's order
        {"", {"en-GB", "ro-RO"}, "en"},
        {"en", {"ro-RO"}, "en"},
        {"ro", {"en-US"}, "ro"},
        {" RO ", {}, "ro"},
        {"ro_RO", {}, "ro"},
        {"de", {"ro-RO"}, "en"}, // a language we do not ship: English, not the system's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " / " + c.system.join(',').toStdString());
        EXPECT_EQ(Language::choose(QString::fromLatin1(c.setting), c.system), QLatin1String(c.chosen));
    }
}

// Dates and numbers are written as the system's territory writes them,
// whatever language the words are in; a system that names none (C) gets the
// language's usual forms.
TEST(LanguageForms, DatesAndNumbersKeepTheSystemsTerritory)
{
    struct Case {
        const char* setting;
        const char* system;
        const char* date; // 2024-03-05
        const char* half; // 2.5
        const char* many; // 1200
    };
    const Case cases[] = {
        {"", "ro_RO", "05.03.2024", "2,5", "1.200"},   {"", "C", "3/5/24", "2.5", "1,200"},
        {"en", "ro_RO", "05.03.2024", "2,5", "1.200"}, // Qt has no English of Romania
        {"en", "de_DE", "05/03/2024", "2,5", "1.200"}, // English as written in Germany
        {"ro", "C", "05.03.2024", "2,5", "1.200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " on " + c.system);
        const Language language(QString::fromLatin1(c.setting), QLocale(QString::fromLatin1(c.system)));
        const QLocale written;
        EXPECT_EQ(written.toString(QDate(2024, 3, 5), QLocale::ShortFormat), QLatin1String(c.date));
        EXPECT_EQ(written.toString(2.5, 'g', 15), QLatin1String(c.half));
        EXPECT_EQ(written.toString(1200.0, 'g', 15), QLatin1String(c.many));
    }
}

// Counts take their language's plural forms: Romanian has three (1; 0, 2 to
// 19 and those ending in 01 to 19; the rest, with "de").
TEST(LanguagePlurals, CountsTakeTheLanguagesPluralForms)
{
    struct Case {
        const char* language;
        int scans;
        const char* line;
    };
    const Case cases[] = {
        {"ro", 1, "O scanare așteaptă rețeaua."},       {"ro", 2, "2 scanări așteaptă rețeaua."},
        {"ro", 19, "19 scanări așteaptă rețeaua."},     {"ro", 20, "20 de scanări așteaptă rețeaua."},
        {"ro", 101, "101 scanări așteaptă rețeaua."},   {"ro", 1200, "1.200 de scanări așteaptă rețeaua."},
        {"en", 1, "1 scan waits for the network."},     {"en", 2, "2 scans wait for the network."},
        {"en", 19, "19 scans wait for the network."},   {"en", 20, "20 scans wait for the network."},
        {"en", 101, "101 scans wait for the network."}, {"en", 1200, "1,200 scans wait for the network."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.scans));
        const Language language(QString::fromLatin1(c.language), QLocale::c());
        ScanNews news;
        news.unsettled = {UnsettledBarcode{QStringLiteral("B1"), c.scans, double(c.scans), 0}};
        const QString line = news.holdupLine(Holdup::Unreachable, QString());
        EXPECT_TRUE(line.startsWith(QString::fromUtf8(c.line) + QLatin1Char(' '))) << line.toStdString();
    }
}

// Documents of 2024-03-05: AVZ 2, a line of Apa (barcode B1) and one of
// Bere.
const char* const kCompany = R"sql(
insert into articol values ('Apa', 'B1', true), ('Bere', 'B2', true);
insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, magazie_sursa, se_opreste_scanarea) values
  ('2024-03-05', 'AVZ', '2', 'PL1', 'M1', false);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant) values
  ('2024-03-05', 'AVZ', '2', 'Apa', 1), ('2024-03-05', 'AVZ', '2', 'Bere', 1200.5);
)sql";

class SpokenLanguageTest : public ::testing::Test {
protected:
    static AppFixture::Options options()
    {
        const QString setting = qEnvironmentVariable("MWMSKT_UI_LANGUAGE");
        return {.extraSettings = QStringLiteral("[database]\nresponseTimeoutSeconds=1\nretryMaxSeconds=1\n") +
                                 (setting.isEmpty() ? QString() : QStringLiteral("[ui]\nlanguage=%1\n").arg(setting))};
    }

    void SetUp() override
    {
        if (expected_.isEmpty())
            GTEST_SKIP() << "run by ctest with MWMSKT_EXPECTED_LANGUAGE";
    }

    bool romanian() const { return expected_ == QLatin1String("ro"); }
    // Dates and numbers follow the system's territory, not the language.
    static bool romanianSystem() { return qEnvironmentVariable("LANG").startsWith(QLatin1String("ro")); }

    const QString expected_ = qEnvironmentVariable("MWMSKT_EXPECTED_LANGUAGE");
    AppFixture f{options()};
};

TEST_F(SpokenLanguageTest, TheClientSpeaksTheChosenLanguage)
{
    EXPECT_EQ(f.app().language().code(), expected_);
}

TEST_F(SpokenLanguageTest, QtsOwnButtonsSpeakItToo)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), romanian() ? QStringLiteral("&Da") : QStringLiteral("&Yes"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), romanian() ? QStringLiteral("&Nu") : QStringLiteral("&No"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(),
              romanian() ? QStringLiteral("Renunță") : QStringLiteral("Cancel"));
}

TEST_F(SpokenLanguageTest, ASettingsErrorSpeaksIt)
{
    const QString file = f.home(QStringLiteral("absent.ini"));
    const QString missing = DeploymentSettings::load({file}).missing({QStringLiteral("database/password")});
    EXPECT_EQ(missing,
              romanian()
                  ? QStringLiteral("Fișierul de setări %1 nu există; el trebuie să conțină "
                                   "database/password")
                        .arg(file)
                  : QStringLiteral("The settings file %1 does not exist; it must set database/password").arg(file));
}

// A scan whose commit is cut off, with the server out of reach afterwards:
// the operator reads its fate, and the document's date, in their language;
// the system's own words stay as they are.
TEST_F(SpokenLanguageTest, TheScanningScreenSpeaksItAndKeepsTheSystemsOwnWords)
{
    f.company.exec(QString::fromUtf8(kCompany));
    f.targetCompany();
    f.app().dmCon.glUser = QStringLiteral("Ana");
    QStringList played;
    f.app().mProc.MediaPlayer1 = std::make_unique<RecordingPlayer>(played);
    devtools::FaultProxy link{f.appServer().host.toStdString(), f.appServer().port};
    f.app().dmCon.conNuv.setPort(link.port());
    TmScaneazaWMS& screen = openScanningScreen(f, QStringLiteral("2"));
    EXPECT_EQ(screen.Label1->text(),
              romanianSystem() ? QStringLiteral("AVZ 2 din 05.03.2024") : QStringLiteral("AVZ 2 din 3/5/24"));
    EXPECT_EQ(screen.StringGrid1->model()->index(1, 1).data().toString(),
              romanianSystem() ? QStringLiteral("1.200,5") : QStringLiteral("1,200.5"));
    EXPECT_EQ(screen.ButtonTerminareScanare->text(), QStringLiteral("Terminare Scanare"));
    EXPECT_EQ(screen.ButtonScanari->text(), romanian() ? QStringLiteral("Scanări (F2)") : QStringLiteral("Scans (F2)"));

    link.arm(devtools::FaultProxy::Fault::CutBeforeCommit, devtools::FaultProxy::Afterwards::Refuse);
    QTest::keyClicks(screen.Edit1, QStringLiteral("B1"));
    QTest::keyClick(screen.Edit1, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return f.app().scans.offline(); }, 10000));
    EXPECT_EQ(screen.Label2->text(),
              romanian() ? QStringLiteral("Păstrată pe acest terminal: este trimisă când revine rețeaua.")
                         : QStringLiteral("Kept on this terminal: it is sent once the network is back."));
    EXPECT_TRUE(screen.lblAsteapta->text().startsWith(
        romanian() ? QStringLiteral("O scanare așteaptă rețeaua. Serverul bazei de date nu poate fi contactat acum; "
                                    "scanarea continuă.\n")
                   : QStringLiteral("1 scan waits for the network. The database server cannot be reached now; "
                                    "scanning goes on.\n")))
        << screen.lblAsteapta->text().toStdString();

    // An empty code is refused in the system's own words, in every language.
    QTest::keyClicks(screen.Edit1, QStringLiteral("B"));
    QTest::keyClick(screen.Edit1, Qt::Key_Backspace);
    QTest::keyClick(screen.Edit1, Qt::Key_Return);
    EXPECT_EQ(screen.Label2->text(), QStringLiteral("completati codBare !"));
    link.restore();
    EXPECT_TRUE(QTest::qWaitFor([this] { return f.app().scans.quiet(); }, 20000));
}

} // namespace
