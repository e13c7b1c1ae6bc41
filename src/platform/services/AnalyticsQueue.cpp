#include "platform/services/AnalyticsQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/core/Url.h"
#include "platform/storage/BackgroundWriter.h"
#include "platform/storage/JsonFile.h"
#include "platform/storage/PreferencesStore.h"

namespace gd {

// Two 32-bit draws fill the high and low halves of one number, printed with leading zeros so the
// text is always 16 digits: draws of 1 and 2 give "0000000100000002". The 17th character holds the
// terminator.
std::string RandomHexId() {
  std::random_device device;
  std::uint64_t v = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

namespace {

// Journal lines are "<seq> <line>": the number is read back without parsing the JSON.
std::string JournalLine(const QueuedEvent& e) { return std::to_string(e.seq) + " " + e.line; }

// Far beyond any count of lines a store takes (a million a day for 2,700 years), and far from wrapping: a number
// above it in the journal or the state is damage, not a line.
constexpr std::uint64_t kMaxSeq = 1'000'000'000'000'000;

bool ParseJournalLine(const std::string& text, QueuedEvent& out) {
  std::size_t space = text.find(' ');
  if (space == std::string::npos || space == 0) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + space, out.seq);
  if (ec != std::errc() || end != text.data() + space || out.seq == 0 || out.seq > kMaxSeq) return false;
  out.line = text.substr(space + 1);
  return out.line.size() >= 2 && out.line.front() == '{' && out.line.back() == '}';
}

// Only text ended by a newline counts as a line, and empty lines are skipped.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) break;  // a torn last line: never finished, never counted
    if (nl > start) lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// [SECTION] file store

class FileQueueStore : public AnalyticsQueueStore {
 public:
  explicit FileQueueStore(const std::filesystem::path& folder)
      : _journal(folder / "analytics-queue.jsonl"), _state(folder / "analytics-queue.state") {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
  }
  ~FileQueueStore() override {
    if (_compaction.joinable()) _compaction.join();
    FinishCompaction();
    if (_fd >= 0) ::close(_fd);
  }

  std::vector<std::string> LoadJournal() override {
    std::string text, error;
    ReadFailure failure = ReadFailure::None;
    if (!ReadTextFile(_journal, text, error, kMaxJournalBytes, &failure)) {
      // A missing journal is normal for a new store, so only other read failures are logged.
      if (failure != ReadFailure::Missing) Log::Warning("Analytics: cannot read " + _journal.string() + ": " + error);
      return {};
    }
    // Finds the end of the last finished line. For "1 {}", a newline and then "2 {", the newline
    // is at 4, so the file is cut from 8 bytes to 5.
    std::size_t complete = text.rfind('\n');
    complete = complete == std::string::npos ? 0 : complete + 1;
    if (complete < text.size()) {
      // A write cut short by a power cut: drop the partial line so the next append starts on a line of its own.
      std::error_code ec;
      std::filesystem::resize_file(_journal, complete, ec);
    }
    return SplitLines(text);
  }

  std::string LoadState() override {
    std::string text, error;
    return ReadTextFile(_state, text, error) ? text : std::string();
  }

  bool Append(std::string_view journalLine) override {
    FinishCompaction();
    std::string error;
    if (_fd < 0) _fd = OpenForAppend(_journal, error);
    if (_fd < 0) return false;
    std::string data(journalLine);
    data += '\n';
    // Lines that arrive while a compacted copy is being written go into it too before it replaces the journal.
    if (_compacting) {
      memory::UncountedScope uncounted;  // how much piles up here depends on the disk's pace
      _sinceCompaction += data;
    }
    // One write per line: the kernel has the whole line once it returns, so a kill -9 after it loses nothing.
    return WriteAll(_fd, data);
  }

  // The compacted copy is written and flushed by a thread of its own ("analytics-queue.jsonl.compact"); the next
  // call on the main thread adds the lines appended since, renames it over the journal and appends there. Until
  // then the journal, a superset, stays in place, so neither a kill nor a power cut loses a line.
  bool RewriteJournal(const std::vector<std::string>& journalLines) override {
    FinishCompaction();
    if (_compacting) return false;  // one at a time; the queue asks again later
    // The copy and the thread are freed at the disk's pace: they stay out of the heap figures, so two runs of one
    // play report the same bytes.
    memory::UncountedScope uncounted;
    std::string data;
    for (const std::string& l : journalLines) data += l + "\n";
    _compacting = true;
    _compactionDone.store(false);
    _compactionFd = -1;
    _compaction = std::thread([this, data = std::move(data)] {
      memory::UncountedScope uncountedHere;
      const std::filesystem::path temp = CompactPath();
      int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd >= 0 && (!WriteAll(fd, data) || ::fsync(fd) != 0)) {
        ::close(fd);
        fd = -1;
      }
      _compactionFd = fd;
      _compactionDone.store(true);
    });
    return true;
  }

  // The state is written by a thread of its own (its fsyncs never hold up a frame); a newer state replaces one not
  // yet written. A failed write is reported at the next save.
  bool SaveState(std::string_view state) override {
    if (!_stateWriter) _stateWriter = std::make_unique<BackgroundWriter>(_state);
    bool ok = true;
    for (const BackgroundWriter::Outcome& o : _stateWriter->TakeOutcomes()) ok = ok && o.ok;
    _stateWriter->Write(state);
    return ok;
  }

  std::string Describe() const override { return _journal.string(); }

 private:
  std::filesystem::path CompactPath() const { return _journal.string() + ".compact"; }

  // Main thread: a compacted copy that is written takes the journal's place.
  void FinishCompaction() {
    if (!_compacting || !_compactionDone.load()) return;
    if (_compaction.joinable()) _compaction.join();
    _compacting = false;
    const int fd = _compactionFd;
    std::string since;
    since.swap(_sinceCompaction);
    if (fd < 0) return;  // the copy could not be written: the journal stays as it is
    if (!WriteAll(fd, since) || ::rename(CompactPath().c_str(), _journal.c_str()) != 0) {
      ::close(fd);
      ::unlink(CompactPath().c_str());
      return;
    }
    if (_fd >= 0) ::close(_fd);
    _fd = fd;  // appends go on at the compacted journal's end (it was opened O_RDWR; seek there)
    ::lseek(_fd, 0, SEEK_END);
  }

  static constexpr std::size_t kMaxJournalBytes = 64u << 20;
  std::filesystem::path _journal, _state;
  std::unique_ptr<BackgroundWriter> _stateWriter;
  int _fd = -1;
  std::thread _compaction;
  std::atomic<bool> _compactionDone{false};
  int _compactionFd = -1;  // written by the compaction thread before _compactionDone
  bool _compacting = false;
  std::string _sinceCompaction;
};

// [SECTION] preferences store (the browser)

class PreferencesQueueStore : public AnalyticsQueueStore {
 public:
  std::vector<std::string> LoadJournal() override {
    return SplitLines(PreferencesStore::Current().GetString(kJournalKey));
  }
  std::string LoadState() override { return PreferencesStore::Current().GetString(kStateKey); }
  bool Append(std::string_view journalLine) override {
    PreferencesStore& prefs = PreferencesStore::Current();
    // There is no append for a preferences item, so each line reads and stores the whole journal
    // text again.
    prefs.SetString(kJournalKey, prefs.GetString(kJournalKey) + std::string(journalLine) + "\n");
    return prefs.Save();
  }
  bool RewriteJournal(const std::vector<std::string>& journalLines) override {
    std::string data;
    for (const std::string& l : journalLines) data += l + "\n";
    PreferencesStore::Current().SetString(kJournalKey, std::move(data));
    return PreferencesStore::Current().Save();
  }
  bool SaveState(std::string_view state) override {
    PreferencesStore::Current().SetString(kStateKey, std::string(state));
    return PreferencesStore::Current().Save();
  }
  std::string Describe() const override { return std::string("the preferences item ") + kJournalKey; }

