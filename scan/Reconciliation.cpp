/*
 * Prepares the reconciliation query. Its SQL comes from a bundled resource and the document date
 * parameter gets a type. Its fields are declared, with location and both totals read-only.
 */
#include "scan/Reconciliation.h"

#include "platform/db/SqlResource.h"

void declareReconciliation(db::Query& q)
{
    using db::FieldDef;
    using db::FieldType;
    q.setSql(db::sqlResource(QStringLiteral("scan/reconciliation.sql")));
    // Typed as a date, matching the QDate that setDocument binds to it.
    q.setParamType(QStringLiteral("pDataDoc"), db::ParamType::Date);
    q.declare({
        FieldDef::text(QStringLiteral("articol"), 200),
        FieldDef::of(QStringLiteral("cant"), FieldType::Float),
        FieldDef::of(QStringLiteral("cant_scanata"), FieldType::Float),
        FieldDef::of(QStringLiteral("cod_bare"), FieldType::Memo),
        FieldDef::of(QStringLiteral("locatie"), FieldType::Memo, db::ReadOnly),
        FieldDef::of(QStringLiteral("sum_cant"), FieldType::Float, db::ReadOnly),
        FieldDef::of(QStringLiteral("sum_cant_scanata"), FieldType::Float, db::ReadOnly),
    });
}
