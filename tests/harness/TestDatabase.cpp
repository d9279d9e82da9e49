/*
 * Finds where the throw-away test servers are and gives tests disposable databases and roles on
 * them. Each TestServer factory other than main() starts from main() and changes only the port or
 * the user, so all four share the host and password. TestDatabase and TestRole create their object
 * under a random name in the constructor and drop it in the destructor, ignoring failures there.
 * Every statement runs through a new AdminConnection by way of execOn. pooledClients reads the
 * pooler's admin console rather than a company database.
 */
#include "tests/harness/TestDatabase.h"

#include "devtools/AdminConnection.h"

#include <QFile>
#include <QUuid>

#include <stdexcept>

namespace {

// Where the test servers are: a PGTEST_* variable when the caller sets it
// (say, to use a server of their own), else the file that ctest's fixture
// writes once it has started the throw-away servers (scripts/test-servers).
QString serverValue(const char* name)
{
    // An environment value wins even over a running fixture; an empty value counts as unset.
    const QString fromEnvironment = qEnvironmentVariable(name);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // The file holds NAME=value lines, and the first line that starts with the exact prefix wins,
    // e.g. "PGTEST_PORT=5433" gives "5433".
    QFile file(QStringLiteral(MWMSKT_TEST_SERVERS_FILE));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The '=' stops a name from matching a longer name that begins with it.
        const QByteArray prefix = QByteArray(name) + '=';
        while (!file.atEnd()) {
            QByteArray line = file.readLine();
            // Only the newline is dropped, so the value is everything after '=' as written.
            if (line.endsWith('\n'))
                line.chop(1);
            if (line.startsWith(prefix))
                return QString::fromUtf8(line.mid(prefix.size()));
        }
    }
    // Reached both when the file cannot be opened and when no line of it holds the name.
    throw std::runtime_error(std::string(name) + " is not set and no test servers are running (" +
                             MWMSKT_TEST_SERVERS_FILE + "): run the tests with ctest or scripts/test");
}

QString uniqueName(const QString& prefix)
{
    // Id128 gives the UUID's hex digits with no braces or dashes; the first 20 keep the name
    // short, and a name of hex digits needs no quoting in SQL.
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(20);
}

// A string literal of SQL (standard_conforming_strings is on by default).
QString sqlLiteral(QString text)
{
    // Doubling each quote is all the escaping a literal needs when backslashes are plain
    // characters, e.g. it's becomes 'it''s'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

TestServer TestServer::main()
{
    // Each field is looked up on its own, so the environment and the file can be mixed; a port
    // that is not a number becomes 0 through toInt.
    return {serverValue("PGTEST_HOST"), serverValue("PGTEST_PORT").toInt(), serverValue("PGTEST_USER"),
            serverValue("PGTEST_PASSWORD")};
}

TestServer TestServer::plain()
{
    TestServer server = main();
    // Same host, user and password as main(); only the port differs.
    server.port = serverValue("PGTEST_PLAIN_PORT").toInt();
    return server;
}

TestServer TestServer::pooler()
{
    TestServer server = main();
    server.port = serverValue("PGTEST_POOLER_PORT").toInt();
    return server;
}

TestServer TestServer::roleMaker()
{
    TestServer server = main();
    // Only the user changes: the role maker logs in with the main server's password.
    server.user = serverValue("PGTEST_ROLE_MAKER");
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
    // Every test connection names itself this way; the connection tests check that the server sees
    // this value.
    settings.applicationName = QStringLiteral("mwmskt");
    return settings;
}

void execOn(const TestServer& server, const QString& database, const QString& sql)
{
    // A new AdminConnection for each call, so nothing is carried from one call to the next.
    AdminConnection(server.settings(database)).exec(sql);
}

QStringList pooledClients(const QString& database)
{
    // The console answers SHOW but filters nothing: its rows are read here.
    AdminConnection console(TestServer::pooler().settings(QStringLiteral("pgbouncer")));
    const db::Result clients = console.run(QStringLiteral("SHOW CLIENTS"));
    // Columns are found by name instead of by position; a missing one is an error rather than a
    // read of the wrong column.
    const int databaseColumn = PQfnumber(clients.get(), "database");
    const int applicationColumn = PQfnumber(clients.get(), "application_name");
    if (databaseColumn < 0 || applicationColumn < 0)
        throw std::runtime_error("the pooler's SHOW CLIENTS lacks the database or application_name column");
    QStringList applications;
    for (int row = 0; row < clients.rows(); ++row) {
        // Compared exactly, so clients of other test databases are left out.
        if (QString::fromUtf8(clients.value(row, databaseColumn)) == database)
            applications << QString::fromUtf8(clients.value(row, applicationColumn));
    }
    return applications;
}

TestRole::TestRole(const QString& password) : name_(uniqueName(QStringLiteral("r_")))
{
    // Runs in the postgres database as the role maker; the password goes in as a quoted literal,
    // and the generated name goes in bare because it needs no quoting.
    execOn(TestServer::roleMaker(), QStringLiteral("postgres"),
           QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(name_, sqlLiteral(password)));
}

TestRole::~TestRole()
{
    // A destructor must not throw, so a failed drop is ignored.
    try {
        execOn(TestServer::roleMaker(), QStringLiteral("postgres"), QStringLiteral("DROP ROLE %1").arg(name_));
    } catch (const std::exception&) {
        // A leftover role dies with the throw-away cluster.
    }
}

TestDatabase::TestDatabase(const QString& templateName, TestServer server)
    : server_(std::move(server)), name_(uniqueName(QStringLiteral("t_")))
{
    // The template name is pasted bare, so it must be a plain identifier; the new database starts
    // as a copy of the template's contents.
    execOn(server_, QStringLiteral("postgres"),
           QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, templateName));
}

TestDatabase::~TestDatabase()
{
    try {
        // WITH (FORCE) ends any sessions still connected, so a connection a test left open does
        // not block the drop.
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
    // Blank SQL is skipped, so a fixture with nothing to load opens no connection.
    if (!sql.trimmed().isEmpty())
        execOn(server_, name_, sql);
}

QString TestDatabase::scalar(const QString& sql) const
{
    // Runs as the test server's user on a new connection, not on the connection under test.
    return AdminConnection(settings()).scalar(sql);
}
