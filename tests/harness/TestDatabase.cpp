#include "tests/harness/TestDatabase.h"

#include "devtools/AdminConnection.h"

#include <QUuid>

#include <stdexcept>

namespace {

QString requiredEnv(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        throw std::runtime_error(std::string(name) + " is not set: run the tests through scripts/test");
    return value;
}

} // namespace

TestServer TestServer::main()
{
    return {requiredEnv("PGTEST_HOST"), requiredEnv("PGTEST_PORT").toInt(), requiredEnv("PGTEST_USER"),
            requiredEnv("PGTEST_PASSWORD")};
}

TestServer TestServer::plain()
{
    TestServer server = main();
    server.port = requiredEnv("PGTEST_PLAIN_PORT").toInt();
    return server;
}

db::ConnectionSettings TestServer::settings(const QString& database) const
{
    db::ConnectionSettings settings;
    settings.user = user;
    settings.password = password;
    settings.host = host;
    settings.port = port;
    settings.database = database;
    settings.applicationName = QStringLiteral("mwmskt");
    return settings;
}

void execOn(const TestServer& server, const QString& database, const QString& sql)
{
    AdminConnection(server.settings(database)).exec(sql);
}

TestDatabase::TestDatabase(const QString& templateName, TestServer server)
    : server_(std::move(server)), name_(QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(20))
{
    execOn(server_, QStringLiteral("postgres"),
           QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, templateName));
}

TestDatabase::~TestDatabase()
{
    try {
        execOn(server_, QStringLiteral("postgres"), QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name_));
    } catch (const std::exception&) {
        // A leftover database dies with the throw-away cluster.
    }
}

db::ConnectionSettings TestDatabase::settings() const
{
    return server_.settings(name_);
}

void TestDatabase::exec(const QString& sql) const
{
    if (!sql.trimmed().isEmpty())
        execOn(server_, name_, sql);
}

QString TestDatabase::scalar(const QString& sql) const
{
    return AdminConnection(settings()).scalar(sql);
}
