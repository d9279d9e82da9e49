select *
from view_doc_de_scanat_kt
where eu_punct_lucru = :pEuPL
order by data_doc desc,
         tip_doc,
         nr_doc desc
;