// The analytics events waiting to reach the collector, kept where a restart or a kill finds them again.
//
// Each line the clients write is given an id and the run's session and appended to the store before WriteLine
// returns:
//   {"time":...,"client":"events","name":"start_level",...,"id":"5f0c9a1e2b7d4c33-17","session":"9e21c0ffee42a7b1"}
// The id is "<stream>-<seq>": the stream is drawn once per store (data folder or browser), the sequence number
// counts every line it ever took, so an id is never given twice and a line sent again keeps its id (the event store
// drops the copy). The session is drawn once per run of the program.
//
// The queue holds at most `maxEvents` lines (kMaxEvents on the desktop, kMaxBrowserEvents in the browser, whose
// storage is smaller). A line that finds it full pushes the oldest one out: that drop is counted, logged as a
// warning, kept in the store's state, and once the collector takes lines again it is reported to it too, as the
// line {"client":"delivery","name":"events_dropped","count":N,...}.
//
// Delivered (Ack) and dropped lines leave from the front. The store's state keeps the highest sequence number that
// left, so lines of the journal at or below it are not loaded again.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/AnalyticsClients.h"

namespace gd {

// Where the queue lives between runs: a journal of lines (appended one by one, rewritten to compact it) and a
// small state text.
class AnalyticsQueueStore {
 public:
  virtual ~AnalyticsQueueStore() = default;
  // The journal's complete lines, oldest first (a torn last line is left out and cut off).
  virtual std::vector<std::string> LoadJournal() = 0;
  virtual std::string LoadState() = 0;
  // False when the line could not be kept.
  virtual bool Append(std::string_view journalLine) = 0;
  virtual bool RewriteJournal(const std::vector<std::string>& journalLines) = 0;
  virtual bool SaveState(std::string_view state) = 0;
  // Names the store in warnings.
  virtual std::string Describe() const = 0;
};

// Two files in a folder: "analytics-queue.jsonl" (appended with one write per line, so a killed process keeps
// every line it wrote) and "analytics-queue.state" (replaced atomically).
std::unique_ptr<AnalyticsQueueStore> MakeFileQueueStore(const std::filesystem::path& folder);
// Two items of the preferences store ("analytics_queue", "analytics_queue_state"), saved at each change: in the
// browser, localStorage.
std::unique_ptr<AnalyticsQueueStore> MakePreferencesQueueStore();

struct QueuedEvent {
  std::uint64_t seq = 0;
  std::string line;  // as sent
};

class AnalyticsQueue : public AnalyticsLineSink {
 public:
  static constexpr std::size_t kMaxEvents = 20000;       // about 4 MB of lines
  static constexpr std::size_t kMaxBrowserEvents = 2000;  // about 400 KB of localStorage

  explicit AnalyticsQueue(std::unique_ptr<AnalyticsQueueStore> store, std::size_t maxEvents = kMaxEvents);

  // Adds the id and the session and keeps the line. A line that is not one JSON object is refused with a warning.
  void WriteLine(std::string_view line) override;

  // The collector the waiting lines go to (its scheme and host). Lines queued while another collector was set are
  // dropped (counted and reported as dropped), never sent here: a player's events reach only the collector they
  // were queued for. The state keeps a hash, never the URL (its query may hold the collector's password).
  void BindCollector(const std::string& url);

  // The oldest waiting lines, at most `maxEvents` of them and (beyond the first) at most `maxBytes` in all.
  std::vector<QueuedEvent> Front(std::size_t maxEvents, std::size_t maxBytes) const;
  // The lines up to and including `seq` were delivered.
  void Ack(std::uint64_t seq);

  std::size_t size() const { return _pending.size(); }
  bool empty() const { return _pending.empty(); }
  std::size_t maxEvents() const { return _maxEvents; }
  std::uint64_t dropped() const { return _droppedTotal; }  // since the store was made, over every run
  std::uint64_t taken() const { return _taken; }          // lines this run
  const std::string& stream() const { return _stream; }
  const std::string& session() const { return _session; }

 private:
  void Load();
  void Keep(std::string line);  // a finished outgoing line
  void SaveState();
  void MaybeCompact();

  std::unique_ptr<AnalyticsQueueStore> _store;
  std::size_t _maxEvents;
  std::deque<QueuedEvent> _pending;
  std::string _stream, _session;
  std::string _collector;  // hash of the collector's URL the waiting lines were queued for; empty: not known
  std::uint64_t _nextSeq = 1;
  std::uint64_t _left = 0;  // the highest sequence number delivered or dropped
  std::uint64_t _droppedTotal = 0;
  std::uint64_t _droppedUnreported = 0;
  std::uint64_t _taken = 0;
  std::size_t _journalLines = 0;  // lines in the journal, left ones included
  bool _storeFailed = false;
};

// 16 hex digits from the system's entropy (never from the game's seeded source: runs with one seed must not share
// ids).
std::string RandomHexId();

}  // namespace gd
