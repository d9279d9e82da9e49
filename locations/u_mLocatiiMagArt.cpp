/*
 * Builds a three-tab screen over two queries and one statement on dmCon.conNuv. The Locatie tab
 * lists the articles at a scanned location, the Articol tab lists the locations of a scanned
 * barcode, and the Adauga tab adds a location–barcode link through PgSQLadauga. A confirmed entry
 * in either search field goes through search(), which strips any symbology identifier, binds the
 * operator from dmCon_.glUser and opens or refreshes its query. Each delete or add then refreshes
 * whichever other query is already open, so both tabs list the same links. Messages for the
 * operator go to lblMesaj, which tab clicks clear.
 */
#include "locations/u_mLocatiiMagArt.h"

#include "data/u_dmCon.h"
#include "platform/db/SqlResource.h"
#include "platform/Error.h"
#include "platform/ui/ConfirmEdit.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ErrorBox.h"
#include "platform/ui/FieldLabel.h"
#include "platform/ui/Look.h"
#include "scan/Gs1.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using db::FieldDef;

// The queries are constructed on dmCon.conNuv before the body runs. declareQueries() comes before
// the tabs, whose grids and bound labels name the declared fields. The signal hookups come last
// because the build functions are what assign EditLocatie, Button1 and the other widget pointers
// connected here; connecting earlier would dereference null pointers.
TmLocatiiMagArt::TmLocatiiMagArt(const ErrorHandler& errors, TdmCon& dmCon)
    : dsLocatieArticole(QStringLiteral("dsLocatieArticole"), dmCon.conNuv),
      dsArticolLocatii(QStringLiteral("dsArticolLocatii"), dmCon.conNuv),
      PgSQLadauga(QStringLiteral("PgSQLadauga"), dmCon.conNuv), errors_(errors), dmCon_(dmCon)
{
    setObjectName(QStringLiteral("mLocatiiMagArt"));
    setWindowTitle(QStringLiteral("mLocatiiMagArt"));
    resize(415, 615);
    declareQueries();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    lblTitlu = new QLabel(QStringLiteral("Locatii articole in magazii"), this);
    lblTitlu->setFixedHeight(33);
    lblTitlu->setContentsMargins(8, 0, 0, 0);
    look::colourText(*lblTitlu, look::kTomato, true);
    column->addWidget(lblTitlu);

    TabControl1 = new QTabWidget(this);
    TabControl1->setStyleSheet(QStringLiteral("QTabBar::tab { height: 49px; min-width: 100px; }"));
    TabControl1->addTab(buildLocationTab(), QStringLiteral("Locatie"));
    TabControl1->addTab(buildArticleTab(), QStringLiteral("Articol"));
    TabControl1->addTab(buildAddTab(), QStringLiteral("Adauga"));
    TabControl1->setCurrentIndex(0);
    column->addWidget(TabControl1, 1);

    lblMesaj = new QLabel(this);
    lblMesaj->setFixedHeight(41);
    lblMesaj->setContentsMargins(8, 0, 8, 0);
    column->addWidget(lblMesaj);

    EditLocatie->setOnConfirm([this](const QString& text) { EditLocatieValidate(text); });
    EditCodBare->setOnConfirm([this](const QString& text) { EditCodBareValidate(text); });
    connect(Button1, &QPushButton::clicked, this, errors_.wrap([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, errors_.wrap([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, errors_.wrap([this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, errors_.wrap([this] { Button4Click(); }));
    connect(Button5, &QPushButton::clicked, this, errors_.wrap([this] { Button5Click(); }));
    // tabBarClicked reports the index under the mouse, or -1 when the click misses every tab,
    // which falls to default. It fires only on a user click, not on setCurrentIndex, so
    // TabItem3Click's prefill happens only when the operator taps the tab.
    connect(TabControl1->tabBar(), &QTabBar::tabBarClicked, this, errors_.wrap([this](int tab) {
        switch (tab) {
        case 0:
            TabItem1Click();
            break;
        case 1:
            TabItem2Click();
            break;
        case 2:
            TabItem3Click();
            break;
        default:
            break;
        }
    }));
}

void TmLocatiiMagArt::declareQueries()
{
    dsLocatieArticole.setSql(db::sqlResource(QStringLiteral("locations/u_mLocatiiMagArt.dsLocatieArticole.sql")));
    dsLocatieArticole.declare({FieldDef::text(QStringLiteral("magazie"), 5, db::Required | db::ReadOnly),
                               FieldDef::text(QStringLiteral("articol"), 200, db::Required),
                               FieldDef::text(QStringLiteral("locatie"), 10, db::Required),
                               FieldDef::text(QStringLiteral("cod_bare"), 20, db::ReadOnly)});
    // Both lookup queries name locatie_art as their update table, keyed by locatie and articol, so
    // deleteCurrent() on either grid acts on the same kind of link; magazie and cod_bare are
    // ReadOnly and are not part of that key.
    dsLocatieArticole.setUpdateTable(QStringLiteral("locatie_art"),
                                     {QStringLiteral("locatie"), QStringLiteral("articol")});

    dsArticolLocatii.setSql(db::sqlResource(QStringLiteral("locations/u_mLocatiiMagArt.dsArticolLocatii.sql")));
    dsArticolLocatii.declare({FieldDef::text(QStringLiteral("magazie"), 5, db::Required | db::ReadOnly),
                              FieldDef::text(QStringLiteral("locatie"), 10, db::Required),
                              FieldDef::text(QStringLiteral("articol"), 200, db::Required),
                              FieldDef::text(QStringLiteral("cod_bare"), 48, db::ReadOnly)});
    dsArticolLocatii.setUpdateTable(QStringLiteral("locatie_art"),
                                    {QStringLiteral("locatie"), QStringLiteral("articol")});

    // PgSQLadauga is a statement rather than a query: Button3Click runs it with pLocatie and
    // pCodBare and reads no rows back.
    PgSQLadauga.setSql(db::sqlResource(QStringLiteral("locations/u_mLocatiiMagArt.PgSQLadauga.sql")));
}

// The out-parameters edit and ok receive the new widgets, so the caller's member pointers are set
// as a side effect. The row has no parent until the caller adds it to a layout, which reparents
// it.
QWidget* TmLocatiiMagArt::searchRow(ConfirmEdit*& edit, const QString& prompt, QPushButton*& ok)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 0);
    edit = new ConfirmEdit(errors_, row);
    edit->setPlaceholderText(prompt);
    edit->setMinimumHeight(32);
    ok = new QPushButton(QStringLiteral("OK"), row);
    ok->setFixedSize(90, 44);
    look::tomatoWhilePressed(*ok);
    layout->addWidget(edit, 1);
    layout->addWidget(ok);
    return row;
}

// value starts as a dash and is filled by the bindLabel call the tab builder makes once the row
// exists.
QWidget* TmLocatiiMagArt::captionRow(const QString& caption, QLabel*& value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 2, 8, 2);
    auto* label = new QLabel(caption, row);
    label->setFixedWidth(80);
    look::colourText(*label, look::kChocolate, true);
    value = new QLabel(QStringLiteral("-"), row);
    look::colourText(*value, look::kChocolate, true);
    layout->addWidget(label);
    layout->addWidget(value, 1);
    return row;
}

// Builds the delete bar used by both lookup tabs; the caller later binds label to a field of the
// current row, so it shows what the Sterge button acts on.
QWidget* TmLocatiiMagArt::bottomBar(QPushButton*& button, QLabel*& label)
{
    auto* bar = new QWidget;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 4, 8, 4);
    button = new QPushButton(QStringLiteral("Sterge"), bar);
    button->setFixedSize(90, 44);
    look::tomatoWhilePressed(*button);
    label = new QLabel(bar);
    layout->addWidget(button);
    layout->addWidget(label, 1);
    return bar;
}

QWidget* TmLocatiiMagArt::buildLocationTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(searchRow(EditLocatie, QStringLiteral("locatie"), Button1));
    layout->addWidget(captionRow(QStringLiteral("Locatie:"), lblT1Locatie));
    layout->addWidget(captionRow(QStringLiteral("Magazie:"), lblT1Mag));
    StringGridLocatie = new DataGrid(
        dsLocatieArticole,
        {{QStringLiteral("articol"), {}, 300}, {QStringLiteral("cod_bare"), QStringLiteral("codBare"), 100}}, tab);
    layout->addWidget(StringGridLocatie, 1);
    layout->addWidget(bottomBar(Button4, Label1));
    // Label1 follows the articol of the current row in dsLocatieArticole, which is the row Button4
    // deletes.
    bindLabel(*lblT1Locatie, dsLocatieArticole, QStringLiteral("locatie"));
    bindLabel(*lblT1Mag, dsLocatieArticole, QStringLiteral("magazie"));
    bindLabel(*Label1, dsLocatieArticole, QStringLiteral("articol"));
    return tab;
}

QWidget* TmLocatiiMagArt::buildArticleTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(searchRow(EditCodBare, QStringLiteral("codBare"), Button2));
    layout->addWidget(captionRow(QStringLiteral("CodBare:"), lblT2CodBare));
    layout->addWidget(captionRow(QStringLiteral("Articol:"), lblT2Articol));
    StringGridArticol = new DataGrid(dsArticolLocatii,
                                     {{QStringLiteral("magazie"), {}, 200}, {QStringLiteral("locatie"), {}, 200}}, tab);
    layout->addWidget(StringGridArticol, 1);
    layout->addWidget(bottomBar(Button5, Label4));
    bindLabel(*lblT2CodBare, dsArticolLocatii, QStringLiteral("cod_bare"));
    bindLabel(*lblT2Articol, dsArticolLocatii, QStringLiteral("articol"));
    // Label4 follows the locatie of the current row in dsArticolLocatii, which is the row Button5
    // deletes.
    bindLabel(*Label4, dsArticolLocatii, QStringLiteral("locatie"));
    return tab;
}

