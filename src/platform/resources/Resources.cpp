/*
 * Turns a relative asset path into a parsed, shared object: the path is checked against its base
 * folder, the JSON is read, a loader callback builds the asset, and the result is cached by kind
 * and file. Public loads gather problems in a local list and hand it to the caller or the log
 * once, at the end. Templates may nest, so their parser gets a resolver that comes back into this
 * store, while a stack of the paths being loaded stops cycles. Cache and stack have no lock, so
 * calls on one store must not overlap across threads.
 */
#include "platform/resources/Resources.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/storage/JsonFile.h"

namespace gd {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Not owned: the store set here must outlive its use, or be replaced with SetCurrent(nullptr)
// first.
Resources* g_current = nullptr;

// The size test must come first: with a longer suffix the unsigned subtraction would wrap and
// substr would throw.
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// ".json" is also the tail of the two longer kinds, so "Main.scene.json" has to be excluded
// explicitly when plain JSON is asked for.
bool IsKind(std::string_view fileName, std::string_view kind) {
  if (kind != Resources::kJson) return EndsWith(fileName, kind);
  return EndsWith(fileName, Resources::kJson) && !EndsWith(fileName, Resources::kTemplates) &&
         !EndsWith(fileName, Resources::kScenes);
}

// "Gates/PartGate" as a template becomes "Gates/PartGate.prefab.json"; a name that already has the
// ending is unchanged, so paths from List pass straight through.
std::string WithExtension(std::string_view path, std::string_view kind) {
  std::string name(path);
  if (!EndsWith(name, kind == Resources::kJson ? std::string_view(".json") : kind)) name += kind;
  return name;
}

}  // namespace

Resources::Resources(fs::path assetsDir) : _assets(std::move(assetsDir)) {}

Resources& Resources::Current() {
  if (!g_current) {
    static Resources empty;
    static bool warned = false;
    if (!warned) {
      warned = true;
      Log::Error("Resources::Current: no asset store was set; the host must call Resources::SetCurrent at start-up");
    }
    return empty;
  }
  return *g_current;
}

void Resources::SetCurrent(Resources* resources) { g_current = resources; }
bool Resources::HasCurrent() { return g_current != nullptr; }

// Does not empty `found`, so a second call with the same list would report everything twice.
void Resources::Report(ContentErrors& found, ContentErrors* out) {
  for (auto& m : found.messages) {
    if (out)
      out->Add(m);
    else
      Log::Error(m);
  }
}

// Checks the text of the path first, then the real location on disk. The file need not exist, and
// `out` is written only on success.
bool Resources::ResolvePath(const fs::path& base, std::string_view path, fs::path& out, std::string& error) const {
  // An empty base would otherwise make the path resolve against the working directory.
  if (_assets.empty()) {
    error = "no asset folder is set (the host sets it from --assets)";
    return false;
  }
  // A string_view can carry a NUL, where system calls would end the name, opening a different file
  // from the one checked.
  if (path.find('\0') != std::string_view::npos) {
    error = "contains a NUL character";
    return false;
  }
  // A backslash separates folders on Windows but is an ordinary character elsewhere; refusing it
  // gives a path one meaning on every platform.
  if (path.find('\\') != std::string_view::npos) {
    error = "use '/' between folder names";
    return false;
  }
  fs::path rel{std::string(path)};
  // has_root_path also catches Windows forms such as "C:x", which are not absolute yet would
  // replace the base when joined.
  if (rel.is_absolute() || rel.has_root_path()) {
    error = "absolute paths are not allowed; resource paths are relative to " + base.string();
    return false;
  }
  // Compares whole path elements, so a name like "a..b" passes, while "a/../b" is refused even
  // though it stays inside.
  for (const fs::path& part : rel)
    if (part == "..") {
      error = "\"..\" is not allowed; resource paths cannot leave " + base.string();
      return false;
    }
  // A symbolic link inside the folder may still point outside it: compare the real locations.
  fs::path full = base / rel;
  std::error_code ec1, ec2;
  // Both sides are resolved because the base may itself be reached through a link; resolving only
  // one would make valid files look foreign.
  fs::path realBase = fs::weakly_canonical(base, ec1);
  fs::path realFull = fs::weakly_canonical(full, ec2);
  if (ec1 || ec2) {
    error = "cannot be resolved: " + (ec1 ? ec1 : ec2).message();
    return false;
  }
  // Works element by element, not by characters, so "/a/Resources2" does not count as inside
  // "/a/Resources". The file is inside when the whole base was matched; the one leftover allowed
  // is the empty last element that a trailing slash produces.
  auto [b, f] = std::mismatch(realBase.begin(), realBase.end(), realFull.begin(), realFull.end());
  if (b != realBase.end() && !(b->empty() && std::next(b) == realBase.end())) {
    error = "leads outside " + base.string() + " (to " + realFull.string() + ")";
    return false;
  }
  out = full.lexically_normal();
  return true;
}

