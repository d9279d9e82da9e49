/*
 * Builds the data module behind login: three PostgreSQL connections, and the datasets and field
 * handles that read through them. One shared builder takes each connection's settings from the
 * deployment settings file and records why a connection cannot be used. Every dataset runs on the
 * company connection. The two central connections differ only in which database key and default
 * name they read. The constructor hands each connection to the wait cursor, then gives each
 * dataset its SQL from a resource and its declared fields, and DataModuleCreate runs last.
 */
#include "data/u_dmCon.h"

#include "platform/db/SqlResource.h"
#include "platform/ui/WaitCursor.h"

#include <algorithm>

namespace {

// The design-time user of all three connections; the password is the site's.
const QString kUser = QStringLiteral("nuv");

// Where one connection points: the keys of the settings file that say so.
struct Target {
    // These are the settings keys for this connection's own host, port and database name; the
    // password, SSL mode and timeouts come from keys that all connections share.
    QString hostKey;
    QString portKey;
    QString databaseKey;
    // The database name used when the settings give none under databaseKey.
    QString defaultDatabase;
    QStringList needed; // the keys it cannot connect without
};

// Fills one connection's settings from the file: the fixed user, the shared password, the SSL and
// timeout keys, and the target's own host, port and database. The title becomes the application
// name the server sees.
db::ConnectionSettings connectionSettings(const DeploymentSettings& settings, const QString& title,
                                          const Target& target)
{
    // These four keys are read for every target, and they are checked for readability together
    // with the target's own three.
    const QString password = QStringLiteral("database/password");
    const QString sslMode = QStringLiteral("database/sslMode");
    const QString idleClose = QStringLiteral("database/idleCloseSeconds");
    const QString responseTimeout = QStringLiteral("database/responseTimeoutSeconds");
    // Every connection logs in as kUser and reads the password from the same key, so all three
    // share one password.
    db::ConnectionSettings s;
    s.user = kUser;
    // Without one, libpq takes the password from the user's password file.
    s.password = settings.string(password);
    // The host has no default here; the port falls back to 5432, and the database name to the
    // target's default, for example nuv1 for the company connection.
    s.host = settings.string(target.hostKey);
    s.port = settings.integer(target.portKey, 5432);
    s.database = settings.string(target.databaseKey, target.defaultDatabase);
    // SSL mode defaults to disable when the key is absent.
    s.sslMode = settings.string(sslMode, QStringLiteral("disable"));
    s.applicationName = title;
    // Seconds become milliseconds here and on the next line: idleCloseSeconds 60 gives 60000 ms.
    // The response timeout is first held to 1..3600 s, so 0 becomes 1000 ms and 7200 becomes
    // 3600000 ms.
    s.idleCloseMs = settings.integer(idleClose, 60) * 1000;
    // Clamped: an hour is already no bound a waiting operator notices.
    s.responseTimeoutMs = std::clamp(settings.integer(responseTimeout, 10), 1, 3600) * 1000;
    // A missing needed key is reported before any unreadable one: when missing() gives a reason,
    // the unreadable keys are not checked at all.
    s.unusableReason = settings.missing(target.needed);
    if (s.unusableReason.isEmpty())
        s.unusableReason = settings.unreadable(
            {password, sslMode, idleClose, responseTimeout, target.hostKey, target.portKey, target.databaseKey});
    // The settings come back even when unusableReason is set, so the reason travels with the
    // connection it concerns.
    return s;
}

// The company connection has its own host, port and database keys, uses nuv1 by default, and names
// no needed keys.
db::ConnectionSettings companySettings(const DeploymentSettings& s, const QString& title)
{
    return connectionSettings(s, title,
                              {QStringLiteral("database/companyHost"),
                               QStringLiteral("database/companyPort"),
                               QStringLiteral("database/companyDatabase"),
                               QStringLiteral("nuv1"),
                               {}});
}

// Both central connections share the central host and port keys and need the host set; they differ
// only in the database key and the default name.
db::ConnectionSettings centralSettings(const DeploymentSettings& s, const QString& title, const QString& databaseKey,
                                       const QString& database)
{
    const QString host = QStringLiteral("database/centralHost");
    return connectionSettings(s, title, {host, QStringLiteral("database/centralPort"), databaseKey, database, {host}});
}

// Builds the declaration anew on each call; declareQueries calls it once, for dsEmitent.
std::vector<db::FieldDef> emitentFields()
{
    // The column list of dsEmitent, in declared order. Text columns carry their maximum length,
    // other columns their type, and db::Required marks the columns flagged as required.
    return {db::FieldDef::text("emitent", 100, db::Required),
            db::FieldDef::text("emitent_corect", 100),
            db::FieldDef::of("este_emitent", db::FieldType::Bool, db::Required),
            db::FieldDef::of("este_operator", db::FieldType::Bool, db::Required),
            db::FieldDef::of("este_comisionar", db::FieldType::Bool, db::Required),
            db::FieldDef::of("este_sofer", db::FieldType::Bool, db::Required),
            db::FieldDef::text("operator_parola", 20),
            db::FieldDef::text("cod_casier_pos", 10),
            db::FieldDef::text("banca_eu_default", 100),
            db::FieldDef::text("cont_banca_eu_default", 28),
            db::FieldDef::text("casa", 50),
            db::FieldDef::text("moneda", 3),
            db::FieldDef::text("magazie_sursa_default", 5),
            db::FieldDef::text("magazie_dest_default", 5),
            db::FieldDef::text("functie", 30),
            db::FieldDef::text("eu_punct_lucru", 50, db::Required),
            db::FieldDef::text("com_int", 25),
            db::FieldDef::text("loc", 25),
            db::FieldDef::text("nr_obiect", 20),
            db::FieldDef::text("ci_nume", 30),
            db::FieldDef::text("ci_serie", 3),
            db::FieldDef::text("ci_nr", 25),
            db::FieldDef::of("ci_data_elib", db::FieldType::Date),
            db::FieldDef::text("ci_elib", 25),
            db::FieldDef::text("cnp", 25),
            db::FieldDef::text("transport_mijloc", 25),
            db::FieldDef::text("transport_nr", 25),
            db::FieldDef::of("da_nu_schimbare_pl", db::FieldType::Bool, db::Required),
            db::FieldDef::of("da_nu_adaugare_partener", db::FieldType::Bool, db::Required),
            db::FieldDef::of("da_nu_adaugare_articol", db::FieldType::Bool, db::Required),
            db::FieldDef::of("da_nu_acces_la_politica_pret", db::FieldType::Bool, db::Required),
            db::FieldDef::of("da_nu_modif_data_listare", db::FieldType::Bool, db::Required),
            db::FieldDef::of("da_nu_acces_limita_creditare", db::FieldType::Bool, db::Required),
            db::FieldDef::of("prez_of_stoc_fact_cl", db::FieldType::Bool, db::Required),
            db::FieldDef::of("prez_of_stoc_av_exp", db::FieldType::Bool, db::Required),
            db::FieldDef::of("prez_of_stoc_bte", db::FieldType::Bool, db::Required),
            db::FieldDef::of("prez_of_stoc_bc", db::FieldType::Bool, db::Required),
            db::FieldDef::of("pret_fact_cl_cu_tva", db::FieldType::Bool, db::Required),
            db::FieldDef::of("da_nu_fact_pe_calc", db::FieldType::Bool, db::Required),
            db::FieldDef::of("da_nu_modif_nr_fact_pe_calc", db::FieldType::Bool, db::Required),
            db::FieldDef::of("da_nu_fact_autocopy", db::FieldType::Bool, db::Required),
            db::FieldDef::of("da_nu_aviz_autocopy", db::FieldType::Bool, db::Required),
            db::FieldDef::of("da_nu_modif_data_livrare", db::FieldType::Bool, db::Required),
            db::FieldDef::of("nr_zile_prezentare_doc", db::FieldType::Int32),
            db::FieldDef::of("data_ins", db::FieldType::Date, db::Required),
            db::FieldDef::of("da_nu_fact_ci_rosu", db::FieldType::Bool),
            db::FieldDef::text("em_email_adr", 50),
            db::FieldDef::text("tel_fix", 30),
            db::FieldDef::text("tel_mobil", 30),
            db::FieldDef::of("proc_comisionar", db::FieldType::Float),
            db::FieldDef::text("em_outgoing_email_server", 50),
            db::FieldDef::of("em_outgoing_email_port", db::FieldType::Int32),
            db::FieldDef::of("em_outgoing_email_secure", db::FieldType::Bool, db::Required),
            db::FieldDef::text("em_outgoing_email_user", 50),
            db::FieldDef::text("em_outgoing_email_psw", 50),
            db::FieldDef::of("em_outlook", db::FieldType::Bool, db::Required),
            db::FieldDef::text("lang", 15),
            db::FieldDef::text("rol_web", 25),
            db::FieldDef::text("rol_win", 25),
            db::FieldDef::text("web_theme", 25),
            db::FieldDef::of("discontinued", db::FieldType::Bool, db::Required),
            db::FieldDef::of("data_export", db::FieldType::Timestamp),
            db::FieldDef::of("data_import", db::FieldType::Timestamp),
            db::FieldDef::of("vede_pret_stoc", db::FieldType::Bool)};
}

// Only jas_ip is read; the others are required to exist, whatever their type.
std::vector<db::FieldDef> euFields()
{
    // Built by a loop because every field has the same declaration; push_back keeps the listed
    // order.
    std::vector<db::FieldDef> fields;
    for (const char* name : {"cod_cci",
                             "atribut_fiscal",
                             "tip_societate",
                             "reg_comert_jud",
                             "reg_comert_nr",
                             "reg_comert_data",
                             "reg_comert_jud_suc",
                             "reg_comert_nr_suc",
                             "reg_comert_data_suc",
                             "cnp_a",
                             "eu",
                             "eu_sediu",
                             "data_incep_activitate",
                             "trezoreria",
                             "trezoreria_cont",
                             "data_gen_fact",
                             "tara",
                             "localit",
                             "adresa",
                             "telefon",
                             "fax",
                             "email_adr",
                             "web_adr",
                             "nr_insp_munca",
                             "nr_pers_hand_suta_ang",
                             "da_nu_modif_ore_prez",
                             "da_nu_dimin_avans_cu_ret",
                             "formula_calcul_co",
                             "proc_avans_co",
                             "formula_calcul_avans_q",
                             "formula_calcul_penalitati",
                             "proc_avans",
                             "rotunjire_avans",
                             "rotunjire_lichidare",
                             "proc_diminuare_bugetari",
                             "nr_autorizatie_alcool",
                             "metoda_stoc",
                             "da_nu_scadere_stoc_in_viitor",
                             "da_nu_impozit_profit",
                             "da_nu_nevoi_firma",
                             "da_nu_platitor_tva_in_vama",
                             "proc_impozit_profit",
                             "proc_deductibilitate",
                             "prez_of_stoc_fact_cl",
                             "da_nu_postcalcul",
                             "prez_of_stoc_av_exp",
                             "prez_of_stoc_bte",
                             "prez_of_stoc_bc",
                             "pret_fact_cl_cu_tva",
                             "pret_nir_cu_tva",
                             "pret_cmd_client_cu_tva",
                             "da_nu_tva_neexigibil",
                             "da_nu_list_fact_pr_ctl",
                             "da_nu_list_fact_neop_stoc",
                             "da_nu_bon_pe_calc",
                             "da_nu_cmd_pe_extrasb",
                             "da_nu_fact_pe_calc",
                             "da_nu_fact_autocopy",
                             "da_nu_aviz_autocopy",
                             "da_nu_nir_in_mag_dest",
                             "tip_contabilitate",
                             "da_nu_politica_pret_punct_lucru",
                             "da_nu_nota_c_fara_restrictie",
                             "da_nu_mon_cont_tip_doc",
                             "data_denominare",
                             "da_nu_balanta_pe_obiective",
                             "da_nu_rezervare_stoc",
                             "da_nu_contare_avz_c",
                             "da_nu_contare_nirad",
                             "norma",
                             "data_avans",
                             "data_lichidare",
                             "strada",
                             "nr_strada",
                             "bloc",
                             "scara",
                             "etaj",
                             "apt",
                             "sector",
                             "cod_postal_adresa",
                             "sup_eu_denumire",
                             "sup_eu_cui",
                             "eu_cui",
                             "eu_cif",
                             "eu_reprezentant_legal",
                             "val_limita_casa_lei",
                             "proc_penaliz_intirziere",
                             "cod_forma_proprietate",
                             "cod_forma_organizare",
                             "cod_tip_societate",
                             "cod_caen",
                             "cod_siruta",
                             "tip_administrare_soc",
                             "capital_social",
                             "da_nu_autoinchidere_cmd_client",
                             "da_nu_autoinchidere_cmd_furn",
                             "da_nu_institutie_publica",
                             "casa_asig_sanatate",
                             "nr_licenta_turism",
                             "da_nu_balanta_pe_subunitati",
                             "da_nu_b_casa_stoc",
                             "da_nu_b_casa_articol",
                             "da_nu_salarii_in_postcalcul",
                             "da_nu_turism_in_comision",
                             "da_nu_confirmare_comanda",
                             "da_nu_micro_intreprindere",
                             "da_nu_tva_nededus_cont_separat",
                             "jas_ip",
                             "jas_ip_ext",
                             "mod_plata_tva",
                             "gln",
                             "reges_cod_tip_angajator",
                             "reges_cod_forma_organizare",
                             "reges_cod_forma_juridica",
                             "reges_cod_tip_societate",
                             "reges_cod_forma_proprietate",
                             "reges_cod_act_id_pf"})
        fields.push_back(db::FieldDef::of(QString::fromLatin1(name), db::FieldType::Memo));
    return fields;
}

} // namespace

