/*
 * EnvironmentVariable sets a variable for its own lifetime and then restores it. AppFixture writes
 * an INI file that points at its three databases on the direct or pooled server and starts a
 * TemporaryClient with it. The journal folder outlives each client, so restart keeps the same
 * journal, while openLogin and targetCompany act as an operator or a login would.
 */
#include "tests/harness/AppFixture.h"

#include "data/u_dmCon.h"
#include "data/u_mLogin.h"
#include "shell/u_mMenuWmsKT.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

EnvironmentVariable::EnvironmentVariable(const char* name, const QString& value)
    : name_(name), previous_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
{
    qputenv(name_, value.toLocal8Bit());
}

EnvironmentVariable::~EnvironmentVariable()
{
    if (previous_)
        qputenv(name_, *previous_);
    else
        qunsetenv(name_);
}

AppFixture::AppFixture(const Options& options)
    : appServer_(options.route == Route::Pooler ? TestServer::pooler() : company.server())
{
    const QString settings =
        QStringLiteral("[database]\n"
                       "%1\n"
                       "centralHost=%2\n"
                       "centralPort=%3\n"
                       "registryDatabase=%4\n"
                       "generalDatabase=%5\n"
                       "[sounds]\n"
                       "url=%6\n"
                       "[maker]\n"
                       "webAddress=https://example.invalid/\n")
            .arg(options.passwordInSettings ? QStringLiteral("password=") + appServer_.password : QString(),
                 appServer_.host)
            .arg(appServer_.port)
            .arg(registry.name(), general.name(), options.soundsUrl);
    // The extra lines follow the generated ones, and the journal path comes from the fixture's own
    // QTemporaryDir.
    clientOptions_ = {settings + options.extraSettings, options.executableName, options.windows, options.soundFiles,
                      journal_.path()};
    client_ = std::make_unique<devtools::TemporaryClient>(clientOptions_);
}

void AppFixture::restart(const std::function<void()>& whileStopped)
{
    // The old client is destroyed before whileStopped runs, so whileStopped changes the journal
    // the way a stopped terminal's disk would be changed.
    client_.reset();
    whileStopped();
    client_ = std::make_unique<devtools::TemporaryClient>(clientOptions_);
}

void AppFixture::openLogin()
{
    TmMenuWmsKT& menu = app().mMenuWmsKT;
    if (!menu.isVisible())
        menu.show();
    // The spy exists before the click, so a formShown emitted during the click is already caught
    // and no wait is needed.
    QSignalSpy shown(&app().mLogin, &TmLogin::formShown);
    QTest::mouseClick(menu.ButtonLogin, Qt::LeftButton);
    if (shown.isEmpty() && !shown.wait(30'000))
        ADD_FAILURE() << "the login screen never ran its show steps";
}

void AppFixture::targetCompany()
{
    db::Connection& con = app().dmCon.conNuv;
    con.setServer(appServer_.host);
    con.setPort(appServer_.port);
    con.setDatabase(company.name());
}
