#include "shell/WmsApp.h"

#include "data/u_dmCon.h"
#include "data/u_mLogin.h"
#include "locations/u_mLocatiiMagArt.h"
#include "platform/AppTitle.h"
#include "scan/u_dmWMS.h"
#include "scan/u_mDocActiveWMS.h"
#include "scan/u_mScaneazaWMS.h"
#include "shell/u_mMenuWmsKT.h"
#include "shell/u_mProc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A portable install keeps its settings beside the executable; a packaged one
// in the system's configuration folder (/etc/xdg/mwmskt/ on Linux), which a
// user's own configuration folder may override.
QStringList settingsCandidates()
{
    const QString file = QStringLiteral("mwmskt.ini");
    QStringList candidates{QDir(QCoreApplication::applicationDirPath()).filePath(file)};
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        candidates << QDir(folder).filePath(QStringLiteral("mwmskt/") + file);
    return candidates;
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

} // namespace

AppEnvironment AppEnvironment::ofProcess()
{
    AppEnvironment environment;
    environment.executablePath = QCoreApplication::applicationFilePath();
    environment.settingsFiles = settingsCandidates();
    environment.homeFolder = homeDataFolder();
    QDir().mkpath(environment.homeFolder);
#ifdef Q_OS_WIN
    environment.windows = true;
#endif
    return environment;
}

WmsApp::WmsApp(AppEnvironment environment)
    : environment_(std::move(environment)), settings_(DeploymentSettings::load(environment_.settingsFiles)),
      title_(applicationTitle(environment_.executablePath)), dmCon(std::make_unique<TdmCon>(*this)),
      dmWMS(std::make_unique<TdmWMS>(*this)), mMenuWmsKT(std::make_unique<TmMenuWmsKT>(*this)),
      mDocActiveWMS(std::make_unique<TmDocActiveWMS>(*this)), mLocatiiMagArt(std::make_unique<TmLocatiiMagArt>(*this)),
      mLogin(std::make_unique<TmLogin>(*this)), mProc(std::make_unique<TmProc>(*this)),
      mScaneazaWMS(std::make_unique<TmScaneazaWMS>(*this))
{
}

WmsApp::~WmsApp() = default;