// The connections are built first from the settings file. Every dataset takes conNuv, and each
// field handle names its dataset and column; for example, dsEujas_ip reads the jas_ip column of
// dsEu.
TdmCon::TdmCon(const DeploymentSettings& settings, const QString& title)
    : conNuv(QStringLiteral("conNuv"), companySettings(settings, title)),
      conNuvMob(
          QStringLiteral("conNuvMob"),
          centralSettings(settings, title, QStringLiteral("database/registryDatabase"), QStringLiteral("nuv_mob"))),
      conNuvGen(
          QStringLiteral("conNuvGen"),
          centralSettings(settings, title, QStringLiteral("database/generalDatabase"), QStringLiteral("nuv_gen"))),
      dsEmitent(QStringLiteral("dsEmitent"), conNuv), dsAplicatieMob(QStringLiteral("dsAplicatieMob"), conNuv),
      dsAplicatieMobEmitent(QStringLiteral("dsAplicatieMobEmitent"), conNuv), dsEu(QStringLiteral("dsEu"), conNuv),
      dsSuperLoginLogApl(QStringLiteral("dsSuperLoginLogApl"), conNuv), dsMoneda(QStringLiteral("dsMoneda"), conNuv),
      dsDataPostgreSQL(QStringLiteral("dsDataPostgreSQL"), conNuv), dsConfigNuv(QStringLiteral("dsConfigNuv"), conNuv),
      o_cl_doc_verif_list(QStringLiteral("o_cl_doc_verif_list"), conNuv),
      dsEmitenteu_punct_lucru(dsEmitent, QStringLiteral("eu_punct_lucru")),
      dsEmitentcod_casier_pos(dsEmitent, QStringLiteral("cod_casier_pos")),
      dsEmitentda_nu_modif_data_listare(dsEmitent, QStringLiteral("da_nu_modif_data_listare")),
      dsEmitentmagazie_sursa_default(dsEmitent, QStringLiteral("magazie_sursa_default")),
      dsEmitentda_nu_fact_pe_calc(dsEmitent, QStringLiteral("da_nu_fact_pe_calc")),
      dsAplicatieMobEmitentrol(dsAplicatieMobEmitent, QStringLiteral("rol")),
      dsEujas_ip(dsEu, QStringLiteral("jas_ip")),
      dsSuperLoginLogAplutiliz(dsSuperLoginLogApl, QStringLiteral("utiliz")),
      dsSuperLoginLogAplaplic(dsSuperLoginLogApl, QStringLiteral("aplic")),
      dsSuperLoginLogAplactiune(dsSuperLoginLogApl, QStringLiteral("actiune"))
{
    // All three connections report their waits to showWaitCursor, whichever database the wait is
    // on.
    for (db::Connection* connection : {&conNuv, &conNuvMob, &conNuvGen})
        connection->setWaitObserver(showWaitCursor);
    // declareQueries runs before DataModuleCreate, so the datasets already have their SQL and
    // fields by the time it runs.
    declareQueries();
    DataModuleCreate();
}

