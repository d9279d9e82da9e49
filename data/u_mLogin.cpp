/*
 * The login dialog builds its widgets in code, waits until its first paint has reached the screen,
 * then fetches missing sound files and fills the company and operator edits from a JSON file in
 * the home folder. Clicking Login runs loginSequence against the shared TdmCon. It saves the typed
 * company and operator, looks the company up in the registry, re-targets the company connection at
 * that row's server, port and database, then checks operator, application and role, filling
 * TdmCon's login state as it goes. A thrown Error skips accept, so the dialog stays open for
 * another try.
 */
#include "data/u_mLogin.h"

#include "data/u_dmCon.h"
#include "platform/db/SqlResource.h"
#include "platform/DeploymentSettings.h"
#include "platform/Download.h"
#include "platform/Error.h"
#include "platform/ui/ErrorBox.h"
#include "platform/ui/Look.h"
#include "platform/ui/WaitCursor.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// The same 200 that dsNuvMobil declares as the length of nume_firma; it caps both remembered
// edits.
constexpr int kRememberedWidth = 200;

// Every edit shares x 128, width 193 and height 32, so the three edits line up in a column at y
// 16, 56 and 96.
QLineEdit* makeEdit(QWidget* parent, int y)
{
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(128, y, 193, 32);
    return edit;
}

} // namespace

const QStringList& TmLogin::soundFiles()
{
    // Built on the first call and shared after that; the names are relative to the home folder,
    // where downloadMissingSounds looks for and stores them.
    static const QStringList files{QStringLiteral("beepERR.mp3"), QStringLiteral("beepOK.mp3"),
                                   QStringLiteral("beepGata.mp3")};
    return files;
}

// dsNuvMobil runs on the registry connection. The dialog keeps references to errors, dmCon and
// settings, so those must outlive it.
TmLogin::TmLogin(const ErrorHandler& errors, TdmCon& dmCon, const DeploymentSettings& settings, QString homeFolder,
                 bool windows, QString title)
    : dsNuvMobil(QStringLiteral("dsNuvMobil"), dmCon.conNuvMob), errors_(errors), dmCon_(dmCon), settings_(settings),
      homeFolder_(std::move(homeFolder)), windows_(windows), title_(std::move(title))
{
    setObjectName(QStringLiteral("mLogin"));
    setWindowTitle(QStringLiteral("mLogin"));
    setFixedSize(415, 196);

    Label1 = new QLabel(QStringLiteral("Company"), this);
    // The label sits 8 pixels below its edit's top edge, level with the edit's text.
    Label1->move(32, 16 + 8);
    Edit1 = makeEdit(this, 16);
    Edit1->setMaxLength(kRememberedWidth);
    Label2 = new QLabel(QStringLiteral("UserName"), this);
    Label2->move(32, 56 + 8);
    Edit2 = makeEdit(this, 56);
    Edit2->setMaxLength(kRememberedWidth);
    Edit3 = makeEdit(this, 96);
    Edit3->setEchoMode(QLineEdit::Password);
    Edit3->setPlaceholderText(QStringLiteral("password"));
    Button1 = new QPushButton(QStringLiteral("Login"), this);
    Button1->setGeometry(24, 88, 81, 49);
    Button1->setDefault(true); // Enter in any edit logs in
    look::tomatoWhilePressed(*Button1);

    // The chain runs Button1, Edit1, Edit2, Edit3.
    setTabOrder(Button1, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);

    // The remembered values follow the edits when they are left.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { dsLogin.company = Edit1->text(); });
    // The password edit has no such link, so it never reaches dsLogin or the saved file.
    connect(Edit2, &QLineEdit::editingFinished, this, [this] { dsLogin.userName = Edit2->text(); });
    // errors_.wrap runs the click. An Error thrown anywhere in the sequence leaves Button1Click
    // before the password is cleared and before accept.
    connect(Button1, &QPushButton::clicked, this, errors_.wrap([this] { Button1Click(); }));

    // The SQL takes pNumeFirma, which loginSequence sets. ip, port and db_name feed the company
    // connection, and nume_firma feeds glBrelo_company.
    dsNuvMobil.setSql(db::sqlResource(QStringLiteral("data/u_mLogin.dsNuvMobil.sql")));
    dsNuvMobil.declare({db::FieldDef::text(QStringLiteral("nume_firma"), 200, db::Required),
                        db::FieldDef::of(QStringLiteral("ip"), db::FieldType::Memo),
                        db::FieldDef::of(QStringLiteral("port"), db::FieldType::Int32),
                        db::FieldDef::of(QStringLiteral("db_name"), db::FieldType::Memo),
                        db::FieldDef::of(QStringLiteral("activ"), db::FieldType::Bool)});
}

void TmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus goes to the password because company and operator come back from the remembered file.
    Edit3->setFocus();
    // Not yet: the window is drawn only after this event, and fetching the
    // sounds first would leave the operator looking at nothing.
    showStepsDue_ = true;
}

void TmLogin::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // The flag makes the show steps run once per showing, on the first paint after showEvent set
    // it.
    if (!showStepsDue_)
        return;
    showStepsDue_ = false;
    // Queued, so that this first paint reaches the screen before the steps run.
    QMetaObject::invokeMethod(this, &TmLogin::runShowSteps, Qt::QueuedConnection);
}

void TmLogin::runShowSteps()
{
    if (!isVisible()) // closed before it was drawn; the next showing runs them
        return;
    errors_.run([this] { FormShow(); });
    // Emitted after FormShow returns, so anyone waiting on it finds the edits already filled.
    emit formShown();
}

QString TmLogin::rememberedLoginPath() const
{
    // nuvmob.json is read at each showing and written at each login attempt.
    return QDir(homeFolder_).filePath(QStringLiteral("nuvmob.json"));
}

// Returns an empty string when every file is present or no URL is configured. Otherwise it returns
// one failure line per file that could not be fetched, joined by newlines.
QString TmLogin::downloadMissingSounds()
{
    QStringList missingFiles;
    for (const QString& name : soundFiles()) {
        if (!QFileInfo::exists(QDir(homeFolder_).filePath(name)))
            missingFiles << name;
    }
    if (missingFiles.isEmpty())
        return {};
    const QString key = QStringLiteral("sounds/url");
    // A site without a sound server runs silent; an error box at every
    // opening of the login would only train operators to dismiss it.
    if (const QString unset = settings_.missing({key}); !unset.isEmpty()) {
        if (!soundsUrlReported_)
            qWarning().noquote() << tr("%1; the sound files are not fetched.").arg(unset);
        soundsUrlReported_ = true;
        return {};
    }

    // The wait cursor stays for the whole loop and goes when the function returns.
    const WaitCursor waiting;
    QStringList failures;
    for (const QString& name : missingFiles) {
        const QString path = QDir(homeFolder_).filePath(name);
        // The setting is joined to the file name as plain text, so it needs its own trailing
        // separator: base B gives B + "beepOK.mp3".
        const QUrl url(settings_.string(key) + name);
        // soundTimeoutMs, 60000 by default, applies to each file separately.
        const Download download = downloadFile(url, path, soundTimeoutMs);
        if (download.failure.isEmpty())
            continue;
        failures << tr("Could not download %1 from %2: %3").arg(name, url.toString(), download.failure);
        // A server that stopped answering would keep the operator waiting
        // once more for every file; the next showing tries again.
        if (download.timedOut)
            break;
    }
    return failures.join(QLatin1Char('\n'));
}

void TmLogin::FormShow()
{
    // A sound server that is down costs the sounds, not the remembered login.
    const QString soundFailure = downloadMissingSounds();
    QString loadFailure;
    try {
        // A failed load resets dsLogin to a default-constructed login, so the edits still receive
        // its fields.
        dsLogin = RememberedLogin::load(rememberedLoginPath());
    } catch (const Error& e) {
        dsLogin = {};
        loadFailure = e.message();
    }
    Edit1->setText(dsLogin.company);
    Edit2->setText(dsLogin.userName);
    // At most two boxes, sound failure first. They appear only after the edits are filled.
    for (const QString& failure : {soundFailure, loadFailure}) {
        if (!failure.isEmpty())
            errors_.reporter().showError(failure);
    }
}

void TmLogin::Button1Click()
{
    // The password is cleared only after success; after a failure the typed one stays in the edit.
    loginSequence();
    // Only a sequence that reached its end closes the screen with OK.
    Edit3->clear();
    accept();
}

// Closes the registry, operator, application and dsEu queries. Their values have already been
// copied into TdmCon's login fields, so nothing the later screens read is lost.
void TmLogin::closeLoginQueries()
{
    TdmCon& dm = dmCon_;
    dm.dsAplicatieMob.close();
    dm.dsEmitent.close();
    dsNuvMobil.close();
    dm.dsEu.close();
}

