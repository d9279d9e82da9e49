#pragma once

#include "devtools/Recorders.h"
#include "devtools/TemporaryClient.h"
#include "shell/WmsApp.h"
#include "tests/harness/TestDatabase.h"

#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

// Which way the application's connections reach the main test server:
// straight, or through the pooler in front of it, as at a site with many
// terminals.
enum class Route { Direct, Pooler };
inline constexpr std::array kRoutes{Route::Direct, Route::Pooler};
inline void PrintTo(Route route, std::ostream* os)
{
    *os << (route == Route::Direct ? "Direct" : "Pooler");
}
// What the pooler lists (pooledClients) for a database the application is
// connected to: the application by its name, once per connection (the
// screens' and the scan sender's), or nothing when it went straight.
inline QStringList clientsAtThePooler(Route route, int connections = 1)
{
    return route == Route::Pooler ? QStringList(connections, QStringLiteral("mwmskt")) : QStringList();
}

// Sets an environment variable (libpq reads PGPASSFILE, PGSSLROOTCERT and
// the like at every connection) and puts back what it was.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const QString& value);
    ~EnvironmentVariable();
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> previous_; // what it was, to put back
};

// A whole fresh application on its own databases (registry, company,
// general) and its own home folder, with a settings file pointing at them.
class AppFixture {
public:
    struct Options {
        QString extraSettings; // more INI lines, e.g. "[database]\nsslMode=require"
        QString executableName = QStringLiteral("mWmsKT");
        bool windows = false;
        QString soundsUrl = QStringLiteral("http://127.0.0.1:9/nuvSounds/");
        bool soundFiles = true;         // the three sound files already in the home folder
        bool passwordInSettings = true; // else libpq's password file must hold it
        Route route = Route::Direct;
    };
    AppFixture() : AppFixture(Options{}) {}
    explicit AppFixture(const Options& options);

    WmsApp& app() { return client_->app(); }
    const QStringList& errors() const { return client_->errors(); }
    QString folder() const { return client_->folder(); }
    QString home(const QString& file = {}) const { return client_->home(file); }
    // The scan journal's file, kept across restart().
    QString journalPath() const { return journal_.filePath(QStringLiteral("scans.journal")); }

    TestDatabase registry{QStringLiteral("tpl_registry")};
    TestDatabase company{QStringLiteral("tpl_company")};
    TestDatabase general{QStringLiteral("tpl_general")};

    // Where the application's connections go: the main test server, which
    // holds the databases above, or the pooler in front of it.
    const TestServer& appServer() const { return appServer_; }
    // Points conNuv at the company database, as a login would.
    void targetCompany();
    // Opens the login from the menu as an operator would, and waits until it
    // has run its show steps.
    void openLogin();
    // Closes the application and starts a fresh one, as after a restart of
    // the terminal: the same settings and the same scan journal, to which
    // whileStopped may do what the terminal's disk did meanwhile.
    void restart(const std::function<void()>& whileStopped = [] {});

private:
    TestServer appServer_;
    QTemporaryDir journal_; // outlives each client, as the terminal's disk does
    devtools::TemporaryClient::Options clientOptions_;
    std::unique_ptr<devtools::TemporaryClient> client_;
};
