-- What changes with every scan of one document, whoever makes it: the rows
-- stand in the document's index, and no scan is ever deleted.
select count(*),
       coalesce(sum(cant), 0)
from doc_poz_marfa_tm
where data_doc = :pDataDoc
  and tip_doc  = :pTipDoc
  and nr_doc   = :pNrDoc
;
