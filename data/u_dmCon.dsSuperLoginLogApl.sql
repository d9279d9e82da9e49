select utiliz,
       aplic,
       actiune
from super_login_log_apl
where false
;