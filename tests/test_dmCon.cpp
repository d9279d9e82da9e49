/*
 * Checks the connection data module TdmCon against live test databases: its values at creation,
 * that every query it and TdmWMS declare opens against the company schema, that a missing column
 * is named in the error, and how its three connections take their settings from the settings file.
 * AppFixture supplies the application, its databases and a settings file. The tests that open
 * queries first call targetCompany, then bind each query's parameters before opening it. The
 * password tests write their own settings file with writeSettings, load it through
 * DeploymentSettings and build a TdmCon directly. They then connect as a role with that password
 * to prove the parsed value is exactly the one the server accepts.
 */
#include "data/u_dmCon.h"
#include "platform/db/DbError.h"
#include "scan/u_dmWMS.h"
#include "tests/harness/AppFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(dmConTest, CreationSetsTheDefaultOperator)
{
    // Before any login the operator is the fixed default and the password only has to be six
    // lowercase letters or digits, so the test checks its shape and not its value; the working
    // point is empty and the calculator flag false.
    AppFixture f;
    EXPECT_EQ(f.app().dmCon.glUser, QStringLiteral("B2B"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z0-9]{6}$")).match(f.app().dmCon.glUserPass).hasMatch());
    EXPECT_TRUE(f.app().dmCon.glEuPL.isEmpty());
    EXPECT_FALSE(f.app().dmCon.glDaNuEmisCalculator);
}

// Every query the client opens finds its declared columns in the contract.
TEST(dmConTest, QueriesOpenAgainstTheContract)
{
    AppFixture f;
    f.targetCompany();
    // One emitent row and one eu row give the single-row reads below something to compare; the
    // other queries are only required to open.
    f.company.exec(QStringLiteral("insert into emitent (emitent, operator_parola, eu_punct_lucru, cod_casier_pos) "
                                  "values ('ana', 'pw', 'PL1', 'C7');"
                                  "insert into eu (jas_ip) values ('10.0.0.5:8080');"));
    TdmCon& dm = f.app().dmCon;
    // The parameters match the inserted row, so dsEmitent finds it by operator and password and
    // its field members hold that row after open.
    dm.dsEmitent.param(QStringLiteral("pEmitent")).setValue(QStringLiteral("ana"));
    dm.dsEmitent.param(QStringLiteral("pP")).setValue(QStringLiteral("pw"));
    dm.dsAplicatieMob.param(QStringLiteral("pAplicatieMob")).setValue(QStringLiteral("mwmskt"));
    dm.dsAplicatieMobEmitent.param(QStringLiteral("pAplicatieMob")).setValue(QStringLiteral("mwmskt"));
    dm.dsAplicatieMobEmitent.param(QStringLiteral("pEmitent")).setValue(QStringLiteral("ana"));
    dm.o_cl_doc_verif_list.param(QStringLiteral("p_data_doc")).setValue(QDate(2024, 1, 1));
    dm.o_cl_doc_verif_list.param(QStringLiteral("p_tip_doc")).setValue(QStringLiteral("NIR"));
    dm.o_cl_doc_verif_list.param(QStringLiteral("p_nr_doc")).setValue(QStringLiteral("1"));
    TdmWMS& wms = f.app().dmWMS;
    wms.dsDocWMS.param(QStringLiteral("pEuPL")).setValue(QStringLiteral("PL1"));
    wms.dsDocDeScanatKT.param(QStringLiteral("pDataDoc")).setValue(QDate(2024, 1, 1));
    wms.dsDocDeScanatKT.param(QStringLiteral("pTipDoc")).setValue(QStringLiteral("NIR"));
    wms.dsDocDeScanatKT.param(QStringLiteral("pNrDoc")).setValue(QStringLiteral("1"));
    wms.dsMagazie.param(QStringLiteral("pEuPL")).setValue(QStringLiteral("PL1"));

    // SCOPED_TRACE tags any failure with the query's own name, so a column missing from the
    // contract points at the query that declared it.
    for (db::Query* q : {&dm.dsEmitent, &dm.dsAplicatieMob, &dm.dsAplicatieMobEmitent, &dm.dsEu, &dm.dsSuperLoginLogApl,
                         &dm.dsMoneda, &dm.dsDataPostgreSQL, &dm.dsConfigNuv, &dm.o_cl_doc_verif_list, &wms.dsDocWMS,
                         &wms.dsDocDeScanatKT, &wms.dsArticol, &wms.dsMagazie}) {
        SCOPED_TRACE(q->name().toStdString());
        EXPECT_NO_THROW(q->open());
    }
    // da_nu_fact_pe_calc is not set in the insert, and the test expects it to read false.
    EXPECT_EQ(dm.dsEmitenteu_punct_lucru.asString(), QStringLiteral("PL1"));
    EXPECT_EQ(dm.dsEmitentcod_casier_pos.asString(), QStringLiteral("C7"));
    EXPECT_FALSE(dm.dsEmitentda_nu_fact_pe_calc.asBool());
    EXPECT_EQ(dm.dsEujas_ip.asString(), QStringLiteral("10.0.0.5:8080"));
    // No document was inserted for the bound date, type and number, and the function's result is
    // expected to be false.
    EXPECT_FALSE(dm.o_cl_doc_verif_list.currentValue(QStringLiteral("o_cl_doc_verif_list")).toBool());
}

TEST(dmConTest, ACompanyDatabaseLackingAnOperatorColumnFailsTheOperatorCheck)
{
    AppFixture f;
    f.targetCompany();
    // Dropping one column that dsEmitent declares makes open throw, and the message names both the
    // query and the column.
    f.company.exec(QStringLiteral("alter table emitent drop column vede_pret_stoc;"));
    TdmCon& dm = f.app().dmCon;
    dm.dsEmitent.param(QStringLiteral("pEmitent")).setValue(QStringLiteral("ana"));
    dm.dsEmitent.param(QStringLiteral("pP")).setValue(QStringLiteral("pw"));
    try {
        dm.dsEmitent.open();
        FAIL() << "opened without vede_pret_stoc";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("dsEmitent: Field 'vede_pret_stoc' not found"));
    }
}