// Each refused check throws an Error with its message, and everything set before the throw keeps
// its new value, including glNumeFirma and the re-targeted company connection.
void TmLogin::loginSequence()
{
    TdmCon& dm = dmCon_;
    const QString& title = title_;
    const QString company = Edit1->text();
    const QString user = Edit2->text();
    const QString password = Edit3->text();

    // 1. Remembered before any check, so a mistyped company is kept too.
    dsLogin.company = company;
    dsLogin.userName = user;
    // Saved before any check, so a failed attempt still comes back at the next showing.
    dsLogin.save(rememberedLoginPath());

    // 2. Windows terminals always go over SSL; a site that also has the
    // server's certificate checked keeps that check.
    if (windows_) {
        // Applied to all three connections before the registry query below opens, so that query
        // already runs under the SSL mode.
        for (db::Connection* con : {&dm.conNuvMob, &dm.conNuvGen, &dm.conNuv})
            con->setSslMode(db::requiringSsl(con->settings().sslMode));
    }

    // 3-4.
    dm.glNumeFirma = company;
    // The query is closed first so open() runs it again for the typed company and does not keep a
    // row from an earlier attempt.
    dsNuvMobil.close();
    dsNuvMobil.param(QStringLiteral("pNumeFirma")).setValue(company);
    dsNuvMobil.open();

    // The guard is declared after the registry open, so it closes the queries on every throw below
    // and also on success.
    const auto cleanUp = qScopeGuard([this] { closeLoginQueries(); });

    // 5-6.
    if (dsNuvMobil.isEmpty())
        throw Error(QStringLiteral("Companie inexistenta"));
    // Only the current row is read, the first one the query returns if several match; the port
    // goes through toLongLong and is then narrowed to int.
    dm.conNuv.setServer(dsNuvMobil.currentValue(QStringLiteral("ip")).toString());
    dm.conNuv.setPort(int(dsNuvMobil.currentValue(QStringLiteral("port")).toLongLong()));
    dm.conNuv.setDatabase(dsNuvMobil.currentValue(QStringLiteral("db_name")).toString());

    // 7-8.
    dm.dsEmitent.close();
    dm.dsEmitent.param(QStringLiteral("pEmitent")).setValue(user);
    dm.dsEmitent.param(QStringLiteral("pP")).setValue(password);
    dm.dsEmitent.open();
    if (dm.dsEmitent.isEmpty())
        throw Error(QStringLiteral("User, Password eronate"));
    dm.glEuPL = dm.dsEmitenteu_punct_lucru.asString();
    dm.glEuPOS = dm.dsEmitentcod_casier_pos.asString();
    dm.glEuDaNuModifDataListare = dm.dsEmitentda_nu_modif_data_listare.asBool();
    dm.glEuMagSursaDefault = dm.dsEmitentmagazie_sursa_default.asString();
    dm.glDaNuEmisCalculator = dm.dsEmitentda_nu_fact_pe_calc.asBool();

    // 9.
    dm.dsAplicatieMob.close();
    dm.dsAplicatieMob.param(QStringLiteral("pAplicatieMob")).setValue(title);
    dm.dsAplicatieMob.open();
    if (dm.dsAplicatieMob.isEmpty())
        throw Error(QStringLiteral("Aplicatia ") + title + QStringLiteral(" nu este disponibila"));

    // 10-11. Only two sibling applications consult the role.
    dm.dsAplicatieMobEmitent.close();
    dm.dsAplicatieMobEmitent.param(QStringLiteral("pAplicatieMob")).setValue(title);
    dm.dsAplicatieMobEmitent.param(QStringLiteral("pEmitent")).setValue(user);
    dm.dsAplicatieMobEmitent.open();
    // The role is read without checking that the query found a row. For any title other than the
    // two below, an empty role passes.
    dm.glUserRol = dm.dsAplicatieMobEmitentrol.asString();
    dm.dsAplicatieMobEmitent.close();
    const QString lowerTitle = title.toLower();
    // The comparison ignores case: a title of "mWmsNuv" lowers to "mwmsnuv" and is checked.
    if ((lowerTitle == QStringLiteral("wsmsdravik") || lowerTitle == QStringLiteral("mwmsnuv")) &&
        dm.glUserRol.isEmpty())
        throw Error(QStringLiteral("Aplicatia ") + title + QStringLiteral(", emitent ") + user +
                    QStringLiteral(", nu are rol definit."));

    // 12-13.
    dm.glBrelo_company = dsNuvMobil.currentValue(QStringLiteral("nume_firma")).toString();
    dm.glBrelo_userName = user;
    dm.glUser = user;
    dm.glUserPass = password;

    // 14.
    dm.dsEu.openOrRefresh();
    dm.glJasIP = dm.dsEujas_ip.asString();
    // Any jas_ip containing "8080", whether in the port or anywhere else, gets http. Every other
    // value, empty included, gets https.
    dm.glJasProtocol = dm.glJasIP.contains(QStringLiteral("8080")) ? QStringLiteral("http") : QStringLiteral("https");

    // 15. The audit row.
    dm.dsSuperLoginLogApl.open();
    // The audit row is written last, so a login refused at any earlier check leaves no row.
    dm.dsSuperLoginLogApl.append();
    dm.dsSuperLoginLogAplutiliz.setValue(dm.glUser);
    dm.dsSuperLoginLogAplaplic.setValue(title);
    dm.dsSuperLoginLogAplactiune.setValue(QStringLiteral("in"));
    dm.dsSuperLoginLogApl.post();
    dm.dsSuperLoginLogApl.close();
}
