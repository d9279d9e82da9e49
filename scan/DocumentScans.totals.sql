-- Per operator, the document's scans as the server has them: rows, and
-- their quantity, undoings counted with their sign.
select emitent,
       count(*) as scanari,
       sum(cant) as cant
from doc_poz_marfa_tm
where data_doc = :pDataDoc
  and tip_doc  = :pTipDoc
  and nr_doc   = :pNrDoc
group by emitent
order by emitent
;
