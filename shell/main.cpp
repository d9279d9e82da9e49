#include "platform/db/Connection.h"
#include "shell/u_mMenuWmsKT.h"
#include "shell/WmsApp.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstring>

namespace {

void describeOptions(QCommandLineParser& options)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(MWMSKT_VERSION));
    options.setApplicationDescription(
        QStringLiteral("Warehouse scanning client; its settings are in mwmskt.ini (see mWmsKT(1))."));
    options.addHelpOption();
    options.addVersionOption();
}

// --version and --help are answered without a window, so without a display.
bool asksOnlyForWords(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"--version", "-v", "--help", "-h", "-?", "--help-all"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    if (asksOnlyForWords(argc, argv)) {
        const QCoreApplication console(argc, argv);
        QCommandLineParser options;
        describeOptions(options);
        options.process(console); // prints, and ends the program
        return 0;
    }
    db::useIsoDateStyle();
    QApplication application(argc, argv);
    QCommandLineParser options;
    describeOptions(options);
    options.process(application);
    // The menu is the main window: closing it ends the program even while
    // other screens are open.
    QApplication::setQuitOnLastWindowClosed(false);
    WmsApp app(AppEnvironment::ofProcess());
    app.mMenuWmsKT.show();
    return QApplication::exec();
}