// Gives each dataset its SQL, read from a resource named after the dataset, and the fields it
// declares. dsAplicatieMob and dsConfigNuv get SQL only and no declared fields.
void TdmCon::declareQueries()
{
    using db::FieldDef;
    using db::FieldType;

    // Each resource path is data/u_dmCon. plus the dataset's name plus .sql, written out by hand
    // in each call below.
    dsEmitent.setSql(db::sqlResource(QStringLiteral("data/u_dmCon.dsEmitent.sql")));
    // The fields of dsEmitent come from emitentFields, kept apart because of their length.
    dsEmitent.declare(emitentFields());

    dsAplicatieMob.setSql(db::sqlResource(QStringLiteral("data/u_dmCon.dsAplicatieMob.sql")));

    dsAplicatieMobEmitent.setSql(db::sqlResource(QStringLiteral("data/u_dmCon.dsAplicatieMobEmitent.sql")));
    // The rol field is the column that dsAplicatieMobEmitentrol binds to.
    dsAplicatieMobEmitent.declare({FieldDef::text(QStringLiteral("aplicatie_mob"), 100, db::Required),
                                   FieldDef::text(QStringLiteral("emitent"), 100, db::Required),
                                   FieldDef::of(QStringLiteral("rol"), FieldType::Memo)});

    dsEu.setSql(db::sqlResource(QStringLiteral("data/u_dmCon.dsEu.sql")));
    // Every dsEu field is Memo; dsEujas_ip binds to jas_ip among them.
    dsEu.declare(euFields());

    // "where false": only appended to, no need to read the audit.
    dsSuperLoginLogApl.setSql(db::sqlResource(QStringLiteral("data/u_dmCon.dsSuperLoginLogApl.sql")));
    // These are the three columns that the utiliz, aplic and actiune handles bind to, at most 200,
    // 200 and 100 characters long.
    dsSuperLoginLogApl.declare({FieldDef::text(QStringLiteral("utiliz"), 200),
                                FieldDef::text(QStringLiteral("aplic"), 200),
                                FieldDef::text(QStringLiteral("actiune"), 100)});
    dsSuperLoginLogApl.setUpdateTable(QStringLiteral("super_login_log_apl"));

    // dsMoneda holds one required column, moneda, at most 3 characters long.
    dsMoneda.setSql(db::sqlResource(QStringLiteral("data/u_dmCon.dsMoneda.sql")));
    dsMoneda.declare({FieldDef::text(QStringLiteral("moneda"), 3, db::Required)});

    // dsDataPostgreSQL declares two Timestamp columns and one Memo column, read through conNuv
    // like every dataset here.
    dsDataPostgreSQL.setSql(db::sqlResource(QStringLiteral("data/u_dmCon.dsDataPostgreSQL.sql")));
    dsDataPostgreSQL.declare({FieldDef::of(QStringLiteral("data_postgresql"), FieldType::Timestamp),
                              FieldDef::of(QStringLiteral("data_postgresql_lt"), FieldType::Timestamp),
                              FieldDef::of(QStringLiteral("data_postgresql_fmt"), FieldType::Memo)});

    dsConfigNuv.setSql(db::sqlResource(QStringLiteral("data/u_dmCon.dsConfigNuv.sql")));

    // A single-value query: three typed parameters, set before the fields are declared, and one
    // Bool result column that has the same name as the dataset.
    o_cl_doc_verif_list.setSql(db::sqlResource(QStringLiteral("data/u_dmCon.o_cl_doc_verif_list.sql")));
    o_cl_doc_verif_list.setParamType(QStringLiteral("p_data_doc"), db::ParamType::Date);
    o_cl_doc_verif_list.setParamType(QStringLiteral("p_tip_doc"), db::ParamType::Memo);
    o_cl_doc_verif_list.setParamType(QStringLiteral("p_nr_doc"), db::ParamType::Memo);
    // declare takes a single FieldDef here, where the other datasets pass a list.
    o_cl_doc_verif_list.declare(FieldDef::of(QStringLiteral("o_cl_doc_verif_list"), FieldType::Bool));
}

// Sets glUser and glUserPass to fixed values; the constructor calls it last, after the queries are
// declared.
void TdmCon::DataModuleCreate()
{
    glUser = QStringLiteral("B2B");
    glUserPass = QStringLiteral("kt7b2b");
}
