/*
 * Keeps analytics lines in order in memory and mirrors them in a journal, either two files or two
 * preferences items. A line gets its id, is appended to the journal and then waits until Ack or a
 * full queue removes it from the front. The journal is not edited on removal; the state's "left"
 * number marks what has gone, and a later compaction rewrites the file. Loading therefore reads
 * the state first and uses it to filter the journal.
 */
#include "platform/services/AnalyticsQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/core/Log.h"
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

// The number must fill everything before the first space: "17 {...}" gives 17, while "1x {...}" or
// a number too large for 64 bits is refused. 0 is refused too, because numbering starts at 1 and 0
// means that nothing has left yet. On false, `out` may be partly filled.
bool ParseJournalLine(const std::string& text, QueuedEvent& out) {
  std::size_t space = text.find(' ');
  if (space == std::string::npos || space == 0) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + space, out.seq);
  if (ec != std::errc() || end != text.data() + space || out.seq == 0) return false;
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
    // The error code overload keeps a folder that cannot be created from throwing here; the
    // problem then shows when the journal is opened or written.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
  }
  ~FileQueueStore() override {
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
    // Opened at the first append and kept open; O_APPEND puts each write at the end of the file.
    if (_fd < 0) _fd = ::open(_journal.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (_fd < 0) return false;
    std::string data(journalLine);
    data += '\n';
    // One write per line: the kernel has the whole line once it returns, so a kill -9 after it loses nothing.
    std::size_t done = 0;
    // write may take only part of the data or be interrupted by a signal, so the loop continues
    // from the first unwritten byte.
    while (done < data.size()) {
      ssize_t n = ::write(_fd, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  bool RewriteJournal(const std::vector<std::string>& journalLines) override {
    std::string data;
    for (const std::string& l : journalLines) data += l + "\n";
    std::string error;
    // A failed rewrite returns before the descriptor is touched, so appends go on as before.
    if (!WriteFileAtomically(_journal, data, error)) return false;
    if (_fd >= 0) ::close(_fd);  // the old file is gone; the next append opens the new one
    _fd = -1;
    return true;
  }

  bool SaveState(std::string_view state) override {
    std::string error;
    return WriteFileAtomically(_state, state, error);
  }

  std::string Describe() const override { return _journal.string(); }

 private:
  static constexpr std::size_t kMaxJournalBytes = 64u << 20;
  std::filesystem::path _journal, _state;
  int _fd = -1;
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
  // Parsing without exceptions turns missing or damaged state into a value that is not an object,
  // and the defaults stay. Each field is also checked by itself, so one of the wrong type does not
  // discard the others.
  nlohmann::json state = nlohmann::json::parse(_store->LoadState(), nullptr, false);
  if (state.is_object()) {
    if (state.contains("stream") && state["stream"].is_string()) _stream = state["stream"].get<std::string>();
    if (state.contains("left") && state["left"].is_number_unsigned()) _left = state["left"].get<std::uint64_t>();
    if (state.contains("dropped") && state["dropped"].is_number_unsigned())
      _droppedTotal = state["dropped"].get<std::uint64_t>();
    if (state.contains("unreported") && state["unreported"].is_number_unsigned())
      _droppedUnreported = state["unreported"].get<std::uint64_t>();
  }
  std::vector<std::string> journal = _store->LoadJournal();
  _journalLines = journal.size();
  // Starts from the state and not from 0, because compaction may have emptied the journal. With
  // "left" at 300 and no lines, the next number is 301; starting lower would repeat ids and hide
  // new lines behind "left" at the next load.
  std::uint64_t highest = _left;
  std::size_t unreadable = 0;
  for (const std::string& text : journal) {
    QueuedEvent e;
    if (!ParseJournalLine(text, e)) {
      ++unreadable;
      continue;
    }
    highest = std::max(highest, e.seq);
    // Numbers must rise strictly, so a repeated or out-of-order line is passed over, as is one
    // that already left.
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
    // Warns at the first drop since the last report and then whenever the total reaches a multiple
    // of 1000, so a long outage does not flood the log.
    if (_droppedUnreported == 0 || (_droppedTotal + 1) % 1000 == 0)
      Log::Warning("Analytics: the delivery queue is full (" + std::to_string(_maxEvents) +
                   " events); the oldest are dropped (" + std::to_string(_droppedTotal + 1) + " so far)");
    ++_droppedTotal;
    ++_droppedUnreported;
    SaveState();
  }
  QueuedEvent e{_nextSeq++, std::move(line)};
  // A line that cannot be stored still joins the waiting lines and can be delivered during this
  // run. The flag is shared with SaveState, so store failures are warned about once.
  if (!_store->Append(JournalLine(e))) {
    if (!_storeFailed)
      Log::Warning("Analytics: cannot write " + _store->Describe() + "; queued events live in memory only");
    _storeFailed = true;
  }
  ++_journalLines;
  _pending.push_back(std::move(e));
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
