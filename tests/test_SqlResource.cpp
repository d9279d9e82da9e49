#include "platform/db/NamedSql.h"
#include "platform/db/SqlResource.h"
#include "platform/Error.h"
#include "tests/harness/TestDatabase.h"

#include <QDirIterator>

#include <gtest/gtest.h>

namespace {

TEST(SqlResourceTest, AStatementLeftOutOfTheBuildIsNamed)
{
    try {
        db::sqlResource(QStringLiteral("scan/u_dmWMS.dsNothing.sql"));
        FAIL() << "read a statement that is not compiled in";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The statement scan/u_dmWMS.dsNothing.sql is missing from the program"));
    }
}

// Every statement compiled in, whether or not a screen test reaches it, is
// one the server accepts against the contract.
TEST(SqlResourceTest, EveryStatementPreparesAgainstTheContract)
{
    const TestDatabase company(QStringLiteral("tpl_company"));
    const TestDatabase registry(QStringLiteral("tpl_registry"));
    QStringList paths;
    for (QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.sql")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        paths << it.next().mid(2); // without ":/"
    ASSERT_FALSE(paths.isEmpty());
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        // Only the login screen reads the registry of companies.
        const TestDatabase& database = path.startsWith(QLatin1String("data/u_mLogin.")) ? registry : company;
        EXPECT_NO_THROW(
            database.exec(QStringLiteral("PREPARE probe AS ") + db::NamedSql::parse(db::sqlResource(path)).text));
    }
}

} // namespace
