#pragma once

#include "platform/db/Connection.h"
#include "tests/harness/Printers.h"

#include <QString>
#include <QStringList>

// A throw-away test server: the ones ctest starts around the tests
// (scripts/test-servers), or those the PGTEST_* variables name.
struct TestServer {
    QString host;
    int port = 0;
    QString user;
    QString password;

    static TestServer main();   // SSL on
    static TestServer plain();  // SSL off
    static TestServer pooler(); // PgBouncer in front of main(), pooling transactions; SSL off
    // The main server, as the role that may create roles.
    static TestServer roleMaker();

    // The client's settings for one of this server's databases.
    db::ConnectionSettings settings(const QString& database) const;
};

// A fresh database made from one of the cluster's templates (the contract
// loaded), dropped again when the test ends.
class TestDatabase {
public:
    explicit TestDatabase(const QString& templateName = QStringLiteral("tpl_company"),
                          TestServer server = TestServer::main());
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return name_; }
    const TestServer& server() const { return server_; }
    db::ConnectionSettings settings() const;

    // Fixture SQL, several statements at once, as the owner.
    void exec(const QString& sql) const;
    // The first value of the first row ("" for NULL or no row).
    QString scalar(const QString& sql) const;
    int count(const QString& sql) const { return scalar(sql).toInt(); }

private:
    TestServer server_;
    QString name_;
};

// A login role of the main server with a password of the test's choosing,
// dropped again when the test ends.
class TestRole {
public:
    explicit TestRole(const QString& password);
    ~TestRole();
    TestRole(const TestRole&) = delete;
    TestRole& operator=(const TestRole&) = delete;

    const QString& name() const { return name_; }

private:
    QString name_;
};

// Runs sql on the named database of the server, outside any transaction.
void execOn(const TestServer& server, const QString& database, const QString& sql);

// The application name of each client the pooler holds on the database now,
// as its admin console lists them.
QStringList pooledClients(const QString& database);
