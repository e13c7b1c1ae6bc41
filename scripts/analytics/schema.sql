-- The event store's schema (ClickHouse 18.16 or later). Statements are separated by lines holding only ";".
-- One file serves both layouts: scripts/analytics-db (one server) puts events_local's name and engine as
-- "events" and "ReplacingMergeTree()" and leaves out the [cluster] block; scripts/analytics-cluster keeps the
-- names, makes events_local a ReplicatedReplacingMergeTree per shard and puts the Distributed "events" in front,
-- so every query reads geardash.events in either layout.
-- The game posts JSON lines; ClickHouse 18.16 cannot read a JSON field whose type changes from line to line (the
-- events' "value" is a number or a text), so each line comes in whole, as one text column of the "incoming"
-- table (FORMAT CSV with a delimiter byte JSON never holds raw), and a materialized view takes its fields apart
-- into "events".
CREATE DATABASE IF NOT EXISTS geardash
;
CREATE TABLE IF NOT EXISTS geardash.incoming (line String) ENGINE = Null
;
-- One row per event. Copies of an event (a batch sent again after a lost answer) share the id and so the sorting
-- key: ReplacingMergeTree keeps one of them when parts merge; queries read with FINAL (or OPTIMIZE ... FINAL)
-- to see each event once at any moment.
CREATE TABLE IF NOT EXISTS geardash.events_local (
  id String,
  session String,
  time DateTime,
  client String,
  name String,
  parameter String,
  type String,
  value Float64,
  value_text String,
  level Int32,
  attempt Int32,
  outcome String,
  margin Nullable(Float64),
  margin_at_least UInt8,
  restarts Int32,
  money Int64,
  keys Int64,
  level_money Int64,
  gates Int32,
  bought Array(String),
  skill Float64,
  fps Int32,
  seed UInt64,
  start_level Int32,
  count UInt64,
  -- the envelope (docs/analytics.md): who, where, which build and content
  schema UInt16,
  app String,
  content String,
  platform String,
  device String,
  os String,
  locale String,
  screen_width UInt32,
  screen_height UInt32,
  seq UInt64,
  stream_seq UInt64,
  client_time Float64,
  clock String,
  source String,
  level_number Int32,
  received DateTime,
  -- the game's economy and timing lines
  origin String,
  sink String,
  amount Int64,
  balance Int64,
  action String,
  part String,
  price Float64,
  refusals Int32,
  car Int32,
  duration Float64,
  money_available Int64,
  money_collected Int64,
  late_shift_cost Float64,
  shift_lateness Array(Float64),
  line String
) ENGINE = @ENGINE@
PARTITION BY toYYYYMM(time)
ORDER BY (source, client, name, id)
;
-- [cluster]
CREATE TABLE IF NOT EXISTS geardash.events AS geardash.events_local
ENGINE = Distributed(geardash_cluster, geardash, events_local, cityHash64(id))
;
-- [end]
CREATE MATERIALIZED VIEW IF NOT EXISTS geardash.events_from_incoming TO geardash.events AS
SELECT
  visitParamExtractString(line, 'id') AS id,
  visitParamExtractString(line, 'session') AS session,
  parseDateTimeBestEffort(visitParamExtractString(line, 'time')) AS time,
  visitParamExtractString(line, 'client') AS client,
  visitParamExtractString(line, 'name') AS name,
  visitParamExtractString(line, 'parameter') AS parameter,
  visitParamExtractString(line, 'type') AS type,
  visitParamExtractFloat(line, 'value') AS value,
  if(visitParamExtractString(line, 'type') = 'string', visitParamExtractString(line, 'value'),
     visitParamExtractRaw(line, 'value')) AS value_text,
  toInt32(visitParamExtractInt(line, 'level')) AS level,
  toInt32(visitParamExtractInt(line, 'attempt')) AS attempt,
  visitParamExtractString(line, 'outcome') AS outcome,
  if(visitParamExtractRaw(line, 'margin') IN ('', 'null'), CAST(NULL AS Nullable(Float64)),
     CAST(visitParamExtractFloat(line, 'margin') AS Nullable(Float64))) AS margin,
  toUInt8(visitParamExtractBool(line, 'marginAtLeast')) AS margin_at_least,
  toInt32(visitParamExtractInt(line, 'restarts')) AS restarts,
  visitParamExtractInt(line, 'money') AS money,
  visitParamExtractInt(line, 'keys') AS keys,
  visitParamExtractInt(line, 'levelMoney') AS level_money,
  toInt32(visitParamExtractInt(line, 'gates')) AS gates,
  extractAll(visitParamExtractRaw(line, 'bought'), '"([A-Z_]+)"') AS bought,
  visitParamExtractFloat(line, 'skill') AS skill,
  toInt32(visitParamExtractInt(line, 'fps')) AS fps,
  visitParamExtractUInt(line, 'seed') AS seed,
  toInt32(visitParamExtractInt(line, 'startLevel')) AS start_level,
  visitParamExtractUInt(line, 'count') AS count,
  toUInt16(visitParamExtractUInt(line, 'schema')) AS schema,
  visitParamExtractString(line, 'app') AS app,
  visitParamExtractString(line, 'content') AS content,
  visitParamExtractString(line, 'platform') AS platform,
  visitParamExtractString(line, 'device') AS device,
  visitParamExtractString(line, 'os') AS os,
  visitParamExtractString(line, 'locale') AS locale,
  toUInt32(visitParamExtractUInt(line, 'screenWidth')) AS screen_width,
  toUInt32(visitParamExtractUInt(line, 'screenHeight')) AS screen_height,
  visitParamExtractUInt(line, 'seq') AS seq,
  toUInt64OrZero(splitByChar('-', visitParamExtractString(line, 'id'))[2]) AS stream_seq,
  visitParamExtractFloat(line, 'clientTime') AS client_time,
  visitParamExtractString(line, 'clock') AS clock,
  -- lines from before the envelope were the game's own or the bot's
  if(visitParamHas(line, 'source'), visitParamExtractString(line, 'source'),
     if(visitParamExtractString(line, 'client') = 'bot', 'bot', 'player')) AS source,
  -- one numbering, 1 first; before the envelope the bot counted from 0 and the progression client gave the index
  if(visitParamHas(line, 'levelNumber'), toInt32(visitParamExtractInt(line, 'levelNumber')),
     toInt32(visitParamExtractInt(line, 'level') + 1)) AS level_number,
  now() AS received,
  visitParamExtractString(line, 'origin') AS origin,
  visitParamExtractString(line, 'sink') AS sink,
  visitParamExtractInt(line, 'amount') AS amount,
  visitParamExtractInt(line, 'balance') AS balance,
  visitParamExtractString(line, 'action') AS action,
  visitParamExtractString(line, 'part') AS part,
  visitParamExtractFloat(line, 'price') AS price,
  toInt32(visitParamExtractInt(line, 'refusals')) AS refusals,
  toInt32(visitParamExtractInt(line, 'car')) AS car,
  visitParamExtractFloat(line, 'duration') AS duration,
  visitParamExtractInt(line, 'moneyAvailable') AS money_available,
  visitParamExtractInt(line, 'moneyCollected') AS money_collected,
  visitParamExtractFloat(line, 'lateShiftCost') AS late_shift_cost,
  arrayMap(x -> toFloat64OrZero(x), extractAll(visitParamExtractRaw(line, 'shiftLateness'), '[-0-9.eE+]+'))
    AS shift_lateness,
  line
FROM geardash.incoming
;
