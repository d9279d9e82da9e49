select moneda
from moneda
where not discontinued
order by moneda
;