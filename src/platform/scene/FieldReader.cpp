/*
 * Turns named fields of one JSON object into typed values, recording a message with file and JSON
 * path whenever a value has the wrong shape. The keyed calls look the field up through Raw and
 * pass it to the ReadValue overload for its type, which writes the output only once the whole
 * value has been accepted. Object references take another route: they are queued in the shared
 * PendingRef list and assigned later, when the objects exist. Child and Element make readers for
 * nested values that share the same error list and reference list.
 */
#include "platform/scene/FieldReader.h"

#include <cmath>
#include <cstdio>
#include <type_traits>
#include <cstdlib>
#include <limits>

namespace gd {

using nlohmann::json;

// The JSON object, the error list and the reference list are kept by reference or pointer, so they
// must outlive the reader; the file name and path are its own strings.
FieldReader::FieldReader(const json& object, std::string file, std::string jsonPath, ContentErrors& errors,
                         std::vector<PendingRef>* refs)
    : _object(object), _file(std::move(file)), _path(std::move(jsonPath)), _errors(errors), _refs(refs) {}

bool FieldReader::Has(std::string_view key) const { return Raw(key) != nullptr; }

// A key whose value is null still yields a pointer, so Has is true for it and a typed Read reports
// a wrong type instead of treating it as absent.
const json* FieldReader::Raw(std::string_view key) const {
  if (!_object.is_object()) return nullptr;
  auto it = _object.find(key);
  return it == _object.end() ? nullptr : &*it;
}

// With file "a.json", path "$.transform" and key "scale" this gives "a.json: $.transform.scale".
std::string FieldReader::Where(std::string_view key) const { return _file + ": " + _path + "." + std::string(key); }

void FieldReader::Error(std::string_view key, std::string_view message) {
  _errors.Add(Where(key) + ": " + std::string(message));
}

// Takes a full JSON path, unlike Error, which appends a key to the reader's own path; array
// elements need this form.
void FieldReader::ErrorAt(const std::string& path, std::string_view message) {
  _errors.Add(_file + ": " + path + ": " + std::string(message));
}

// An absent key returns false silently; only a value that is present can produce a type error, and
// that comes from ReadValue.
#define GD_READ_FIELD(Type)                                          \
  bool FieldReader::Read(std::string_view key, Type& out) {          \
    const json* v = Raw(key);                                        \
    return v && ReadValue(*v, _path + "." + std::string(key), out);  \
  }
GD_READ_FIELD(bool)
GD_READ_FIELD(int)
GD_READ_FIELD(float)
GD_READ_FIELD(std::string)
GD_READ_FIELD(Vector2)
GD_READ_FIELD(Vector3)
GD_READ_FIELD(Quaternion)
GD_READ_FIELD(Color)
#undef GD_READ_FIELD

namespace {
template <class T>
std::string NumberText(T v) {
  if constexpr (std::is_integral_v<T>) {
    return std::to_string(v);
  } else {
    char text[32];
    // %g keeps the limits short in messages: 0.5 prints as "0.5", where std::to_string would give
    // "0.500000".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
  }
}

// Writes `out` only when the value lies in the range, both ends included. With limits 1 and 10, a
// 12 is reported as "must be from 1 to 10, found 12".
template <class T>
bool Within(FieldReader& fields, std::string_view key, T value, T lo, T hi, T& out) {
  if (value >= lo && value <= hi) {
    out = value;
    return true;
  }
  fields.Error(key, "must be from " + NumberText(lo) + " to " + NumberText(hi) + ", found " + NumberText(value));
  return false;
}
}  // namespace

bool FieldReader::RequireWithin(std::string_view key, int& out, int lo, int hi) {
  // The field is read into a copy, so a number of the right type but outside the range never
  // reaches `out`.
  int v = out;
  return Require(key, v) && Within(*this, key, v, lo, hi, out);
}

bool FieldReader::RequireWithin(std::string_view key, float& out, float lo, float hi) {
  float v = out;
  return Require(key, v) && Within(*this, key, v, lo, hi, out);
}

bool FieldReader::ReadWithin(std::string_view key, float& out, float lo, float hi) {
  float v = out;
  // Read instead of Require: an absent field returns false without an error.
  return Read(key, v) && Within(*this, key, v, lo, hi, out);
}

bool FieldReader::ReadValue(const json& v, const std::string& path, bool& out) {
  if (!v.is_boolean()) {
    ErrorAt(path, "expected true or false");
    return false;
  }
  out = v.get<bool>();
  return true;
}

// Numbers written with a fraction are refused even when whole: 3 is accepted, 3.0 is not.
bool FieldReader::ReadValue(const json& v, const std::string& path, int& out) {
  if (v.is_number_integer()) {
    auto n = v.get<std::int64_t>();
    // Checked in 64 bits before narrowing: 2147483647 passes, 2147483648 is refused.
    if (n >= INT32_MIN && n <= INT32_MAX) {
      out = static_cast<int>(n);
      return true;
    }
    ErrorAt(path, "integer out of the 32-bit range");
    return false;
  }
  if (v.is_number_unsigned()) {
    ErrorAt(path, "integer out of the 32-bit range");
    return false;
  }
  ErrorAt(path, "expected an integer");
  return false;
}

// A JSON number that a float can hold; larger ones would not even become infinity without undefined behaviour.
static bool FitsFloat(const json& v) {
  double d = v.get<double>();
  // 1e39 is a finite double but above the largest float, about 3.4e38, so it is refused here
  // before any conversion to float.
  return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}

bool FieldReader::ReadValue(const json& v, const std::string& path, float& out) {
  if (!v.is_number()) {
    ErrorAt(path, "expected a number");
    return false;
  }
  if (!FitsFloat(v)) {
    ErrorAt(path, "number out of the 32-bit float range");
    return false;
  }
  out = v.get<float>();
  return true;
}

bool FieldReader::ReadValue(const json& v, const std::string& path, std::string& out) {
  if (!v.is_string()) {
    ErrorAt(path, "expected a string");
    return false;
  }
  out = v.get<std::string>();
  return true;
}

// Fills `out` from an array of minN to maxN numbers; `out` needs room for maxN. Elements beyond a
// shorter array keep what the caller put there, which is how a colour without alpha gets its
// default.
static bool ReadFloats(FieldReader& r, const json& v, const std::string& path, float* out, std::size_t minN,
                       std::size_t maxN, const char* shape) {
  if (!v.is_array() || v.size() < minN || v.size() > maxN) {
    r.ErrorAt(path, std::string("expected ") + shape);
    return false;
  }
  // All elements are checked before the first is written, so a bad one leaves `out` untouched. The
  // message names its index, such as "[2]".
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number() || !FitsFloat(v[i])) {
      r.ErrorAt(path + "[" + std::to_string(i) + "]",
                v[i].is_number() ? "number out of the 32-bit float range" : "expected a number");
      return false;
    }
  }
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = v[i].get<float>();
  return true;
}

