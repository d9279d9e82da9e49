/*
 * Builds the four queries of the scanning screens on one connection. Each takes its SQL from a
 * bundled resource and declares the fields and types it returns. The document list and the
 * one-document check also get field handles, which the document screen reads from their current
 * rows to pick a document and its stop flag. The handles are built in the initializer list after
 * their queries, because the header declares the queries first.
 */
#include "scan/u_dmWMS.h"

#include "data/u_dmCon.h"
#include "platform/db/SqlResource.h"

using db::FieldDef;
using db::FieldType;

// Members are built in header order, queries before fields; moving a field above its query in the
// header would bind it to a query not yet built.
TdmWMS::TdmWMS(db::Connection& conNuv)
    : dsDocWMS(QStringLiteral("dsDocWMS"), conNuv), dsDocDeScanatKT(QStringLiteral("dsDocDeScanatKT"), conNuv),
      dsArticol(QStringLiteral("dsArticol"), conNuv), dsMagazie(QStringLiteral("dsMagazie"), conNuv),
      dsDocWMSdata_doc(dsDocWMS, QStringLiteral("data_doc")), dsDocWMStip_doc(dsDocWMS, QStringLiteral("tip_doc")),
      dsDocWMSnr_doc(dsDocWMS, QStringLiteral("nr_doc")),
      dsDocDeScanatKTse_opreste_scanarea(dsDocDeScanatKT, QStringLiteral("se_opreste_scanarea"))
{
    dsDocWMS.setSql(db::sqlResource(QStringLiteral("scan/u_dmWMS.dsDocWMS.sql")));
    dsDocWMS.declare({
        FieldDef::of(QStringLiteral("data_doc"), FieldType::Date),
        FieldDef::text(QStringLiteral("tip_doc"), 7),
        FieldDef::text(QStringLiteral("nr_doc"), 15),
        FieldDef::text(QStringLiteral("tip_doc_fel"), 15),
        FieldDef::text(QStringLiteral("magazie_sursa"), 5),
        FieldDef::text(QStringLiteral("magazie_dest"), 5),
        FieldDef::text(QStringLiteral("partener"), 100),
        FieldDef::text(QStringLiteral("partener_punct_lucru"), 50),
        FieldDef::of(QStringLiteral("data_stoc"), FieldType::Timestamp),
        FieldDef::of(QStringLiteral("data_listare"), FieldType::Timestamp),
        FieldDef::of(QStringLiteral("data_anulare"), FieldType::Timestamp),
        FieldDef::text(QStringLiteral("eu_punct_lucru"), 50),
        FieldDef::of(QStringLiteral("nr_poz_stocabile"), FieldType::Int64),
        FieldDef::of(QStringLiteral("data_doc_sursa"), FieldType::Date),
        FieldDef::text(QStringLiteral("tip_doc_sursa"), 7),
        FieldDef::text(QStringLiteral("nr_doc_sursa"), 15),
        FieldDef::of(QStringLiteral("se_opreste_scanarea"), FieldType::Bool),
    });

    dsDocDeScanatKT.setSql(db::sqlResource(QStringLiteral("scan/u_dmWMS.dsDocDeScanatKT.sql")));
    // Typed here because the document screen may set this parameter to an empty QVariant for a row
    // whose date is invalid, and that value carries no type of its own.
    dsDocDeScanatKT.setParamType(QStringLiteral("pDataDoc"), db::ParamType::Date);
    dsDocDeScanatKT.declare(FieldDef::of(QStringLiteral("se_opreste_scanarea"), FieldType::Bool));

    dsArticol.setSql(db::sqlResource(QStringLiteral("scan/u_dmWMS.dsArticol.sql")));
    dsArticol.declare({
        FieldDef::text(QStringLiteral("articol"), 200, db::Required),
        FieldDef::text(QStringLiteral("locatie_linie"), 10),
        FieldDef::text(QStringLiteral("um"), 5),
        FieldDef::of(QStringLiteral("coef_um_coresp"), FieldType::Float),
        FieldDef::text(QStringLiteral("um_coresp"), 5),
        FieldDef::text(QStringLiteral("cod_bare"), 48),
    });

    dsMagazie.setSql(db::sqlResource(QStringLiteral("scan/u_dmWMS.dsMagazie.sql")));
    dsMagazie.declare(FieldDef::text(QStringLiteral("magazie"), 5, db::Required));
}