std::vector<std::string> Resources::List(std::string_view folder, std::string_view kind, ContentErrors* errors) {
  fs::path root = resourceRoot();
  fs::path dir;
  std::string why;
  if (!ResolvePath(root, folder, dir, why)) {
    ContentErrors found;
    found.Add("resource folder \"" + std::string(folder) + "\": " + why);
    Report(found, errors);
    return {};
  }
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;  // an absent folder holds nothing
  for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Kept apart from `ec`, which ends the walk: an entry that cannot be examined is merely
    // skipped.
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc) || !IsKind(it->path().filename().string(), kind)) continue;
    // Relative to the resource root, not to `folder`, so the result can be given back to the load
    // methods as it is.
    out.push_back(it->path().lexically_relative(root).generic_string());
  }
  // Byte order of the relative path: the same on every machine and every run.
  std::sort(out.begin(), out.end());
  return out;
}

std::shared_ptr<const void> Resources::LoadAsset(const fs::path& base, std::string_view path, std::string_view kind,
                                                 const std::string& cacheKind, const Loader& load,
                                                 ContentErrors& errors) {
  fs::path file;
  std::string why;
  if (!ResolvePath(base, WithExtension(path, kind), file, why)) {
    // Named with the folder it resolves against, so the line says where as well as what.
    errors.Add(base.generic_string() + ": resource \"" + std::string(path) + "\": " + why);
    return nullptr;
  }
  // `cacheKind` must identify the stored type, since callers cast the untyped pointer back
  // unchecked. A hit skips `load`, so a second reader for the same record type and file gets the
  // first reader's result.
  std::string key = cacheKind + "|" + file.generic_string();
  if (auto it = _cache.find(key); it != _cache.end()) return it->second;

  json doc;
  if (!ReadJsonFile(file, doc, why)) {
    errors.Add(why);
    return nullptr;
  }
  std::shared_ptr<const void> asset;
  try {
    asset = load(doc, file.string(), errors);
  } catch (const std::exception& e) {
    // Readers should never throw; if one does, the file is still reported rather than taking the game down.
    errors.Add(file.string() + ": unexpected error while reading: " + e.what());
    asset = nullptr;
  }
  // Failures are not cached: the next call reads the file again and reports its errors again.
  if (asset) _cache.emplace(std::move(key), asset);
  return asset;
}

std::vector<std::shared_ptr<const void>> Resources::LoadAssets(std::string_view folder, std::string_view kind,
                                                               const std::string& cacheKind, const Loader& load,
                                                               ContentErrors* errors) {
  ContentErrors found;
  std::vector<std::shared_ptr<const void>> out;
  for (const std::string& path : List(folder, kind, &found))
    if (auto asset = LoadAsset(resourceRoot(), path, kind, cacheKind, load, found)) out.push_back(std::move(asset));
  Report(found, errors);
  return out;
}

// [SECTION] templates and scenes