bool FieldReader::ReadValue(const json& v, const std::string& path, Vector2& out) {
  float f[2];
  if (!ReadFloats(*this, v, path, f, 2, 2, "[x, y]")) return false;
  out = {f[0], f[1]};
  return true;
}

bool FieldReader::ReadValue(const json& v, const std::string& path, Vector3& out) {
  float f[3];
  if (!ReadFloats(*this, v, path, f, 3, 3, "[x, y, z]")) return false;
  out = {f[0], f[1], f[2]};
  return true;
}

bool FieldReader::ReadValue(const json& v, const std::string& path, Quaternion& out) {
  float f[3];
  if (!ReadFloats(*this, v, path, f, 3, 3, "Euler degrees [x, y, z]")) return false;
  out = Quaternion::Euler(f[0], f[1], f[2]);
  return true;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool FieldReader::ReadValue(const json& v, const std::string& path, Color& out) {
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Alpha starts at 1 and stays so for the seven-character form, whose loop fills only the
      // first three channels.
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      // Each pass takes two digits: "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0.
      for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0) ok = false;
        else c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        out = {c[0], c[1], c[2], c[3]};
        return true;
      }
    }
    ErrorAt(path, "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]");
    return false;
  }
  float f[4] = {1, 1, 1, 1};
  if (!ReadFloats(*this, v, path, f, 3, 4, "a colour [r, g, b] or [r, g, b, a]")) return false;
  out = {f[0], f[1], f[2], f[3]};
  return true;
}

// Stores the address of `out` for later, so the field must stay at that address until the queued
// references are resolved.
void FieldReader::ReadRef(std::string_view key, GameObject*& out) {
  const json* v = Raw(key);
  if (!v) return;
  GameObject** slot = &out;
  DeferRef(key, *v, _path + "." + std::string(key), "an object", [slot](GameObject* go) {
    *slot = go;
    return go != nullptr;
  });
}

void FieldReader::DeferRef(std::string_view, const json& value, const std::string& path, std::string wanted,
                           std::function<bool(GameObject*)> assign) {
  if (value.is_null()) return;  // an explicit null leaves the reference empty
  if (!value.is_string()) {
    ErrorAt(path, "expected an object path (a string) or null");
    return;
  }
  // Without a reference list nobody would resolve the path later, so a reference is an error here.
  if (!_refs) {
    ErrorAt(path, "object references are only allowed inside templates and scenes");
    return;
  }
  _refs->push_back({value.get<std::string>(), _file + ": " + path, std::move(wanted), std::move(assign)});
}

FieldReader FieldReader::Child(std::string_view key) {
  // Static because the returned reader keeps only a reference to its object. A missing or mistyped
  // child then behaves as an object with no fields.
  static const json kEmpty = json::object();
  const json* v = Raw(key);
  std::string path = _path + "." + std::string(key);
  if (v && !v->is_object()) {
    ErrorAt(path, "expected an object");
    v = nullptr;
  }
  return FieldReader(v ? *v : kEmpty, _file, path, _errors, _refs);
}

// `value` must outlive the returned reader, and the path is used as given, with nothing prefixed.
FieldReader FieldReader::Element(const json& value, std::string jsonPath) {
  return FieldReader(value, _file, std::move(jsonPath), _errors, _refs);
}

}  // namespace gd