TEST(dmConTest, TheRegistryConnectionFollowsTheSettingsFile)
{
    AppFixture f;
    TdmCon& dm = f.app().dmCon;
    // With no extra settings the registry connection uses the fixture's registry database, user
    // nuv, sslMode disable, application name mwmskt and a 15 second timeout. The general
    // connection uses the general database, and the company connection starts on nuv1.
    EXPECT_EQ(dm.conNuvMob.settings().database, f.registry.name());
    EXPECT_EQ(dm.conNuvMob.settings().user, QStringLiteral("nuv"));
    EXPECT_EQ(dm.conNuvMob.settings().sslMode, QStringLiteral("disable"));
    EXPECT_EQ(dm.conNuvMob.settings().applicationName, QStringLiteral("mwmskt"));
    EXPECT_EQ(dm.conNuvMob.settings().connectTimeoutSeconds, 15);
    EXPECT_EQ(dm.conNuvGen.settings().database, f.general.name());
    EXPECT_EQ(dm.conNuv.settings().database, QStringLiteral("nuv1"));

    // An extra [database] section overrides the defaults. sslMode reaches the registry connection,
    // and idleCloseSeconds=0 reaches the company connection as idleCloseMs 0.
    AppFixture ssl({.extraSettings = QStringLiteral("\n[database]\nsslMode=verify-full\nidleCloseSeconds=0\n")});
    EXPECT_EQ(ssl.app().dmCon.conNuvMob.settings().sslMode, QStringLiteral("verify-full"));
    EXPECT_EQ(ssl.app().dmCon.conNuv.settings().idleCloseMs, 0);
}

TEST(dmConTest, AMissingSettingsFileIsNamedAtTheFirstConnection)
{
    AppEnvironment environment;
    environment.executablePath = QStringLiteral("/nowhere/mWmsKT");
    environment.settingsFiles = QStringList{QStringLiteral("/nowhere/mwmskt.ini")};
    environment.homeFolder = QStringLiteral("/nowhere");
    const QTemporaryDir journal;
    environment.journalFolder = journal.path();
    // Creating the application with a settings path that does not exist does not fail. The first
    // open on the registry connection throws instead, naming the path and the key the file must
    // set.
    WmsApp app(environment); // creation itself does not fail
    db::Query q(QStringLiteral("dsNuvMobil"), app.dmCon.conNuvMob);
    q.setSql(QStringLiteral("select 1"));
    try {
        q.open();
        FAIL() << "connected without settings";
    } catch (const Error& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("The settings file /nowhere/mwmskt.ini does not exist; it must set database/centralHost"));
    }
}

