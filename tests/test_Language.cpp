// The language the client speaks. ctest runs this program three times: under
// LANG=ro_RO.UTF-8, under LANG=C, and under LANG=ro_RO.UTF-8 with
// ui/language=en in the settings (MWMSKT_UI_LANGUAGE). MWMSKT_EXPECTED_LANGUAGE
// names the language that run must speak.
#include "devtools/FaultProxy.h"
#include "platform/DeploymentSettings.h"
#include "platform/Language.h"
#include "platform/ui/ConfirmEdit.h"
#include "scan/u_mProc.h"
#include "scan/u_mScaneazaWMS.h"
#include "tests/harness/AppFixture.h"
#include "tests/harness/ScanningScreen.h"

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

// Documents of 2024-03-05: AVZ 2, one line of Apa (barcode B1).
const char* const kCompany = R"sql(
insert into articol values ('Apa', 'B1', true);
insert into doc (data_doc, tip_doc, nr_doc, eu_punct_lucru, magazie_sursa, se_opreste_scanarea) values
  ('2024-03-05', 'AVZ', '2', 'PL1', 'M1', false);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant) values ('2024-03-05', 'AVZ', '2', 'Apa', 1);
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
              romanian() ? QStringLiteral("AVZ 2 din 05.03.2024") : QStringLiteral("AVZ 2 din 3/5/24"));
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
