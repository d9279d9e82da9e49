insert into locatie_art (locatie, articol)
values (:pLocatie,
        (select articol from articol where cod_bare = :pCodBare)
       )
;