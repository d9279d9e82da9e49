select magazie
from magazie
where eu_punct_lucru = :pEuPL
order by magazie
;