/*
 * Drives the login dialog TmLogin end to end against test databases. prepare seeds the registry
 * with one company entry and the company database with operators, applications, one role and an eu
 * row. login types into the three edits and clicks the button the way an operator would. A refusal
 * must leave the dialog open, the menu on its first layout, the default operator in place, no
 * audit row and the attempt's queries closed. A success must fill TdmCon's login state, point the
 * company connection at the registry entry, write one audit row and switch the menu. Further tests
 * cover the remembered-login file, a missing operator column, forced SSL on Windows and the libpq
 * password file.
 */
#include "data/u_dmCon.h"
#include "data/u_mLogin.h"
#include "scan/u_dmWMS.h"
#include "shell/u_mMenuWmsKT.h"
#include "tests/harness/AppFixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A registry with one company, reached the application's way, and in its
// database two operators (one discontinued), the applications and one role.
void prepare(AppFixture& f, const QString& jasIp = QStringLiteral("srv.example.com:8080"))
{
    // The registry row gives the application server's host and port and the company database's
    // name; a successful login points conNuv at exactly these.
    f.registry.exec(QStringLiteral("insert into m_firma values ('Firma SRL', '%1', %2, '%3', true);")
                        .arg(f.appServer().host)
                        .arg(f.appServer().port)
                        .arg(f.company.name()));
    // The first operator's values are the ones a successful login must copy into TdmCon. The
    // second operator is discontinued and is refused despite a matching password. One application
    // is inactive, and only one sibling application has a role for the first operator. A null
    // jasIp writes SQL null rather than a quoted string, for the case with no jas_ip.
    f.company.exec(
        QStringLiteral("insert into emitent (emitent, operator_parola, eu_punct_lucru, cod_casier_pos, "
                       "  magazie_sursa_default, da_nu_modif_data_listare, da_nu_fact_pe_calc, discontinued) values "
                       "  ('Ana', 'Secret1', 'PL Nord', 'C7', 'M1', true, true, false),"
                       "  ('Old', 'x', 'PL Nord', null, null, false, false, true);"
                       "insert into aplicatie_mob values ('mWmsKT', true), ('wSmsDravik', true), ('mWmsNUV', true), "
                       "  ('Off', false);"
                       "insert into aplicatie_mob_emitent values ('mWmsNUV', 'Ana', 'admin');"
                       "insert into eu (jas_ip) values (%1);")
            .arg(jasIp.isNull() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(jasIp)));
}

// Opens the login from the menu as an operator would, types and clicks Login.
void login(AppFixture& f, const QString& company, const QString& user, const QString& password)
{
    // The dialog is opened only when it is hidden, so a second call after a refusal types into the
    // dialog that is already open.
    TmLogin& screen = f.app().mLogin;
    if (!screen.isVisible())
        f.openLogin();
    screen.Edit1->setText(company);
    screen.Edit2->setText(user);
    screen.Edit3->setText(password);
    QTest::mouseClick(screen.Button1, Qt::LeftButton);
}

// A successful login writes one row here and a refusal writes none.
int auditRows(const AppFixture& f)
{
    return f.company.count(QStringLiteral("select count(*) from super_login_log_apl"));
}

// executable is the name the fixture runs under, which decides which application the login looks
// up; message is the single error the attempt must show.
struct Refusal {
    const char* name;
    const char* executable;
    const char* company;
    const char* user;
    const char* password;
    const char* message;
};
void PrintTo(const Refusal& c, std::ostream* os)
{
    *os << c.name;
}

class LoginRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(LoginRefusalTest, ShowsTheMessageAndStaysOpen)
{
    const Refusal& c = GetParam();
    // Each case gets a fresh fixture, so no state carries over from an earlier attempt.
    AppFixture f({.executableName = QString::fromLatin1(c.executable)});
    prepare(f);
    login(f, QString::fromUtf8(c.company), QString::fromUtf8(c.user), QString::fromUtf8(c.password));