// A settings file for the registry connection of the main test server, its
// password line as a site would write it.
QString writeSettings(const QTemporaryDir& folder, const QString& passwordLine)
{
    // Host and port come from the main test server, so the written file reaches a real server. The
    // password line is written verbatim, so each quoting case reaches the INI parser exactly as a
    // site would type it.
    const TestServer server = TestServer::main();
    const QString path = folder.filePath(QStringLiteral("mwmskt.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the settings file");
    file.write(QStringLiteral("[database]\n%1\ncentralHost=%2\ncentralPort=%3\nregistryDatabase=postgres\n")
                   .arg(passwordLine, server.host)
                   .arg(server.port)
                   .toUtf8());
    return path;
}

// One row of the quoting table: name labels the test, and password is the value the server must
// receive.
struct QuotingCase {
    const char* name;
    const char* written; // after "password=", as in mwmskt.ini (UTF-8)
    const char* password;
};
// Lets gtest label a case by its name instead of dumping its raw strings.
void PrintTo(const QuotingCase& c, std::ostream* os)
{
    *os << c.name;
}

class PasswordQuotingTest : public ::testing::TestWithParam<QuotingCase> {};

// The INI format splits values at commas, ends them at a semicolon, and
// reads quotes and backslashes; the README says how to write a password.
TEST_P(PasswordQuotingTest, ThePasswordReachesTheServerExactly)
{
    const QuotingCase& c = GetParam();
    const QString password = QString::fromUtf8(c.password);
    // TestRole gives a role whose password is exactly this value, so the connection below succeeds
    // only if the parsed password matches it character for character.
    const TestRole role(password);
    const QTemporaryDir folder;
    const DeploymentSettings settings =
        DeploymentSettings::load({writeSettings(folder, QStringLiteral("password=") + QString::fromUtf8(c.written))});
    // Built straight from the loaded settings, outside any AppFixture, so only the written file
    // shapes the connection.
    const TdmCon dm(settings, QStringLiteral("mwmskt"));
    EXPECT_EQ(dm.conNuvMob.settings().password, password);

    // The client's own connection settings, as the role that has this password.
    db::ConnectionSettings asRole = dm.conNuvMob.settings();
    // Only the user changes, so host, port, sslMode and the parsed password stay the client's own.
    asRole.user = role.name();
    db::Connection connection(QStringLiteral("conNuvMob"), asRole);
    db::Query who(QStringLiteral("dsWho"), connection);
    who.setSql(QStringLiteral("select current_user as who"));
    ASSERT_NO_THROW(who.open());
    EXPECT_EQ(who.currentValue(QStringLiteral("who")).toString(), role.name());
}

// Quoted values take backslash escapes: the file text "pa\\ss" gives pa\ss, and "@@Variant(pa)"
// gives @Variant(pa). Unquoted values keep =, # and inner spaces, while outer spaces survive only
// inside quotes. Non-ASCII text is read as UTF-8.
INSTANTIATE_TEST_SUITE_P(Written, PasswordQuotingTest,
                         ::testing::Values(QuotingCase{"Comma", R"("pa,ss")", "pa,ss"},
                                           QuotingCase{"CommaAndSpaces", R"("pa , ss")", "pa , ss"},
                                           QuotingCase{"Semicolon", R"("pa;ss")", "pa;ss"},
                                           QuotingCase{"DoubleQuote", R"("pa\"ss")", R"(pa"ss)"},
                                           QuotingCase{"Backslash", R"("pa\\ss")", R"(pa\ss)"},
                                           QuotingCase{"EqualsSign", "pa=ss", "pa=ss"},
                                           QuotingCase{"Hash", "#pa#ss", "#pa#ss"},
                                           QuotingCase{"InnerSpaces", "pa  ss", "pa  ss"},
                                           QuotingCase{"OuterSpacesQuoted", R"("  pa ss  ")", "  pa ss  "},
                                           QuotingCase{"LeadingAtDoubled", R"*("@@Variant(pa)")*", "@Variant(pa)"},
                                           QuotingCase{"AllAtOnce", R"(" a,b; c\"d=e #f\\ ")", R"( a,b; c"d=e #f\ )"},
                                           QuotingCase{"NotAscii", R"("Parolă,ș")", "Parolă,ș"}),
                         [](const auto& param) { return std::string(param.param.name); });

// Unquoted, the part after a comma would be lost or changed without a word.
TEST(dmConTest, APasswordWithACommaOutsideQuotesIsRefusedNamingTheSetting)
{
    // An unquoted comma passes loading and TdmCon creation. The refusal comes at the first open,
    // naming the setting and the file's path, so the cut password never reaches the server.
    const QTemporaryDir folder;
    const QString path = writeSettings(folder, QStringLiteral("password=pa, ss"));
    const DeploymentSettings settings = DeploymentSettings::load({path});
    TdmCon dm(settings, QStringLiteral("mwmskt"));
    db::Query q(QStringLiteral("dsNuvMobil"), dm.conNuvMob);
    q.setSql(QStringLiteral("select 1"));
    try {
        q.open();
        FAIL() << "connected with a password cut at its comma";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The setting database/password in %1 holds a comma outside quotes; "
                                              "write its value in double quotes")
                                   .arg(path));
    }
}

} // namespace
