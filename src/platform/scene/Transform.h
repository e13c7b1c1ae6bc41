// Position, rotation and scale of a GameObject, and its place in the hierarchy.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace gd {

class GameObject;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(GameObject& owner) : _gameObject(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return _gameObject; }

  // Local pose, relative to the parent.
  Vector3 localPosition() const { return _localPosition; }
  void SetLocalPosition(Vector3 p) {
    _localPosition = p;
    Touch();
  }
  Quaternion localRotation() const { return _localRotation; }
  void SetLocalRotation(Quaternion q) {
    _localRotation = q.Normalized();
    Touch();
  }
  Vector3 localEulerAngles() const { return _localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 deg) {
    _localRotation = Quaternion::Euler(deg);
    Touch();
  }
  Vector3 localScale() const { return _localScale; }
  void SetLocalScale(Vector3 s) {
    _localScale = s;
    Touch();
  }

  // Moves on whenever the local pose or the parent of this transform or of any ancestor changes: what was computed
  // from the world pose stays right while it stays the same.
  std::uint64_t ChainVersion() const;

  // World pose.
  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
  // World scale, ignoring any skew from rotated parents.
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::Forward(); }
  Vector3 right() const { return rotation() * Vector3::Right(); }
  Vector3 up() const { return rotation() * Vector3::Up(); }

  // Moves by `delta`, along the object's own axes (Self) or the world's.
  void Translate(Vector3 delta, Space space = Space::Self);
  // Rotates by Euler degrees about the object's own axes (Self) or the world's.
  void Rotate(Vector3 eulerDeg, Space space = Space::Self);
  void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::Up());
  // Turns towards `target` (world rotation) by at most `maxDegrees`.
  void RotateTowards(Quaternion target, float maxDegrees);

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 localDir) const { return rotation() * localDir; }
  Vector3 InverseTransformDirection(Vector3 worldDir) const { return Quaternion::Inverse(rotation()) * worldDir; }

  // Hierarchy. SetParent keeps the world pose by default; children keep their order.
  Transform* parent() const { return _parent; }
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(_children.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return _children; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // Direct child by name, or a descendant by a path such as "Body/Wheel"; nullptr when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;
  Transform* root();

 private:
  friend class Scene;
  void Touch() {
    _version = ++s_lastVersion;
    if (!_listedMoved) ListMoved();
  }
  void ListMoved();  // once until the scene's list of moved transforms is taken

  static inline std::uint64_t s_lastVersion = 0;  // one clock for every transform, so versions only grow
  GameObject* _gameObject;
  std::uint64_t _version = 0;
  bool _listedMoved = false;
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
  Vector3 _localPosition{};
  Quaternion _localRotation{};
  Vector3 _localScale{1, 1, 1};
};

}  // namespace gd