    EXPECT_EQ(f.errors(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_TRUE(f.app().mLogin.isVisible());
    EXPECT_TRUE(f.app().mMenuWmsKT.Layout1->isVisible());
    EXPECT_EQ(auditRows(f), 0);
    EXPECT_EQ(f.app().dmCon.glUser, QStringLiteral("B2B"));
    // The clean-up closed what the attempt opened.
    EXPECT_FALSE(f.app().mLogin.dsNuvMobil.isOpen());
    EXPECT_FALSE(f.app().dmCon.dsEmitent.isOpen());
    EXPECT_FALSE(f.app().dmCon.dsAplicatieMob.isOpen());
}

// Company, operator and password must match exactly, keeping case and spaces, so "firma srl", "Ana
// " and "secret1" are all refused. The application name is taken from the executable without .exe.
// It appears lowercased in the missing and no-role messages (mWmsXY gives mwmsxy) and as stored in
// the inactive one (Off.exe gives Off).
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginRefusalTest,
    ::testing::Values(
        Refusal{"UnknownCompany", "mWmsKT", "Firma", "Ana", "Secret1", "Companie inexistenta."},
        Refusal{"EmptyCompany", "mWmsKT", "", "Ana", "Secret1", "Companie inexistenta."},
        Refusal{"CompanyCaseDiffers", "mWmsKT", "firma srl", "Ana", "Secret1", "Companie inexistenta."},
        Refusal{"WrongPassword", "mWmsKT", "Firma SRL", "Ana", "secret", "User, Password eronate."},
        Refusal{"PasswordCaseKept", "mWmsKT", "Firma SRL", "Ana", "secret1", "User, Password eronate."},
        Refusal{"OperatorNotTrimmed", "mWmsKT", "Firma SRL", "Ana ", "Secret1", "User, Password eronate."},
        Refusal{"OperatorCaseKept", "mWmsKT", "Firma SRL", "ana", "Secret1", "User, Password eronate."},
        Refusal{"DiscontinuedOperator", "mWmsKT", "Firma SRL", "Old", "x", "User, Password eronate."},
        Refusal{"ApplicationMissing", "mWmsXY", "Firma SRL", "Ana", "Secret1", "Aplicatia mwmsxy nu este disponibila."},
        Refusal{"ApplicationInactive", "Off.exe", "Firma SRL", "Ana", "Secret1", "Aplicatia Off nu este disponibila."},
        Refusal{"SiblingWithoutRole", "wSmsDravik", "Firma SRL", "Ana", "Secret1",
                "Aplicatia wsmsdravik, emitent Ana, nu are rol definit."}),
    [](const auto& param) { return std::string(param.param.name); });

// protocol is the glJasProtocol expected after the login; route chooses a direct connection or one
// through the pooler.
struct Success {
    const char* name;
    const char* executable;
    const char* jasIp; // nullptr for NULL
    const char* protocol;
    Route route = Route::Direct;
};
void PrintTo(const Success& c, std::ostream* os)
{
    *os << c.name;
}

class LoginSuccessTest : public ::testing::TestWithParam<Success> {};

TEST_P(LoginSuccessTest, FillsTheLoginStateAndOpensTheMenu)
{
    const Success& c = GetParam();
    // An absent jasIp becomes a null QString, which prepare writes as SQL null.
    AppFixture f({.executableName = QString::fromLatin1(c.executable), .route = c.route});
    prepare(f, c.jasIp ? QString::fromLatin1(c.jasIp) : QString());
    login(f, QStringLiteral("Firma SRL"), QStringLiteral("Ana"), QStringLiteral("Secret1"));

    ASSERT_EQ(f.errors(), QStringList());
    const TdmCon& dm = f.app().dmCon;
    const QString title = f.app().title();
    EXPECT_FALSE(f.app().mLogin.isVisible());
    // The dialog is accepted, and the password edit is cleared so the typed password does not stay
    // in the form.
    EXPECT_EQ(f.app().mLogin.result(), QDialog::Accepted);
    EXPECT_TRUE(f.app().mLogin.Edit3->text().isEmpty());
    // The company name fills both glNumeFirma and glBrelo_company, and the operator both
    // glBrelo_userName and glUser. The fields after these come from the operator's row in prepare.
    EXPECT_EQ(dm.glNumeFirma, QStringLiteral("Firma SRL"));
    EXPECT_EQ(dm.glBrelo_company, QStringLiteral("Firma SRL"));
    EXPECT_EQ(dm.glBrelo_userName, QStringLiteral("Ana"));
    EXPECT_EQ(dm.glUser, QStringLiteral("Ana"));
    EXPECT_EQ(dm.glUserPass, QStringLiteral("Secret1"));
    EXPECT_EQ(dm.glEuPL, QStringLiteral("PL Nord"));
    EXPECT_EQ(dm.glEuPOS, QStringLiteral("C7"));
    EXPECT_EQ(dm.glEuMagSursaDefault, QStringLiteral("M1"));
    EXPECT_TRUE(dm.glEuDaNuModifDataListare);
    EXPECT_TRUE(dm.glDaNuEmisCalculator);
    // glJasIP is the eu row's jas_ip as stored, and a null stays a null QString.
    EXPECT_EQ(dm.glJasIP, c.jasIp ? QString::fromLatin1(c.jasIp) : QString());
    EXPECT_EQ(dm.glJasProtocol, QString::fromLatin1(c.protocol));
    EXPECT_EQ(dm.conNuv.settings().host, f.appServer().host);
    EXPECT_EQ(dm.conNuv.settings().port, f.appServer().port);
    EXPECT_EQ(dm.conNuv.settings().database, f.company.name());
    // The registry and company databases must each show the count of pooled clients that the
    // case's route implies.
    for (const TestDatabase* database : {&f.registry, &f.company})
        EXPECT_EQ(pooledClients(database->name()), clientsAtThePooler(c.route)) << database->name().toStdString();
    // Exactly one audit row, operator|title|in, where the title is the application's own and not
    // the executable name.
    EXPECT_EQ(f.company.scalar(QStringLiteral("select string_agg(concat_ws('|', utiliz, aplic, actiune), ',') "
                                              "from super_login_log_apl")),
              QStringLiteral("Ana|%1|in").arg(title));

    const TmMenuWmsKT& menu = f.app().mMenuWmsKT;
    EXPECT_FALSE(menu.Layout1->isVisible());
    EXPECT_TRUE(menu.Layout2->isVisible());
    // The WMS document query is already bound to the operator's working point when the menu
    // appears.
    EXPECT_EQ(f.app().dmWMS.dsDocWMS.param(QStringLiteral("pEuPL")).value(), QVariant(QStringLiteral("PL Nord")));
}

// The expected protocol depends only on whether jas_ip contains 8080: at the port or in the host
// name it gives http, and without it, or with null, it gives https. MWMSKT.exe matches the stored
// application name despite the case difference.
INSTANTIATE_TEST_SUITE_P(Cases, LoginSuccessTest,
                         ::testing::Values(Success{"OurTitle", "mWmsKT", "srv.example.com:8080", "http"},
                                           Success{"TitleCaseIgnored", "MWMSKT.exe", "8080.example.com", "http"},
                                           Success{"SiblingWithRole", "mWmsNUV", "srv.example.com", "https"},
                                           Success{"NoJasIp", "mWmsKT", nullptr, "https"},
                                           Success{"ThroughThePooler", "mWmsKT", "srv.example.com:8080", "http",
                                                   Route::Pooler}),
                         [](const auto& param) { return std::string(param.param.name); });

// A refused login still saves the typed company and operator to nuvmob.json in the home folder,
// but never the password.
TEST(LoginTest, AMistypedCompanyIsRememberedButNeverThePassword)
{
    AppFixture f;
    prepare(f);
    login(f, QStringLiteral("Frma SRL"), QStringLiteral("Ana"), QStringLiteral("Secret1"));
    EXPECT_EQ(f.errors(), QStringList{QStringLiteral("Companie inexistenta.")});
    QFile file(f.home(QStringLiteral("nuvmob.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("Frma SRL"));
    EXPECT_FALSE(saved.contains("Secret1"));

    // Shown again, in a later run, the form holds what was typed.
    f.app().mLogin.reject();
    AppFixture again;
    QFile::copy(f.home(QStringLiteral("nuvmob.json")), again.home(QStringLiteral("nuvmob.json")));
    again.openLogin();
    EXPECT_EQ(again.app().mLogin.Edit1->text(), QStringLiteral("Frma SRL"));
    EXPECT_EQ(again.app().mLogin.Edit2->text(), QStringLiteral("Ana"));
    EXPECT_TRUE(again.app().mLogin.Edit3->text().isEmpty());
    EXPECT_EQ(again.app().mLogin.focusWidget(), again.app().mLogin.Edit3);
}

TEST(LoginTest, ACorruptRememberedLoginGivesAnEmptyFormAndIsReplaced)
{
    AppFixture f;
    prepare(f);
    {
        // A JSON object cut off mid-string: reading it must report the file's path as one error
        // and leave the form empty instead of stopping the dialog.
        QFile file(f.home(QStringLiteral("nuvmob.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"company\": \"Firma");
    }
    f.openLogin();
    ASSERT_EQ(f.errors().size(), 1);
    EXPECT_TRUE(f.errors()[0].startsWith(QStringLiteral("The remembered login ") +
                                         f.home(QStringLiteral("nuvmob.json")) + QStringLiteral(" could not be read:")))
        << f.errors()[0].toStdString();
    EXPECT_TRUE(f.app().mLogin.Edit1->text().isEmpty());

    // The next successful login rewrites the file and adds no error, so the count stays at one and
    // the file now loads with the new company.
    login(f, QStringLiteral("Firma SRL"), QStringLiteral("Ana"), QStringLiteral("Secret1"));
    EXPECT_EQ(f.errors().size(), 1);
    EXPECT_EQ(RememberedLogin::load(f.home(QStringLiteral("nuvmob.json"))).company, QStringLiteral("Firma SRL"));
}

TEST(LoginTest, ACompanyDatabaseLackingAnOperatorColumnFailsTheOperatorCheck)
{
    AppFixture f;
    prepare(f);
    // The dialog shows the query's error with a period added and stays open for another try.
    f.company.exec(QStringLiteral("alter table emitent drop column data_export;"));
    login(f, QStringLiteral("Firma SRL"), QStringLiteral("Ana"), QStringLiteral("Secret1"));
    EXPECT_EQ(f.errors(), QStringList{QStringLiteral("dsEmitent: Field 'data_export' not found.")});
    EXPECT_TRUE(f.app().mLogin.isVisible());
}

TEST(LoginTest, OnWindowsEveryConnectionRequiresSsl)
{
    // On Windows a login sets require on all three connections. pg_stat_ssl must then show every
    // session of this application on both databases as encrypted, the single distinct value true.
    AppFixture f({.windows = true});
    prepare(f);
    login(f, QStringLiteral("Firma SRL"), QStringLiteral("Ana"), QStringLiteral("Secret1"));
    ASSERT_EQ(f.errors(), QStringList());
    const TdmCon& dm = f.app().dmCon;
    for (const db::Connection* con : {&dm.conNuvMob, &dm.conNuvGen, &dm.conNuv})
        EXPECT_EQ(con->settings().sslMode, QStringLiteral("require")) << con->name().toStdString();
    EXPECT_EQ(
        f.company.scalar(
            QStringLiteral(
                "select string_agg(distinct s.ssl::text, ',') from pg_stat_ssl s "
                "join pg_stat_activity a using (pid) where a.application_name = 'mwmskt' and a.datname in ('%1', '%2')")
                .arg(f.company.name(), f.registry.name())),
        QStringLiteral("true"));
}

// used is the mode that all three connections must end up with after the login.
struct SslCase {
    const char* name;
    const char* configured; // database/sslMode
    const char* used;
    bool refused; // checks a certificate it has no root for
};
void PrintTo(const SslCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowsSslTest : public ::testing::TestWithParam<SslCase> {};

TEST_P(WindowsSslTest, ALoginRaisesAWeakerModeToRequireAndKeepsAStricterOne)
{
    const SslCase& c = GetParam();
    // No root certificate to trust: a mode that checks the server's certificate refuses it.
    const QTemporaryDir certificates;
    const QString root = certificates.filePath(QStringLiteral("root.crt"));
    const EnvironmentVariable rootCertificate("PGSSLROOTCERT", root);
    AppFixture f({.extraSettings = QStringLiteral("[database]\nsslMode=%1\n").arg(QString::fromLatin1(c.configured)),
                  .windows = true});
    prepare(f);
    login(f, QStringLiteral("Firma SRL"), QStringLiteral("Ana"), QStringLiteral("Secret1"));

    const TdmCon& dm = f.app().dmCon;
    for (const db::Connection* con : {&dm.conNuvMob, &dm.conNuvGen, &dm.conNuv})
        EXPECT_EQ(con->settings().sslMode, QString::fromLatin1(c.used)) << con->name().toStdString();
    if (!c.refused) {
        EXPECT_EQ(f.errors(), QStringList());
        return;
    }
    ASSERT_EQ(f.errors().size(), 1);
    EXPECT_TRUE(f.errors()[0].contains(QStringLiteral("root certificate file \"%1\" does not exist").arg(root)))
        << f.errors()[0].toStdString();
    EXPECT_TRUE(f.app().mLogin.isVisible());
}

// The modes weaker than require are raised to it and the login succeeds. verify-ca and verify-full
// are kept as they are, then fail on the missing root file and leave the dialog open.
INSTANTIATE_TEST_SUITE_P(Modes, WindowsSslTest,
                         ::testing::Values(SslCase{"Disable", "disable", "require", false},
                                           SslCase{"Allow", "allow", "require", false},
                                           SslCase{"Prefer", "prefer", "require", false},
                                           SslCase{"Require", "require", "require", false},
                                           SslCase{"VerifyCa", "verify-ca", "verify-ca", true},
                                           SslCase{"VerifyFull", "verify-full", "verify-full", true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(LoginTest, OnWindowsARegistryWithoutSslIsRefused)
{
    // A registry on a server without SSL: with require forced on Windows, the first connection
    // fails and its message is the only error shown.
    const TestServer plain = TestServer::plain();
    TestDatabase registry(QStringLiteral("tpl_registry"), plain);
    AppFixture f(
        {.extraSettings =
             QStringLiteral("[database]\ncentralPort=%1\nregistryDatabase=%2\n").arg(plain.port).arg(registry.name()),
         .windows = true});
    login(f, QStringLiteral("Firma SRL"), QStringLiteral("Ana"), QStringLiteral("Secret1"));
    EXPECT_EQ(f.errors(), QStringList{QStringLiteral("SSL connection is not allowed.")});
}

enum class FileHolds { Nothing, ThePassword, AnotherPassword };

struct PasswordFileCase {
    const char* name;
    bool inSettings;     // database/password holds the password
    FileHolds file;      // the password file's line for the server
    const char* refusal; // part of the message; nullptr: the login succeeds
};
void PrintTo(const PasswordFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class PasswordFileTest : public ::testing::TestWithParam<PasswordFileCase> {};

// A site may keep the password out of mwmskt.ini, in libpq's password file.
TEST_P(PasswordFileTest, TheSettingsFileOrElseThePasswordFile)
{
    const PasswordFileCase& c = GetParam();
    const TestServer server = TestServer::main();
    const QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("pgpass")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // libpq ignores a password file that others may read.
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    if (c.file != FileHolds::Nothing) {
        // The line matches the server's host and port, any database and user nuv. AnotherPassword
        // writes a wrong one, which shows that a password in the settings file is used ahead of
        // the file's.
        const QString password = c.file == FileHolds::ThePassword ? server.password : QStringLiteral("wrong");
        file.write(QStringLiteral("%1:%2:*:nuv:%3\n").arg(server.host).arg(server.port).arg(password).toUtf8());
    }
    file.close();
    const EnvironmentVariable passwordFile("PGPASSFILE", file.fileName());

    // passwordInSettings decides whether mwmskt.ini carries the password. Without it and without a
    // line in the password file, the login fails with the connection's error that no password was
    // supplied.
    AppFixture f({.passwordInSettings = c.inSettings});
    prepare(f);
    login(f, QStringLiteral("Firma SRL"), QStringLiteral("Ana"), QStringLiteral("Secret1"));
    if (!c.refusal) {
        EXPECT_EQ(f.errors(), QStringList());
        EXPECT_EQ(auditRows(f), 1);
        return;
    }
    ASSERT_EQ(f.errors().size(), 1);
    EXPECT_TRUE(f.errors()[0].contains(QString::fromLatin1(c.refusal))) << f.errors()[0].toStdString();
}

// Only the case with the password in neither place is refused; the other two must log in and write
// one audit row.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordFileTest,
    ::testing::Values(PasswordFileCase{"OnlyInThePasswordFile", false, FileHolds::ThePassword, nullptr},
                      PasswordFileCase{"TheSettingsFileComesFirst", true, FileHolds::AnotherPassword, nullptr},
                      PasswordFileCase{"Nowhere", false, FileHolds::Nothing, "no password supplied"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
