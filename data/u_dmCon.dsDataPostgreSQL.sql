select current_timestamp as data_postgresql,
       localtimestamp as data_postgresql_lt,
       to_char(current_timestamp, 'YYYYMMDDHH24MISSUS') as data_postgresql_fmt
;