-- Retention: rows older than their source's limit are deleted. ClickHouse 18.16 has no table TTL (19.6 added
-- "TTL received + INTERVAL ..."), so the scripts run this mutation at each start and `retention` runs it on
-- demand (an operator's daily cron). @TABLE@ is geardash.events on one server, geardash.events_local on each
-- shard of the cluster; @PLAYER_DAYS@ and @OTHER_DAYS@ come from GD_RETENTION_PLAYER_DAYS (default 395: a year
-- and a month, for year-on-year comparisons) and GD_RETENTION_OTHER_DAYS (bot and test rows; default 30).
-- "received" is the server's time: a headless run's simulated dates never make its rows look old or new.
ALTER TABLE @TABLE@ DELETE
WHERE (source = 'player' AND received < now() - INTERVAL @PLAYER_DAYS@ DAY)
   OR (source != 'player' AND received < now() - INTERVAL @OTHER_DAYS@ DAY)