 private:
  static constexpr const char* kJournalKey = "analytics_queue";
  static constexpr const char* kStateKey = "analytics_queue_state";
};

}  // namespace

std::unique_ptr<AnalyticsQueueStore> MakeFileQueueStore(const std::filesystem::path& folder) {
  return std::make_unique<FileQueueStore>(folder);
}

std::unique_ptr<AnalyticsQueueStore> MakePreferencesQueueStore() { return std::make_unique<PreferencesQueueStore>(); }

// [SECTION] the queue

AnalyticsQueue::AnalyticsQueue(std::unique_ptr<AnalyticsQueueStore> store, std::size_t maxEvents)
    : _store(std::move(store)), _maxEvents(maxEvents < 1 ? 1 : maxEvents), _session(RandomHexId()) {
  // The limit is at least 1 by now, even when 0 was passed, so a full queue always has a front
  // line for Keep to remove.
  Load();
}

void AnalyticsQueue::Load() {
  nlohmann::json state = nlohmann::json::parse(_store->LoadState(), nullptr, false);
  if (state.is_object()) {
    if (state.contains("stream") && state["stream"].is_string()) _stream = state["stream"].get<std::string>();
    if (state.contains("collector") && state["collector"].is_string())
      _collector = state["collector"].get<std::string>();
    if (state.contains("left") && state["left"].is_number_unsigned() && state["left"].get<std::uint64_t>() <= kMaxSeq)
      _left = state["left"].get<std::uint64_t>();
    if (state.contains("dropped") && state["dropped"].is_number_unsigned())
      _droppedTotal = state["dropped"].get<std::uint64_t>();
    if (state.contains("unreported") && state["unreported"].is_number_unsigned())
      _droppedUnreported = state["unreported"].get<std::uint64_t>();
  }
  std::vector<std::string> journal = _store->LoadJournal();
  _journalLines = journal.size();
  std::uint64_t highest = _left;
  std::size_t unreadable = 0;
  for (const std::string& text : journal) {
    QueuedEvent e;
    if (!ParseJournalLine(text, e)) {
      ++unreadable;
      continue;
    }
    highest = std::max(highest, e.seq);
    if (e.seq > _left && (_pending.empty() || e.seq > _pending.back().seq)) _pending.push_back(std::move(e));
  }
  if (unreadable > 0)
    Log::Warning("Analytics: " + std::to_string(unreadable) + " unreadable lines in " + _store->Describe() +
                 " were skipped");
  _nextSeq = highest + 1;
  if (_stream.empty()) {
    // A new store, or one whose state was lost: a fresh stream keeps ids apart from whatever was sent before.
    _stream = RandomHexId();
    SaveState();
  }
  while (_pending.size() > _maxEvents) {
    _left = _pending.front().seq;
    _pending.pop_front();
    ++_droppedTotal;
    ++_droppedUnreported;
  }
}