QWidget* TmLocatiiMagArt::buildAddTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(8, 8, 8, 8);
    // Captures tab and layout by reference; both live until buildAddTab returns, which is after
    // the last call to field.
    const auto field = [&](const QString& caption, QLineEdit*& edit, const QString& prompt) {
        auto* label = new QLabel(caption, tab);
        edit = new QLineEdit(tab);
        edit->setPlaceholderText(prompt);
        edit->setMinimumHeight(32);
        layout->addWidget(label);
        layout->addWidget(edit);
    };
    field(QStringLiteral("Locatie"), EditL, QStringLiteral("locatie"));
    field(QStringLiteral("codBare"), EditCB, QStringLiteral("codBare"));
    Button3 = new QPushButton(QStringLiteral("Adauga"), tab);
    Button3->setFixedSize(105, 44);
    look::tomatoWhilePressed(*Button3);
    layout->addSpacing(8);
    layout->addWidget(Button3);
    layout->addStretch();
    return tab;
}

// The text from the confirm callback only decides whether to search; the code sent to the query is
// re-read from edit and stripped of any symbology identifier. A scan holding only an identifier
// leaves code empty, so the call returns without touching the query and the grid keeps its
// previous rows.
void TmLocatiiMagArt::search(db::Query& q, const QString& param, const QString& text, ConfirmEdit& edit)
{
    // A scanner that sends symbology identifiers sends them on location
    // labels too: the code is what follows, and a bare identifier is none.
    const QString code = gs1::withoutSymbology(edit.text());
    if (text.isEmpty() || code.isEmpty())
        return;
    q.param(param).setValue(code);
    // Each lookup is limited to the logged-in operator through pEmitent; PgSQLadauga is given no
    // such parameter.
    q.param(QStringLiteral("pEmitent")).setValue(dmCon_.glUser);
    q.openOrRefresh();
    // Reached only after openOrRefresh() returns, so a query that throws leaves the edit's
    // confirmed state as it was.
    edit.clearConfirmed();
}

