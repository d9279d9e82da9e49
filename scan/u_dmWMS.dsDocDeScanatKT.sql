select se_opreste_scanarea
from view_doc_de_scanat_kt
where data_doc = :pDataDoc
  and tip_doc  = :pTipDoc
  and nr_doc   = :pNrDoc
;