/*
 * Checks what DeploymentSettings makes of its ini files: the list of paths searchPath builds from
 * the executable's folder and the config folders, and what a loaded object answers for set values,
 * blank or absent keys, a missing file and a value split at a comma. Each test writes its ini into
 * a QTemporaryDir, loads it by a list of paths, and then asks string, integer, missing or
 * unreadable. The expected messages name both the key and the file read, so any change to their
 * wording has to be made here too.
 */
#include "platform/DeploymentSettings.h"
#include "tests/harness/Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// mwmskt.ini in the folder, holding text; its path.
QString writeIni(const QTemporaryDir& dir, const QByteArray& text)
{
    // The file name is fixed, so one QTemporaryDir holds only one ini written this way, and a
    // second call on the same folder overwrites it.
    const QString path = dir.filePath(QStringLiteral("mwmskt.ini"));
    QFile file(path);
    // A short write throws just as a failed open does, so a test never goes on to load a truncated
    // file.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw std::runtime_error("cannot write the settings file");
    return path;
}

// Beside the executable only outside /usr: a packaged client reads /etc/xdg,
// and nothing in /usr/bin may win over it.
TEST(DeploymentSettingsTest, TheSearchPathLooksBesideTheExecutableOnlyOutsideUsr)
{
    // The config folders in search order, the user's first; configFiles are the paths searchPath
    // is expected to derive from them, each folder plus mwmskt/mwmskt.ini.
    const QStringList config{QStringLiteral("/home/ana/.config"), QStringLiteral("/etc/xdg")};
    const QStringList configFiles{QStringLiteral("/home/ana/.config/mwmskt/mwmskt.ini"),
                                  QStringLiteral("/etc/xdg/mwmskt/mwmskt.ini")};
    // The /usr/lib/../bin/ case checks that an unnormalised path resolving under /usr is still
    // excluded, and /usrdata checks that a mere /usr prefix in a longer folder name does not
    // count.
    const struct {
        const char* executableFolder;
        const char* beside; // the file looked for first, beside the executable; null: none
    } cases[] = {
        {"/usr/bin", nullptr},
        {"/usr/local/bin", nullptr},
        {"/usr", nullptr},
        {"/usr/lib/../bin/", nullptr},
        {"/opt/mwmskt", "/opt/mwmskt/mwmskt.ini"},
        {"/home/ana/mWmsKT/build/release", "/home/ana/mWmsKT/build/release/mwmskt.ini"},
        {"/usrdata/mwmskt", "/usrdata/mwmskt/mwmskt.ini"},
        {"C:/Program Files/mWmsKT", "C:/Program Files/mWmsKT/mwmskt.ini"},
    };
    // The expected list is the config files, with the file beside the executable put first when
    // the case has one. So /opt/mwmskt expects three paths and /usr/local/bin only the two config
    // files.
    for (const auto& c : cases) {
        QStringList expected = configFiles;
        if (c.beside != nullptr)
            expected.prepend(QString::fromUtf8(c.beside));
        EXPECT_EQ(DeploymentSettings::searchPath(QString::fromUtf8(c.executableFolder), config), expected)
            << c.executableFolder;
    }
}

TEST(DeploymentSettingsTest, ReadsValuesAndNamesWhatIsMissing)
{
    const QTemporaryDir dir;
    // centralPort is set, companyPort is absent and centralHost holds only spaces, so the three
    // reads cover a value, a fallback and a blank.
    const QString path = writeIni(dir, "[database]\npassword=secret\ncentralPort=6543\ncentralHost=  \n");

    const DeploymentSettings settings = DeploymentSettings::load(QStringList{path});
    EXPECT_EQ(settings.string(QStringLiteral("database/password")), QStringLiteral("secret"));
    // The stored text 6543 is converted, and the default 5432 is ignored because the key has a
    // value.
    EXPECT_EQ(settings.integer(QStringLiteral("database/centralPort"), 5432), 6543);
    // companyPort is absent from the file, so integer returns the default it was given.
    EXPECT_EQ(settings.integer(QStringLiteral("database/companyPort"), 5432), 5432);
    // missing returns an empty string when every listed key has a value, and otherwise a sentence
    // naming the lacking key and the file that was read.
    EXPECT_EQ(settings.missing({QStringLiteral("database/password")}), QString());
    // A blank value counts as missing.
    EXPECT_EQ(settings.missing({QStringLiteral("database/password"), QStringLiteral("database/centralHost")}),
              QStringLiteral("The setting database/centralHost is missing from ") + path);
}