// Only search() opens these queries here, so a tab that has not been searched yet stays closed
// instead of being refreshed.
void TmLocatiiMagArt::refreshIfOpen(db::Query& q)
{
    if (q.isOpen())
        q.refresh();
}

void TmLocatiiMagArt::EditLocatieValidate(const QString& text)
{
    search(dsLocatieArticole, QStringLiteral("pLocatie"), text, *EditLocatie);
}

void TmLocatiiMagArt::EditCodBareValidate(const QString& text)
{
    search(dsArticolLocatii, QStringLiteral("pCodBare"), text, *EditCodBare);
}

void TmLocatiiMagArt::Button1Click()
{
    EditLocatie->setFocus();
}

void TmLocatiiMagArt::Button2Click()
{
    EditCodBare->setFocus();
}

void TmLocatiiMagArt::Button4Click()
{
    // The location is read before the row is deleted, so the message names the location of the
    // link that was removed.
    const QString location = dsLocatieArticole.currentValue(QStringLiteral("locatie")).toString();
    dsLocatieArticole.deleteCurrent();
    lblMesaj->setText(QStringLiteral("  Articolul a fost sters din locatia = ") + location + QLatin1Char('.'));
    // The same locatie_art link may be listed on the Articol tab, so that query is refreshed if it
    // is open.
    refreshIfOpen(dsArticolLocatii);
}

