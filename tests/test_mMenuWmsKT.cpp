/*
 * Drives the main menu window through a shared application fixture, checking it before and after
 * login. Each test shows the menu in SetUp, clicks buttons with QTest and settles the login dialog
 * by calling accept or reject rather than entering credentials. Checks cover which layout shows,
 * widget text and geometry, focus, the pEuPL dataset parameter and whether closing the menu ends
 * the event loop.
 */
#include "data/u_dmCon.h"
#include "data/u_mLogin.h"
#include "locations/u_mLocatiiMagArt.h"
#include "scan/u_dmWMS.h"
#include "scan/u_mDocActiveWMS.h"
#include "scan/u_mScaneazaWMS.h"
#include "shell/u_mMenuWmsKT.h"
#include "tests/harness/AppFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class MenuTest : public ::testing::Test {
protected:
    // Declared before menu because members initialise in declaration order, and menu is a
    // reference into this fixture's application.
    AppFixture f;
    TmMenuWmsKT& menu = f.app().mMenuWmsKT;

    void SetUp() override
    {
        menu.show();
        // Visibility, geometry and focus checks only hold once the window is exposed, so the test
        // stops here otherwise.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    }
};

TEST_F(MenuTest, BeforeLoginOnlyTheLoginButtonShows)
{
    EXPECT_EQ(menu.windowTitle(), QStringLiteral("mMenuWmsKT"));
    EXPECT_EQ(menu.size(), QSize(415, 615));
    EXPECT_TRUE(menu.Layout1->isVisible());
    EXPECT_FALSE(menu.Layout2->isVisible());
    EXPECT_EQ(menu.Layout1->geometry(), QRect(0, 0, 415, 50));
    EXPECT_EQ(menu.ButtonLogin->text(), QStringLiteral("Login"));
    EXPECT_EQ(menu.ButtonLogin->geometry(), QRect(0, 0, 81, 50));
    EXPECT_EQ(menu.Label1->text(), QStringLiteral("nuv wms v.2023-04-07"));
    EXPECT_EQ(menu.Label1->width(), 250);
    // A width of 250 with right() at 414 puts the label flush with the right edge of the 415-pixel
    // window, since right() is left + width - 1.
    EXPECT_EQ(menu.Label1->geometry().right(), 414);
    EXPECT_EQ(menu.Label1->toolTip(), QStringLiteral("https://example.invalid/"));
    EXPECT_EQ(menu.Label1->palette().color(QPalette::WindowText), QColor(0xD2, 0x69, 0x1E));
    EXPECT_EQ(QApplication::focusWidget(), menu.ButtonLogin);
}

TEST_F(MenuTest, ASuccessfulLoginRevealsTheWorkButtons)
{
    QTest::mouseClick(menu.ButtonLogin, Qt::LeftButton);
    TmLogin& login = f.app().mLogin;
    ASSERT_TRUE(login.isVisible());
    EXPECT_TRUE(login.isModal());
    EXPECT_EQ(login.size(), QSize(415, 196));

    // Set before accept so that the accepted login can pass it on as pEuPL, which is checked
    // below.
    f.app().dmCon.glEuPL = QStringLiteral("Depozit Nord");
    login.accept(); // as a login that passed every check would
    EXPECT_FALSE(login.isVisible());
    EXPECT_FALSE(menu.Layout1->isVisible());
    ASSERT_TRUE(menu.Layout2->isVisible());
    EXPECT_EQ(f.app().dmWMS.dsDocWMS.param(QStringLiteral("pEuPL")).value(), QVariant(QStringLiteral("Depozit Nord")));
    EXPECT_EQ(QApplication::focusWidget(), menu.ButtonDocDeScanat);

    EXPECT_EQ(menu.ButtonDocDeScanat->text(), QStringLiteral("Documente de scanat"));
    EXPECT_EQ(menu.ButtonDocDeScanat->geometry(), QRect(8, 8, 273, 44));
    EXPECT_EQ(menu.ButtonLocatiiArticole->text(), QStringLiteral("Locatii Articole in Magazii"));
    EXPECT_EQ(menu.ButtonLocatiiArticole->geometry(), QRect(8, 56, 273, 44));
    EXPECT_EQ(menu.Label2->text(), QStringLiteral("nuv wms"));
    EXPECT_EQ(menu.Label2->geometry().right(), 415 - 8 - 1);

    QTest::mouseClick(menu.ButtonDocDeScanat, Qt::LeftButton);
    EXPECT_TRUE(f.app().mDocActiveWMS.isVisible());
    EXPECT_EQ(f.app().mDocActiveWMS.windowTitle(), QStringLiteral("mDocActiveWMS"));
    QTest::mouseClick(menu.ButtonLocatiiArticole, Qt::LeftButton);
    EXPECT_TRUE(f.app().mLocatiiMagArt.isVisible());
    EXPECT_EQ(f.app().mLocatiiMagArt.windowTitle(), QStringLiteral("mLocatiiMagArt"));
    EXPECT_TRUE(f.errors().isEmpty());
}

TEST_F(MenuTest, ALoginClosedOtherwiseLeavesTheMenuAsItWas)
{
    QTest::mouseClick(menu.ButtonLogin, Qt::LeftButton);
    f.app().mLogin.reject();
    EXPECT_TRUE(menu.Layout1->isVisible());
    EXPECT_FALSE(menu.Layout2->isVisible());
    // isSet tells never-assigned apart from assigned-empty, so a rejected login must leave the
    // parameter untouched.
    EXPECT_FALSE(f.app().dmWMS.dsDocWMS.param(QStringLiteral("pEuPL")).isSet());

    // A later successful login still counts.
    QTest::mouseClick(menu.ButtonLogin, Qt::LeftButton);
    f.app().mLogin.accept();
    EXPECT_TRUE(menu.Layout2->isVisible());
}

TEST_F(MenuTest, ClosingTheMenuEndsTheProgram)
{
    QTest::mouseClick(menu.ButtonLogin, Qt::LeftButton);
    f.app().mLogin.accept();
    QTest::mouseClick(menu.ButtonDocDeScanat, Qt::LeftButton);
    // Delay 0 queues the close so it runs inside the loop that exec starts below.
    QTimer::singleShot(0, &menu, [this] { menu.close(); });
    // If closing fails to end the loop, exec returns 99 and the expectation fails instead of the
    // test hanging.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); }); // would mean the loop went on
    EXPECT_EQ(QApplication::exec(), 0);
}

} // namespace
