update doc set data_sf_scanare = clock_timestamp()
where data_doc = :pDataDoc
  and tip_doc  = :pTipDoc
  and nr_doc   = :pNrDoc
;