void TmLocatiiMagArt::Button5Click()
{
    dsArticolLocatii.deleteCurrent();
    lblMesaj->setText(QStringLiteral("  Locatia a fost stearsa."));
    // The deleted link may also appear among the articles of its location on the Locatie tab.
    refreshIfOpen(dsLocatieArticole);
}

void TmLocatiiMagArt::TabItem1Click()
{
    lblMesaj->clear();
}

void TmLocatiiMagArt::TabItem2Click()
{
    lblMesaj->clear();
}

// Prefills the add form from the current rows of the two lookup tabs: the location from
// dsLocatieArticole and the barcode from dsArticolLocatii.
void TmLocatiiMagArt::TabItem3Click()
{
    EditL->setText(dsLocatieArticole.currentValue(QStringLiteral("locatie")).toString());
    EditCB->setText(dsArticolLocatii.currentValue(QStringLiteral("cod_bare")).toString());
    lblMesaj->clear();
}

// Both entries are stripped of symbology identifiers as in search(). An entry that is only an
// identifier counts as empty and raises the Error before anything runs.
void TmLocatiiMagArt::Button3Click()
{
    const QString location = gs1::withoutSymbology(EditL->text());
    const QString barcode = gs1::withoutSymbology(EditCB->text());
    if (location.isEmpty())
        throw Error(QStringLiteral("Completati locatia"));
    if (barcode.isEmpty())
        throw Error(QStringLiteral("Completati cod bare"));
    PgSQLadauga.param(QStringLiteral("pLocatie")).setValue(location);
    PgSQLadauga.param(QStringLiteral("pCodBare")).setValue(barcode);
    PgSQLadauga.execute();
    // The edits are cleared only after execute() returns, so a failing insert leaves the
    // operator's entries in place.
    EditL->clear();
    EditCB->clear();
    // Both lookups are refreshed because the new link can appear in either one.
    refreshIfOpen(dsLocatieArticole);
    refreshIfOpen(dsArticolLocatii);
    lblMesaj->setText(QStringLiteral("  Articolul a fost adaugat."));
}
