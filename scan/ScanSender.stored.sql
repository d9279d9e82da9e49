-- Whether the scan's row is on the server: asked when the server cannot
-- tell what became of the scan's transaction (its commit log no longer
-- reaches back so far, or it is a promoted standby or a restored backup that
-- hands the id out again). The row is known by the key the server gave it,
-- which stays when the row is corrected later, or, in a journal from before
-- keys were kept, by its xmin, the low 32 bits of the id that wrote it, with
-- the scan's own columns. The document and the operator keep another scan
-- that got the same key or number from passing for it.
select count(*)
from doc_poz_marfa_tm
where data_doc = :pDataDoc
  and tip_doc = :pTipDoc
  and nr_doc = :pNrDoc
  and emitent = :pEmitent
  and (id_tranz = :pIdTranz
       or (xmin::text::bigint = :pTxid % 4294967296
           and cod_bare = :pCodBare
           and cant = :pCant
           and id_terminal is not distinct from :pIdTerminal))
;
