/*
 * Shows the work point's documents in a grid over dsDocWMS and hands one of them to the scanning
 * screen. Cauta opens the list or reads it again. Scaneaza takes the current row's date, type and
 * number, asks dsDocDeScanatKT whether that document still waits, opens the scanning session with
 * its stop flag and shows that screen modally. When the scanning screen closes, the list is reread
 * only if that screen marked the document done.
 */
#include "scan/u_mDocActiveWMS.h"

#include "platform/Error.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ErrorBox.h"
#include "platform/ui/Look.h"
#include "platform/ui/ModalShow.h"
#include "scan/u_dmWMS.h"
#include "scan/u_mScaneazaWMS.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TmDocActiveWMS::TmDocActiveWMS(const ErrorHandler& errors, TdmWMS& dmWMS, TmScaneazaWMS& mScaneazaWMS)
    : errors_(errors), dmWMS_(dmWMS), mScaneazaWMS_(mScaneazaWMS)
{
    setObjectName(QStringLiteral("mDocActiveWMS"));
    setWindowTitle(QStringLiteral("mDocActiveWMS"));
    resize(415, 615);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QWidget(this);
    top->setFixedHeight(89);
    Label1 = new QLabel(QStringLiteral("Documente de scanat"), top);
    Label1->setGeometry(8, 4, 415 - 16, 24);
    look::colourText(*Label1, look::kChocolate, true);
    ButtonCauta = new QPushButton(QStringLiteral("Cauta"), top);
    ButtonCauta->setGeometry(8, 32, 105, 44);
    look::tomatoWhilePressed(*ButtonCauta);
    ButtonScaneaza = new QPushButton(QStringLiteral("Scaneaza"), top);
    ButtonScaneaza->setGeometry(120, 32, 105, 44);
    look::tomatoWhilePressed(*ButtonScaneaza);
    column->addWidget(top);

    StringGrid1 = new DataGrid(dmWMS_.dsDocWMS,
                               {{QStringLiteral("data_doc"), QStringLiteral("dataDoc"), 95},
                                {QStringLiteral("tip_doc"), QStringLiteral("tipDoc"), 75},
                                {QStringLiteral("nr_doc"), QStringLiteral("nrDoc"), 150},
                                {QStringLiteral("tip_doc_fel"), QStringLiteral("felDoc")},
                                {QStringLiteral("magazie_sursa"), QStringLiteral("magSursa"), 105},
                                {QStringLiteral("partener"), {}, 250},
                                {QStringLiteral("partener_punct_lucru"), QStringLiteral("PunctLucru"), 250},
                                {QStringLiteral("eu_punct_lucru"), QStringLiteral("EuPunctLucru"), 200},
                                {QStringLiteral("magazie_dest"), QStringLiteral("magDest")}},
                               this);
    column->addWidget(StringGrid1, 1);

    // Wrapped so that the Error thrown for an unavailable document is reported through errors_.
    connect(ButtonCauta, &QPushButton::clicked, this, errors_.wrap([this] { ButtonCautaClick(); }));
    connect(ButtonScaneaza, &QPushButton::clicked, this, errors_.wrap([this] { ButtonScaneazaClick(); }));
    setTabOrder(ButtonCauta, ButtonScaneaza);
    setTabOrder(ButtonScaneaza, StringGrid1);
    ButtonCauta->setFocus();
}

void TmDocActiveWMS::ButtonCautaClick()
{
    // The first click opens the query, and later clicks refresh it.
    dmWMS_.dsDocWMS.openOrRefresh();
}

void TmDocActiveWMS::ButtonScaneazaClick()
{
    TdmWMS& wms = dmWMS_;
    const QDate dataDoc = wms.dsDocWMSdata_doc.asDate();
    const QString tipDoc = wms.dsDocWMStip_doc.asString();
    const QString nrDoc = wms.dsDocWMSnr_doc.asString();

    db::Query& check = wms.dsDocDeScanatKT;
    // An invalid date goes as a null parameter rather than as an invalid QDate.
    check.param(QStringLiteral("pDataDoc")).setValue(dataDoc.isValid() ? QVariant(dataDoc) : QVariant());
    check.param(QStringLiteral("pTipDoc")).setValue(tipDoc);
    check.param(QStringLiteral("pNrDoc")).setValue(nrDoc);
    check.openOrRefresh();
    // The list may be stale: no row back means the document no longer waits, so the operator is
    // sent to search again.
    if (check.isEmpty())
        throw Error(QStringLiteral("Document indisponibil pentru scanare ! Apasati \"Cauta\""));

    TmScaneazaWMS& scanning = mScaneazaWMS_;
    // The check above returned a row, so the stop flag is read from that row.
    scanning.session().open({dataDoc, tipDoc, nrDoc}, wms.dsDocDeScanatKTse_opreste_scanarea.asBool());
    showModal(scanning, errors_.wrap([this](int) { scanningClosed(); }));
}

void TmDocActiveWMS::scanningClosed()
{
    // pRezolvat is reset each time the scanning screen is shown, and set only once marking the
    // document printed or ending the scanning succeeds; a screen closed any other way leaves the
    // list as it is.
    if (!mScaneazaWMS_.pRezolvat)
        return;
    dmWMS_.dsDocWMS.refresh();
}
