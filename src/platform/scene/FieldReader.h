// Reads one component's (or record's) fields from content JSON, with errors that name the file and JSON path.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"
#include "platform/scene/GameObject.h"

namespace gd {



// Problems found while reading content. Each is "<file>: <json path>: <what is wrong>".
struct ContentErrors {
  std::vector<std::string> messages;
  void Add(std::string message) { messages.push_back(std::move(message)); }
  bool empty() const { return messages.empty(); }
};

// References inside a template are paths from its root; they are resolved after the whole tree exists.
struct PendingRef {
  std::string path;       // "" or "." is the template root
  std::string where;      // "<file>: <json path>" for errors
  std::string wanted;     // what the field expects, for errors
  std::function<bool(GameObject*)> assign;  // false when the object lacks what the field needs
};

class FieldReader {
 public:
  FieldReader(const nlohmann::json& object, std::string file, std::string jsonPath, ContentErrors& errors,
              std::vector<PendingRef>* refs = nullptr);

  bool Has(std::string_view key) const;
  const nlohmann::json* Raw(std::string_view key) const;
  const nlohmann::json& Object() const { return _object; }
  // "<file>: <json path>.<key>", for messages.
  std::string Where(std::string_view key) const;
  void Error(std::string_view key, std::string_view message);
  ContentErrors& errors() { return _errors; }
  const std::string& file() const { return _file; }

  // Optional fields: when absent, `out` keeps its value and the call returns false. When present with the wrong
  // type, an error is recorded, `out` keeps its value and the call returns false.
  //   bool, int, float, string; Vector2 [x, y]; Vector3 [x, y, z]; Quaternion as Euler degrees [x, y, z];
  //   Color [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa"; arrays of any of these.
  bool Read(std::string_view key, bool& out);
  bool Read(std::string_view key, int& out);
  bool Read(std::string_view key, float& out);
  bool Read(std::string_view key, std::string& out);
  bool Read(std::string_view key, Vector2& out);
  bool Read(std::string_view key, Vector3& out);
  bool Read(std::string_view key, Quaternion& out);
  bool Read(std::string_view key, Color& out);
  template <class T>
  bool Read(std::string_view key, std::vector<T>& out);

  // The field is required: as Read, plus an error when it is absent.
  template <class T>
  bool Require(std::string_view key, T& out) {
    if (!Has(key)) {
      Error(key, "is missing");
      return false;
    }
    return Read(key, out);
  }

  // A number that arithmetic uses: as Require, and it must lie in [lo, hi]; outside, an error naming the range and
  // the value, and `out` keeps what it held.
  bool RequireWithin(std::string_view key, int& out, int lo, int hi);
  bool RequireWithin(std::string_view key, float& out, float lo, float hi);
  // The same for a field that may be absent.
  bool ReadWithin(std::string_view key, float& out, float lo, float hi);

  // An enumeration written by name.
  template <class E>
  bool ReadEnum(std::string_view key, E& out, std::initializer_list<std::pair<std::string_view, E>> names);

  // A reference to an object of the same template by its path from the template root.
  void ReadRef(std::string_view key, GameObject*& out);
  // A reference to a component of type C on the object at the path.
  template <class C>
  void ReadRef(std::string_view key, C*& out);
  template <class C>
  void ReadRefs(std::string_view key, std::vector<C*>& out);

  // A reader for a nested object field (for records inside records); nullptr-safe: absent gives an empty object.
  FieldReader Child(std::string_view key);
  FieldReader Element(const nlohmann::json& value, std::string jsonPath);

  // Values at an explicit JSON path, used by the templates above and by records.
  bool ReadValue(const nlohmann::json& v, const std::string& path, bool& out);
  bool ReadValue(const nlohmann::json& v, const std::string& path, int& out);
  bool ReadValue(const nlohmann::json& v, const std::string& path, float& out);
  bool ReadValue(const nlohmann::json& v, const std::string& path, std::string& out);
  bool ReadValue(const nlohmann::json& v, const std::string& path, Vector2& out);
  bool ReadValue(const nlohmann::json& v, const std::string& path, Vector3& out);
  bool ReadValue(const nlohmann::json& v, const std::string& path, Quaternion& out);
  bool ReadValue(const nlohmann::json& v, const std::string& path, Color& out);
  void ErrorAt(const std::string& path, std::string_view message);

 private:
  void DeferRef(std::string_view key, const nlohmann::json& value, const std::string& path, std::string wanted,
                std::function<bool(GameObject*)> assign);
  bool ReadRefPath(std::string_view key, std::string& out);

  const nlohmann::json& _object;
  std::string _file;
  std::string _path;
  ContentErrors& _errors;
  std::vector<PendingRef>* _refs;
};

template <class T>
bool FieldReader::Read(std::string_view key, std::vector<T>& out) {
  const nlohmann::json* v = Raw(key);
  if (!v) return false;
  std::string base = _path + "." + std::string(key);
  if (!v->is_array()) {
    ErrorAt(base, "expected an array");
    return false;
  }
  std::vector<T> result;
  bool ok = true;
  for (std::size_t i = 0; i < v->size(); ++i) {
    T item{};
    ok = ReadValue((*v)[i], base + "[" + std::to_string(i) + "]", item) && ok;
    result.push_back(std::move(item));
  }
  if (ok) out = std::move(result);
  return ok;
}

template <class E>
bool FieldReader::ReadEnum(std::string_view key, E& out, std::initializer_list<std::pair<std::string_view, E>> names) {
  const nlohmann::json* v = Raw(key);
  if (!v) return false;
  if (v->is_string()) {
    const std::string& s = v->template get_ref<const std::string&>();
    for (auto& [name, value] : names)
      if (name == s) {
        out = value;
        return true;
      }
  }
  std::string allowed;
  for (auto& [name, value] : names) allowed += (allowed.empty() ? "" : ", ") + std::string(name);
  Error(key, "expected one of " + allowed);
  return false;
}

template <class C>
void FieldReader::ReadRef(std::string_view key, C*& out) {
  const nlohmann::json* v = Raw(key);
  if (!v) return;
  C** slot = &out;
  DeferRef(key, *v, _path + "." + std::string(key), "a component of the referenced type", [slot](GameObject* go) {
    *slot = go ? go->GetComponent<C>() : nullptr;
    return *slot != nullptr;
  });
}

template <class C>
void FieldReader::ReadRefs(std::string_view key, std::vector<C*>& out) {
  const nlohmann::json* v = Raw(key);
  if (!v) return;
  std::string base = _path + "." + std::string(key);
  if (!v->is_array()) {
    ErrorAt(base, "expected an array of object paths");
    return;
  }
  out.assign(v->size(), nullptr);
  std::vector<C*>* list = &out;
  for (std::size_t i = 0; i < v->size(); ++i) {
    DeferRef(key, (*v)[i], base + "[" + std::to_string(i) + "]", "a component of the referenced type",
             [list, i](GameObject* go) {
               (*list)[i] = go ? go->GetComponent<C>() : nullptr;
               return (*list)[i] != nullptr;
             });
  }
}

}  // namespace gd