// Only the outer braces are checked. The caller must pass one object without line breaks, since
// the journal is split at newlines.
void AnalyticsQueue::WriteLine(std::string_view line) {
  if (line.size() < 2 || line.front() != '{' || line.back() != '}') {
    Log::Warning("Analytics: a line that is not one JSON object was not queued");
    return;
  }
  // The closing brace is removed and the new fields are added before a new one: {"a":1} becomes
  // {"a":1,"id":"...","session":"..."}. For {} only the opening brace is left, so no comma is
  // added.
  std::string out(line.substr(0, line.size() - 1));
  if (out.size() > 1) out += ',';
  out += "\"id\":\"" + _stream + "-" + std::to_string(_nextSeq) + "\",\"session\":\"" + _session + "\"}";
  ++_taken;
  // The id above already uses _nextSeq, and Keep assigns that same number to the line; nothing may
  // take a number in between.
  Keep(std::move(out));
}

void AnalyticsQueue::Keep(std::string line) {
  if (_pending.size() >= _maxEvents) {
    // Full: the oldest line makes room. Its number leaves with it so a restart does not bring it back.
    _left = _pending.front().seq;
    _pending.pop_front();
    if (_droppedUnreported == 0 || (_droppedTotal + 1) % 1000 == 0)
      Log::Warning("Analytics: the delivery queue is full (" + std::to_string(_maxEvents) +
                   " events); the oldest are dropped (" + std::to_string(_droppedTotal + 1) + " so far)");
    ++_droppedTotal;
    ++_droppedUnreported;
    SaveState();
    // Dropped lines leave the journal as delivered ones do, so a collector that never answers cannot grow it.
    MaybeCompact();
  }
  QueuedEvent e{_nextSeq++, std::move(line)};
  if (!_store->Append(JournalLine(e))) {
    if (!_storeFailed)
      Log::Warning("Analytics: cannot write " + _store->Describe() + "; queued events live in memory only");
    _storeFailed = true;
  }
  ++_journalLines;
  _pending.push_back(std::move(e));
}

