// The asset store: templates, records and raw JSON under "<assets>/Resources/", scene files under
// "<assets>/Scenes/". Each asset is read once and shared; folders are listed in a stable order (sorted by path).
//
// Kinds by file name:  "*.prefab.json" a template · "*.scene.json" a scene · any other "*.json" a record or raw
// JSON. A path may leave out the extension ("Gates/PartGate", "Config"). Paths are relative, use '/', and cannot
// leave the asset folder: absolute paths, ".." and symbolic links that lead outside are refused.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/scene/FieldReader.h"
#include "platform/scene/Prefab.h"

namespace gd {

class Resources {
 public:
  template <class T>
  using RecordReader = std::function<void(T&, FieldReader&)>;

  // `assetsDir` is the content folder (--assets); it holds Resources/ and Scenes/.
  explicit Resources(std::filesystem::path assetsDir);
  // A store with no folder: every load fails with an error saying so.
  Resources() = default;

  // The store the game uses, set by the host at start-up; without one, the empty store above (and an error).
  static Resources& Current();
  static void SetCurrent(Resources* resources);
  static bool HasCurrent();

  // Each Load* returns nullptr (and each LoadAll* leaves the asset out) when the file is missing or malformed.
  // Problems are added to `errors` when given, otherwise logged as errors; each names the file and JSON path.

  std::shared_ptr<const Prefab> LoadTemplate(std::string_view path, ContentErrors* errors = nullptr);
  std::vector<std::shared_ptr<const Prefab>> LoadTemplates(std::string_view folder, ContentErrors* errors = nullptr);

  // A record is one JSON object read into a T by the game's reader; an error the reader reports rejects the file.
  template <class T>
  std::shared_ptr<const T> LoadRecord(std::string_view path, const RecordReader<T>& reader,
                                      ContentErrors* errors = nullptr);
  template <class T>
  std::vector<std::shared_ptr<const T>> LoadRecords(std::string_view folder, const RecordReader<T>& reader,
                                                    ContentErrors* errors = nullptr);

  std::shared_ptr<const nlohmann::json> LoadJson(std::string_view path, ContentErrors* errors = nullptr);
  std::vector<std::shared_ptr<const nlohmann::json>> LoadAllJson(std::string_view folder,
                                                                 ContentErrors* errors = nullptr);

  // "Main" is "<assets>/Scenes/Main.scene.json".
  std::shared_ptr<const SceneAsset> LoadScene(std::string_view name, ContentErrors* errors = nullptr);

  // The paths ("Platforms/Straight.prefab.json") of every asset of a kind under a folder, sorted.
  std::vector<std::string> List(std::string_view folder, std::string_view kind, ContentErrors* errors = nullptr);
  static constexpr std::string_view kTemplates = ".prefab.json";
  static constexpr std::string_view kScenes = ".scene.json";
  static constexpr std::string_view kJson = ".json";  // records and raw JSON

  const std::filesystem::path& assetsDir() const { return _assets; }
  std::filesystem::path resourceRoot() const { return _assets.empty() ? _assets : _assets / "Resources"; }
  std::size_t CachedCount() const { return _cache.size(); }
  void ClearCache() { _cache.clear(); }

 private:
  using Loader =
      std::function<std::shared_ptr<const void>(const nlohmann::json&, const std::string& file, ContentErrors&)>;

  std::shared_ptr<const void> LoadAsset(const std::filesystem::path& base, std::string_view path, std::string_view kind,
                                        const std::string& cacheKind, const Loader& load, ContentErrors& errors);
  std::vector<std::shared_ptr<const void>> LoadAssets(std::string_view folder, std::string_view kind,
                                                      const std::string& cacheKind, const Loader& load,
                                                      ContentErrors* errors);
  std::shared_ptr<const Prefab> TemplateFor(const std::string& path, ContentErrors& errors);
  TemplateResolver Resolver();
  // Turns a resource path into a file under `base`; false with `error` when the path is not allowed.
  bool ResolvePath(const std::filesystem::path& base, std::string_view path, std::filesystem::path& out,
                   std::string& error) const;
  static void Report(ContentErrors& found, ContentErrors* out);

  template <class T>
  static Loader RecordLoader(const RecordReader<T>& reader);

  std::filesystem::path _assets;
  std::map<std::string, std::shared_ptr<const void>, std::less<>> _cache;  // "<kind>|<file>"
  std::vector<std::string> _loading;                                       // templates being parsed, for cycles
};

// [SECTION] templates

template <class T>
Resources::Loader Resources::RecordLoader(const RecordReader<T>& reader) {
  return [reader](const nlohmann::json& doc, const std::string& file,
                  ContentErrors& errors) -> std::shared_ptr<const void> {
    if (!doc.is_object()) {
      errors.Add(file + ": $: expected a JSON object");
      return nullptr;
    }
    auto record = std::make_shared<T>();
    std::size_t before = errors.messages.size();
    FieldReader fields(doc, file, "$", errors);
    if (reader) reader(*record, fields);
    if (errors.messages.size() != before) return nullptr;
    return record;
  };
}

template <class T>
std::shared_ptr<const T> Resources::LoadRecord(std::string_view path, const RecordReader<T>& reader,
                                               ContentErrors* errors) {
  ContentErrors found;
  auto asset =
      LoadAsset(resourceRoot(), path, kJson, std::string("record:") + typeid(T).name(), RecordLoader<T>(reader), found);
  Report(found, errors);
  return std::static_pointer_cast<const T>(asset);
}

template <class T>
std::vector<std::shared_ptr<const T>> Resources::LoadRecords(std::string_view folder, const RecordReader<T>& reader,
                                                             ContentErrors* errors) {
  std::vector<std::shared_ptr<const T>> out;
  for (auto& asset :
       LoadAssets(folder, kJson, std::string("record:") + typeid(T).name(), RecordLoader<T>(reader), errors))
    out.push_back(std::static_pointer_cast<const T>(asset));
  return out;
}

}  // namespace gd