TemplateResolver Resources::Resolver() {
  return [this](const std::string& path, const std::string& where, ContentErrors& errors) {
    // Must be built exactly as TemplateFor builds its stack entry, or the comparison below would
    // miss a cycle.
    std::string key = fs::path(WithExtension(path, kTemplates)).lexically_normal().generic_string();
    // If A holds B and B holds A, the stack is A, B when A is asked for again, and the message
    // ends "A -> B -> A", each with its extension.
    if (std::find(_loading.begin(), _loading.end(), key) != _loading.end()) {
      std::string chain;
      for (auto& k : _loading) chain += k + " -> ";
      errors.Add(where + ": template \"" + path + "\" contains itself: " + chain + key);
      return std::shared_ptr<const Prefab>();
    }
    // The count tells whether the failed load explained itself; if it did, the line added here
    // only says where the template was used.
    std::size_t before = errors.messages.size();
    auto prefab = TemplateFor(path, errors);
    if (!prefab && errors.messages.size() == before)
      errors.Add(where + ": cannot load template \"" + path + "\"");
    else if (!prefab)
      errors.Add(where + ": the template \"" + path + "\" failed to load (see above)");
    return prefab;
  };
}

std::shared_ptr<const Prefab> Resources::TemplateFor(const std::string& path, ContentErrors& errors) {
  // Nested instances resolve through Resolver() while this template is on the stack, which catches cycles.
  _loading.push_back(fs::path(WithExtension(path, kTemplates)).lexically_normal().generic_string());
  auto parse = [this](const json& doc, const std::string& file, ContentErrors& errs) -> std::shared_ptr<const void> {
    return Prefab::Parse(doc, file, errs, Resolver());
  };
  auto asset = LoadAsset(resourceRoot(), path, kTemplates, "template", parse, errors);
  // Reached even when the parser throws a standard exception, because LoadAsset turns that into an
  // error; a leftover entry would make later uses look like cycles.
  _loading.pop_back();
  return std::static_pointer_cast<const Prefab>(asset);
}

std::shared_ptr<const Prefab> Resources::LoadTemplate(std::string_view path, ContentErrors* errors) {
  ContentErrors found;
  auto prefab = TemplateFor(std::string(path), found);
  Report(found, errors);
  return prefab;
}

std::vector<std::shared_ptr<const Prefab>> Resources::LoadTemplates(std::string_view folder, ContentErrors* errors) {
  ContentErrors found;
  std::vector<std::shared_ptr<const Prefab>> out;
  // Goes through TemplateFor instead of LoadAssets so that each template is on the loading stack
  // while it is parsed.
  for (const std::string& path : List(folder, kTemplates, &found))
    if (auto prefab = TemplateFor(path, found)) out.push_back(std::move(prefab));
  Report(found, errors);
  return out;
}

std::shared_ptr<const SceneAsset> Resources::LoadScene(std::string_view name, ContentErrors* errors) {
  ContentErrors found;
  auto parse = [this](const json& doc, const std::string& file, ContentErrors& errs) -> std::shared_ptr<const void> {
    return SceneAsset::Parse(doc, file, errs, Resolver());
  };
  fs::path scenes = _assets.empty() ? _assets : _assets / "Scenes";
  auto asset = LoadAsset(scenes, name, kScenes, "scene", parse, found);
  Report(found, errors);
  return std::static_pointer_cast<const SceneAsset>(asset);
}

// [SECTION] raw JSON

std::shared_ptr<const json> Resources::LoadJson(std::string_view path, ContentErrors* errors) {
  ContentErrors found;
  // Copies the document, because the one passed in is a local of LoadAsset.
  auto keep = [](const json& doc, const std::string&, ContentErrors&) -> std::shared_ptr<const void> {
    return std::make_shared<const json>(doc);
  };
  auto asset = LoadAsset(resourceRoot(), path, kJson, "json", keep, found);
  Report(found, errors);
  return std::static_pointer_cast<const json>(asset);
}

std::vector<std::shared_ptr<const json>> Resources::LoadAllJson(std::string_view folder, ContentErrors* errors) {
  auto keep = [](const json& doc, const std::string&, ContentErrors&) -> std::shared_ptr<const void> {
    return std::make_shared<const json>(doc);
  };
  std::vector<std::shared_ptr<const json>> out;
  // Uses the same "json" cache kind as LoadJson, so both share entries and the cast matches what
  // either stored.
  for (auto& asset : LoadAssets(folder, kJson, "json", keep, errors))
    out.push_back(std::static_pointer_cast<const json>(asset));
  return out;
}

}  // namespace gd