void AnalyticsQueue::BindCollector(const std::string& url) {
  // The collector is its scheme and host: whoever runs that host gets the lines, whatever its port, path or
  // credentials (a new password must not cost the queue).
  std::string host = LoggableUrl(url);
  if (const std::size_t scheme = host.find("://"); scheme != std::string::npos) {
    host = host.substr(0, host.find('/', scheme + 3));
    const std::size_t colon = host.rfind(':');
    if (colon > scheme + 2 && host.find(']', colon) == std::string::npos) host.resize(colon);
  }
  // FNV-1a: stable across builds and runs.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : host) h = (h ^ static_cast<unsigned char>(std::tolower(c))) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  const std::string hash = text;
  if (hash == _collector) return;
  // A state from before collectors were kept names none: its lines were queued for the collector set now.
  if (!_collector.empty() && !_pending.empty()) {
    Log::Warning("Analytics: " + std::to_string(_pending.size()) +
                 " waiting events were queued for another collector; they are dropped, not sent to this one");
    _droppedTotal += _pending.size();
    _droppedUnreported += _pending.size();
    _left = _pending.back().seq;
    _pending.clear();
  }
  _collector = hash;
  SaveState();
  MaybeCompact();
}

std::vector<QueuedEvent> AnalyticsQueue::Front(std::size_t maxEvents, std::size_t maxBytes) const {
  std::vector<QueuedEvent> out;
  std::size_t bytes = 0;
  for (const QueuedEvent& e : _pending) {
    if (out.size() >= maxEvents) break;
    // The extra byte is the newline the sender adds. With a limit of 100, lines of 59 and 39 bytes
    // fit exactly (60 + 40). The first line is taken whatever its size, or a long one would block
    // the queue for good.
    if (!out.empty() && bytes + e.line.size() + 1 > maxBytes) break;
    bytes += e.line.size() + 1;
    out.push_back(e);
  }
  return out;
}

// Works by number, not by count, because lines may be dropped while a batch is out: if 1 to 10
// were sent and 1 to 3 have since been pushed out, Ack(10) removes 4 to 10 and nothing newer.
void AnalyticsQueue::Ack(std::uint64_t seq) {
  bool any = false;
  while (!_pending.empty() && _pending.front().seq <= seq) {
    _left = _pending.front().seq;
    _pending.pop_front();
    any = true;
  }
  if (!any) return;
  if (_droppedUnreported > 0) {
    // The collector takes lines again: tell it how many never reached it.
    nlohmann::ordered_json report;
    report["time"] = AnalyticsTimestampNow();
    report["client"] = "delivery";
    report["name"] = "events_dropped";
    report["count"] = _droppedUnreported;
    // Cleared before the report is queued, so the state saved below no longer holds the reported
    // count. The report itself always finds room, since at least one line has just left.
    _droppedUnreported = 0;
    WriteLine(report.dump());
  }
  SaveState();
  MaybeCompact();
}

void AnalyticsQueue::SaveState() {
  nlohmann::ordered_json state;
  state["stream"] = _stream;
  if (!_collector.empty()) state["collector"] = _collector;
  state["left"] = _left;
  state["dropped"] = _droppedTotal;
  state["unreported"] = _droppedUnreported;
  if (!_store->SaveState(state.dump()) && !_storeFailed) {
    Log::Warning("Analytics: cannot write the state of " + _store->Describe());
    _storeFailed = true;
  }
}

// With 300 journal lines and 100 waiting, the journal is rewritten to 100 lines; with 200 waiting
// it stays, as 300 is below 400. If the rewrite fails the count is unchanged, so the next Ack that
// removes lines tries again.
void AnalyticsQueue::MaybeCompact() {
  // The journal keeps delivered lines until they outnumber the waiting ones (and a few hundred), then is rewritten.
  if (_journalLines < 256 || _journalLines < 2 * _pending.size()) return;
  std::vector<std::string> lines;
  lines.reserve(_pending.size());
  for (const QueuedEvent& e : _pending) lines.push_back(JournalLine(e));
  if (_store->RewriteJournal(lines)) _journalLines = lines.size();
}

}  // namespace gd
