/*
 * Turns local poses into world poses and back by walking the parent chain, and keeps the parent
 * and child links. No world pose is stored: each read recurses through the ancestors. World
 * setters convert the value into the parent's space, store it as the local one and call Touch,
 * which raises the version and lists the transform with its scene. Outside code can therefore
 * compare ChainVersion to learn whether something it derived from the world pose is stale.
 */
#include "platform/scene/Transform.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace gd {

Vector3 Transform::TransformPoint(Vector3 p) const {
  // Scale, then rotation, then offset: unrotated, with scale 2 and position 10, a local 3 becomes
  // 16.
  Vector3 local = _localPosition + _localRotation * Vector3::Scale(_localScale, p);
  return _parent ? _parent->TransformPoint(local) : local;
}

// A zero scale axis has no inverse; it yields 0 instead of infinity or NaN.
static float SafeDiv(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  // Undoes TransformPoint in reverse order, outermost ancestor first: 16 goes back to (16 - 10) /
  // 2 = 3.
  Vector3 inParent = _parent ? _parent->InverseTransformPoint(world) : world;
  Vector3 r = Quaternion::Inverse(_localRotation) * (inParent - _localPosition);
  return {SafeDiv(r.x, _localScale.x), SafeDiv(r.y, _localScale.y), SafeDiv(r.z, _localScale.z)};
}

Vector3 Transform::position() const { return _parent ? _parent->TransformPoint(_localPosition) : _localPosition; }

void Transform::SetPosition(Vector3 p) {
  _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
  Touch();
}

void Transform::ListMoved() {
  // Touch tests this flag first, so repeated changes add one entry to the scene's list.
  _listedMoved = true;
  _gameObject->scene()._moved.push_back(this);
}

std::uint64_t Transform::ChainVersion() const {
  std::uint64_t version = _version;
  // The shared clock makes the newest change the largest number: with versions 5 here and 9 on the
  // parent, touching this transform gives at least 10, so the maximum always moves.
  for (const Transform* t = _parent; t; t = t->_parent) version = std::max(version, t->_version);
  return version;
}

Quaternion Transform::rotation() const { return _parent ? _parent->rotation() * _localRotation : _localRotation; }

void Transform::SetRotation(Quaternion q) {
  _localRotation = (_parent ? Quaternion::Inverse(_parent->rotation()) * q : q).Normalized();
  Touch();
}

Vector3 Transform::lossyScale() const {
  return _parent ? Vector3::Scale(_parent->lossyScale(), _localScale) : _localScale;
}

void Transform::Translate(Vector3 delta, Space space) {
  SetPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::Rotate(Vector3 eulerDeg, Space space) {
  Quaternion q = Quaternion::Euler(eulerDeg);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    SetLocalRotation(_localRotation * q);
  else
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
  Vector3 dir = worldTarget - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (dir.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::RotateTowards(Quaternion target, float maxDegrees) {
  SetRotation(Quaternion::RotateTowards(rotation(), target, maxDegrees));
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Log::Error("Transform::GetChild: index " + std::to_string(index) + " out of range on '" + _gameObject->name() +
               "' (" + std::to_string(childCount()) + " children)");
    return nullptr;
  }
  return _children[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!_parent) return 0;
  auto& s = _parent->_children;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!_parent) return;
  auto& s = _parent->_children;
  s.erase(std::find(s.begin(), s.end(), this));
  // Clamped after the removal, so the size excludes this transform: among 3 children, index 5
  // becomes 2, the last place.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "Body//Wheel" equals "Body/Wheel", and an empty path returns
    // this transform.
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : at->_children)
      if (c->_gameObject->name() == part) {
        // The first child of that name wins; a later namesake is not tried if the rest of the path
        // fails.
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<Transform*>(at);
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->_parent)
    if (t == other) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->_parent) t = t->_parent;
  return t;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == _parent) return;
  // IsChildOf also counts the transform itself, so this rejects self-parenting as well as cycles,
  // which would make the parent walks endless.
  if (newParent && newParent->IsChildOf(this)) {
    Log::Error("Transform::SetParent: '" + _gameObject->name() + "' cannot become a child of its own descendant '" +
               newParent->_gameObject->name() + "'");
    return;
  }
  // Read before the link changes, since these values depend on the old parent.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  if (_parent) {
    auto& s = _parent->_children;
    s.erase(std::find(s.begin(), s.end(), this));
  }
  _parent = newParent;
  Touch();
  if (_parent) _parent->_children.push_back(this);
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vector3 ps = _parent ? _parent->lossyScale() : Vector3::One();
    _localScale = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), SafeDiv(worldScale.z, ps.z)};
  }
  _gameObject->OnHierarchyChanged();
}

}  // namespace gd
