-- The event store's schema (ClickHouse 18.16 or later). Statements are separated by lines holding only ";".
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
CREATE TABLE IF NOT EXISTS geardash.events (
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
  line String
) ENGINE = ReplacingMergeTree()
PARTITION BY toYYYYMM(time)
ORDER BY (client, name, id)
;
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
  line
FROM geardash.incoming
;