TEST(DeploymentSettingsTest, AMissingFileIsNamedWhenAKeyIsNeeded)
{
    // A path that does not exist still loads without throwing; string then reads empty.
    const DeploymentSettings settings =
        DeploymentSettings::load(QStringList{QStringLiteral("/nonexistent/mwmskt.ini")});
    EXPECT_EQ(settings.string(QStringLiteral("database/password")), QString());
    // For a missing file the message names the file and the key it must set, not a missing key
    // inside a file.
    EXPECT_EQ(
        settings.missing({QStringLiteral("database/password")}),
        QStringLiteral("The settings file /nonexistent/mwmskt.ini does not exist; it must set database/password"));
}

TEST(DeploymentSettingsTest, TheFirstFileThatExistsIsRead)
{
    QTemporaryDir dir;
    const QString beside = dir.filePath(QStringLiteral("bin/mwmskt.ini"));
    const QString system = dir.filePath(QStringLiteral("xdg/mwmskt/mwmskt.ini"));
    const auto write = [](const QString& path, const QByteArray& password) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[database]\npassword=" + password + "\n");
    };
    write(system, "system");
    const QString key = QStringLiteral("database/password");
    // Only the system file exists so far, so it is the one read even though beside comes first in
    // the list.
    EXPECT_EQ(DeploymentSettings::load({beside, system}).string(key), QStringLiteral("system"));
    write(beside, "portable");
    // Once the file beside the executable exists it wins because it is earlier in the list, even
    // though the system file also sets the password.
    EXPECT_EQ(DeploymentSettings::load({beside, system}).string(key), QStringLiteral("portable"));
    // A key absent from the file that was read is reported against that file, the first in the
    // list that exists.
    EXPECT_EQ(DeploymentSettings::load({beside, system}).missing({QStringLiteral("database/centralHost")}),
              QStringLiteral("The setting database/centralHost is missing from ") + beside);

    const DeploymentSettings none =
        DeploymentSettings::load({dir.filePath(QStringLiteral("a.ini")), QStringLiteral("/b.ini")});
    // When no file exists the message lists every path looked for, in list order, separated by a
    // comma and a space.
    EXPECT_EQ(none.missing({key}), QStringLiteral("No settings file found (looked for %1, /b.ini); it must set "
                                                  "database/password")
                                       .arg(dir.filePath(QStringLiteral("a.ini"))));
}

TEST(DeploymentSettingsTest, AValueSplitAtACommaIsNamedAndReadsAsTheFallback)
{
    const QTemporaryDir dir;
    // password holds an unquoted comma, sslMode a quoted value, and sounds/url quoted spaces only.
    const QString path = writeIni(dir, "[database]\npassword=a, b\nsslMode=\"verify-full\"\n[sounds]\nurl=\"  \"\n");

    const DeploymentSettings settings = DeploymentSettings::load(QStringList{path});
    const QString password = QStringLiteral("database/password");
    const QString named =
        QStringLiteral("The setting database/password in %1 holds a comma outside quotes; write its value in double "
                       "quotes")
            .arg(path);
    // A value split at a comma is never returned; string yields the fallback it was given, here
    // none.
    EXPECT_EQ(settings.string(password, QStringLiteral("none")), QStringLiteral("none"));
    // unreadable passes over keys that read well, such as sslMode, and names the split one;
    // missing gives the same words, so a split value also counts as not set.
    EXPECT_EQ(settings.unreadable({QStringLiteral("database/sslMode"), password}), named);
    EXPECT_EQ(settings.missing({password}), named);
    // A key that is simply absent, like centralHost, is not unreadable, so the answer is an empty
    // string.
    EXPECT_EQ(settings.unreadable({QStringLiteral("database/sslMode"), QStringLiteral("database/centralHost")}),
              QString());
    // The surrounding double quotes are stripped from the value.
    EXPECT_EQ(settings.string(QStringLiteral("database/sslMode")), QStringLiteral("verify-full"));
    // Spaces alone, even quoted, are no value.
    EXPECT_EQ(settings.missing({QStringLiteral("sounds/url")}),
              QStringLiteral("The setting sounds/url is missing from ") + path);
}

} // namespace
