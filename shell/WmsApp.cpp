#include "shell/WmsApp.h"

#include "platform/AppTitle.h"

#include <QCoreApplication>

#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QStringList settingsCandidates()
{
    return DeploymentSettings::searchPath(QCoreApplication::applicationDirPath(),
                                          QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation));
}

QString homeDataFolder()
{
#ifdef Q_OS_WIN
    // The roaming application-data folder itself, where existing installs
    // keep their files; Qt's AppDataLocation is that folder plus our name.
    return QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).path();
#else
    // Not the bare home folder: the client's few files live where Linux
    // desktops keep application data.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("mwmskt"));
#endif
}

// Local to this machine on every system (on Windows the local application
// data, which no roaming profile copies to a share): the journal's
// write-ahead log needs a local disk.
QString localDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("mwmskt"));
}

QString journalPath(const AppEnvironment& environment)
{
    const QString folder = environment.journalFolder.isEmpty() ? environment.homeFolder : environment.journalFolder;
    return QDir(folder).filePath(QStringLiteral("scans.journal"));
}

// What an earlier run left is sent before anyone logs in: under the same
// rule for SSL as a login sets.
ScanSender::Options sendingOptions(const DeploymentSettings& settings, const TdmCon& dmCon, bool sslRequired)
{
    db::ConnectionSettings base = dmCon.conNuv.settings();
    if (sslRequired)
        base.sslMode = db::requiringSsl(base.sslMode);
    return {.journalPath = {},
            .base = base,
            .retryMaxMs = std::clamp(settings.integer(QStringLiteral("database/retryMaxSeconds"), 15), 1, 3600) * 1000,
            .liveIntervalMs = std::clamp(settings.integer(QStringLiteral("scanning/liveSeconds"), 2), 0, 3600) * 1000};
}

ScanningRules scanningRules(const DeploymentSettings& settings)
{
    return {.undo = settings.integer(QStringLiteral("scanning/undo"), 1) != 0,
            .gs1 = settings.integer(QStringLiteral("scanning/gs1"), 1) != 0,
            .separator = gs1::SeparatorSubstitute::named(settings.string(QStringLiteral("scanning/gs1Separator"))),
            .refuseExpired = settings.integer(QStringLiteral("scanning/refuseExpired"), 0) != 0};
}

} // namespace

AppEnvironment AppEnvironment::ofProcess()
{
    AppEnvironment environment;
    environment.executablePath = QCoreApplication::applicationFilePath();
    environment.settingsFiles = settingsCandidates();
    environment.homeFolder = homeDataFolder();
    environment.journalFolder = localDataFolder();
    QDir().mkpath(environment.homeFolder);
#ifdef Q_OS_WIN
    environment.windows = true;
#endif
    return environment;
}

// The initialiser list is the start-up table, one row a line.
// clang-format off
WmsApp::WmsApp(AppEnvironment environment)
    : environment_(std::move(environment)),
      settings_(DeploymentSettings::load(environment_.settingsFiles)),
      language_(settings_.string(QStringLiteral("ui/language"))),
      title_(applicationTitle(environment_.executablePath)),
      dmCon(settings_, title_),
      dmWMS(dmCon.conNuv),
      scans(journalPath(environment_), sendingOptions(settings_, dmCon, environment_.windows)),
      mMenuWmsKT(errors_, settings_.string(QStringLiteral("maker/webAddress")), dmCon, dmWMS, scans,
                 mDocActiveWMS, mLocatiiMagArt, mLogin),
      mDocActiveWMS(errors_, dmWMS, mScaneazaWMS),
      mLocatiiMagArt(errors_, dmCon),
      mLogin(errors_, dmCon, settings_, environment_.homeFolder, environment_.windows, title_),
      mProc(environment_.homeFolder),
      mScaneazaWMS(errors_, dmCon, mProc, scans, title_, scanningRules(settings_))
{
}
// clang-format on
