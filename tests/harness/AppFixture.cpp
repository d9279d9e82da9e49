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
    QFile ini(dir_.filePath(QStringLiteral("mwmskt.ini")));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
        throw std::runtime_error("cannot write the settings file");
    ini.write(QStringLiteral("[database]\n"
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
                  .arg(registry.name(), general.name(), options.soundsUrl)
                  .toUtf8());
    ini.write(options.extraSettings.toUtf8());
    ini.close();
    QDir(dir_.path()).mkdir(QStringLiteral("home"));
    if (options.soundFiles) {
        for (const char* name : {"beepERR.mp3", "beepOK.mp3", "beepGata.mp3"}) {
            QFile sound(home(QString::fromLatin1(name)));
            if (!sound.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write a sound file");
        }
    }

    AppEnvironment environment;
    environment.executablePath = dir_.filePath(options.executableName);
    environment.windows = options.windows;
    environment.settingsFiles = QStringList{ini.fileName()};
    environment.homeFolder = dir_.filePath(QStringLiteral("home"));
    app_ = std::make_unique<WmsApp>(environment);
    auto recorder = std::make_unique<ErrorRecorder>();
    recorder_ = recorder.get();
    app_->errors().setReporter(std::move(recorder));
}

void AppFixture::openLogin()
{
    TmMenuWmsKT& menu = app_->mMenuWmsKT;
    if (!menu.isVisible())
        menu.show();
    QSignalSpy shown(&app_->mLogin, &TmLogin::formShown);
    QTest::mouseClick(menu.ButtonLogin, Qt::LeftButton);
    if (shown.isEmpty() && !shown.wait(30'000))
        ADD_FAILURE() << "the login screen never ran its show steps";
}

void AppFixture::targetCompany()
{
    db::Connection& con = app_->dmCon.conNuv;
    con.setServer(appServer_.host);
    con.setPort(appServer_.port);
    con.setDatabase(company.name());
}
