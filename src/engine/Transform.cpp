/*
 * Stores each object's local position, rotation in degrees and scale, and works out world values
 * on demand by walking up the parents; no world value is cached. World setters convert to local
 * ones, and the local setters end in markChanged(), which passes the news down the subtree.
 * Sibling order lives in the parent's children_ or, for a root, in the scene's roots_. setParent()
 * moves an object between those lists and can keep its world pose.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/DrawRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/World.h"

namespace engine {

// The result applies l first and this second, so a parent's matrix goes on the left. A parent at x
// 10 with scale 2 puts a child at x 3 at 2 * 3 + 10 = 16. Depth is scaled and shifted apart from
// the plane.
Transform::Affine Transform::Affine::then(const Affine& l) const {
    Affine r;
    r.a = a * l.a + c * l.b;
    r.b = b * l.a + d * l.b;
    r.c = a * l.c + c * l.d;
    r.d = b * l.c + d * l.d;
    r.tx = a * l.tx + c * l.ty + tx;
    r.ty = b * l.tx + d * l.ty + ty;
    r.z = sz * l.z + z;
    r.sz = sz * l.sz;
    return r;
}

Vector3 Transform::Affine::applyInverse(Vector3 v) const {
    float det = a * d - b * c;
    // The shift is undone before the 2x2 part. With that parent, 16 - 10 = 6 and det is 4, so x is
    // 2 * 6 / 4 = 3 again.
    float x = v.x - tx, y = v.y - ty;
    Vector3 out;
    if (std::fabs(det) < 1e-20f) {
        out.x = out.y = 0;  // a zero scale collapses the plane: every point maps to the origin
    } else {
        out.x = (d * x - c * y) / det;
        out.y = (-b * x + a * y) / det;
    }
    out.z = std::fabs(sz) < 1e-20f ? 0 : (v.z - z) / sz;
    return out;
}

Transform::Affine Transform::localMatrix() const {
    float r = localRotation_ * kDeg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    Affine m;
    // Scale acts first, then rotation, then the shift. (a, b) is where the local x axis lands:
    // scale x 2 turned by 90 degrees gives (0, 2).
    m.a = cs * localScale_.x;
    m.b = sn * localScale_.x;
    m.c = -sn * localScale_.y;
    m.d = cs * localScale_.y;
    m.tx = localPosition_.x;
    m.ty = localPosition_.y;
    m.z = localPosition_.z;
    m.sz = localScale_.z;
    return m;
}

Transform::Affine Transform::worldMatrix() const {
    if (!parent_) return localMatrix();
    // Recurses to the root on each call, so the cost grows with depth.
    return parent_->worldMatrix().then(localMatrix());
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->worldMatrix().apply(localPosition_);
}

void Transform::setPosition(Vector3 p) {
    setLocalPosition(parent_ ? parent_->worldMatrix().applyInverse(p) : p);
}

float Transform::rotation() const {
    float r = localRotation_;
    for (Transform* t = parent_; t; t = t->parent_) r += t->localRotation_;
    // Local angles are stored unwrapped and wrapped when read: 350 under a parent at 30 gives 20.
    return repeat(r, 360.0f);
}

void Transform::setRotation(float degrees) {
    float parentRot = 0;
    for (Transform* t = parent_; t; t = t->parent_) parentRot += t->localRotation_;
    // May store a value outside 0 to 360: asking for 10 under a parent at 30 stores -20, which
    // localRotation() reads as 340.
    setLocalRotation(degrees - parentRot);
}

float Transform::localRotation() const { return repeat(localRotation_, 360.0f); }

// Multiplies the scales axis by axis and ignores rotation. Under a parent scaled (2, 1), a child
// turned by 90 degrees still reports x 2, though its x axis lies along the parent's unscaled y.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* t = parent_; t; t = t->parent_) s = Vector3::scale(s, t->localScale_);
    return s;
}

float Transform::worldZ() const {
    float z = localPosition_.z;
    // Gives the depth without any sine or cosine: z 1 under a parent at z 5 with z scale 2 is 2 *
    // 1 + 5 = 7.
    for (Transform* t = parent_; t; t = t->parent_) z = t->localScale_.z * z + t->localPosition_.z;
    return z;
}

namespace {
// Most angles are in range already; the wrap costs a division.
float wrapDegrees(float r) { return r >= 0 && r < 360 ? r : repeat(r, 360.0f); }
}  // namespace

Transform::Pose Transform::worldPose() const {
    if (!parent_) return {localPosition_, wrapDegrees(localRotation_), localScale_};
    Pose p;
    p.position = parent_->worldMatrix().apply(localPosition_);
    float r = localRotation_;
    Vector3 s = localScale_;
    // One walk gathers both rotation and scale, by the same rules as rotation() and lossyScale().
    for (Transform* t = parent_; t; t = t->parent_) {
        r += t->localRotation_;
        s = Vector3::scale(s, t->localScale_);
    }
    p.rotation = wrapDegrees(r);
    p.scale = s;
    return p;
}

void Transform::setLocalPosition(Vector3 p) {
    localPosition_ = p;
    markChanged();
}

void Transform::setLocalRotation(float degrees) {
    localRotation_ = degrees;
    markChanged();
}

void Transform::setLocalScale(Vector3 s) {
    localScale_ = s;
    markChanged();
}

// Moves along the world axes, whatever the object's rotation.
void Transform::translate(Vector3 delta) { setPosition(position() + delta); }
void Transform::rotate(float degrees) { setLocalRotation(localRotation_ + degrees); }

Vector3 Transform::up() const {
    float r = rotation() * kDeg2Rad;
    // The y axis turned by the world rotation, with scale left out: at 90 degrees it is (-1, 0).
    return {-std::sin(r), std::cos(r), 0};
}

Vector3 Transform::right() const {
    float r = rotation() * kDeg2Rad;
    return {std::cos(r), std::sin(r), 0};
}

Vector3 Transform::TransformPoint(Vector3 local) const { return worldMatrix().apply(local); }

Vector3 Transform::InverseTransformPoint(Vector3 world) const { return worldMatrix().applyInverse(world); }

// Uses rotation only; position and scale play no part, so the vector keeps its length.
Vector3 Transform::TransformDirection(Vector3 local) const {
    float r = rotation() * kDeg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * local.x - sn * local.y, sn * local.x + cs * local.y, local.z};
}

Vector3 Transform::InverseTransformDirection(Vector3 world) const {
    float r = -rotation() * kDeg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * world.x - sn * world.y, sn * world.x + cs * world.y, world.z};
}

void Transform::markChanged() {
    hasChanged_ = true;
    if (drawRegistry_) drawRegistry_->objectChanged(*this);
    if (changeHook_) changeHook_(*this);
    // Children's world poses depend on this one, so they are marked too. Going by index means a
    // list altered from within a hook leaves no dangling iterator.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->markChanged();
}

Transform* Transform::child(int i) const {
    if (i < 0 || i >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<size_t>(i)];
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::isChildOf(const Transform& other) const {
    // Starts at the object itself, so it counts as its own child; setParent() relies on that to
    // refuse p == this.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform* Transform::find(std::string_view childName) const {
    // Looks at direct children only and returns the first match.
    for (Transform* c : children_)
        if (c->gameObject().name() == childName) return c;
    return nullptr;
}

int Transform::siblingIndex() const {
    const GameObject& self = gameObject();
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    if (Scene* s = self.scene()) {
        auto& roots = s->roots_;
        auto it = std::find(roots.begin(), roots.end(), &self);
        if (it != roots.end()) return static_cast<int>(it - roots.begin());
    }
    return 0;
}

template <class T>
static void moveInList(std::vector<T*>& list, T* item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    // Clamped after the removal, so the index counts the other items: in a list of three the
    // highest is 2, the last place. setAsLastSibling() depends on this with its huge index.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, item);
}

void Transform::setSiblingIndex(int i) {
    if (parent_) {
        moveInList(parent_->children_, this, i);
    } else if (Scene* s = gameObject().scene()) {
        moveInList(s->roots_, &gameObject(), i);
    }
}

void Transform::setAsLastSibling() { setSiblingIndex(1 << 30); }
void Transform::setAsFirstSibling() { setSiblingIndex(0); }

// Leaves the object in no list, so the caller must add it to a new one; its scene is not changed
// here.
void Transform::detachFromParentList() {
    if (parent_) {
        auto& sibs = parent_->children_;
        sibs.erase(std::remove(sibs.begin(), sibs.end(), this), sibs.end());
        parent_ = nullptr;
    } else if (Scene* s = gameObject().scene()) {
        auto& roots = s->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), &gameObject()), roots.end());
    }
}

void Transform::setParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    GameObject& self = gameObject();
    if (self.destroyed()) return;
    // A loop in the parent chain would make each walk to the root endless.
    if (p && p->isChildOf(*this)) {
        log::error("Cannot parent '" + self.name() + "' under '" + p->gameObject().name() +
                   "': it is that object's ancestor");
        return;
    }
    if (p && p->gameObject().destroyed()) {
        log::error("Cannot parent '" + self.name() + "' under a destroyed object");
        return;
    }
    // Read while the old parent is still in place; after the switch these would give different
    // values.
    Vector3 worldPos = position();
    float worldRot = rotation();
    Vector3 worldScale = lossyScale();

    detachFromParentList();
    parent_ = p;
    // An object that loses its parent becomes a root of the scene it is already in.
    Scene* newScene = p ? p->gameObject().scene() : self.scene();
    if (p) {
        p->children_.push_back(this);
    } else if (newScene) {
        newScene->roots_.push_back(&self);
    }
    if (newScene != self.scene()) self.world().setSceneOfSubtree(self, newScene);

    // Otherwise the local values stay as they are and the object takes its place relative to the
    // new parent.
    if (worldPositionStays) {
        Vector3 ps = p ? p->lossyScale() : Vector3::one();
        // World scale 6 under a parent at 2 becomes 3; on an axis where the parent's scale is
        // about zero, the world value is kept instead of dividing.
        auto safeDiv = [](float a, float b) { return std::fabs(b) < 1e-20f ? a : a / b; };
        // The fields are written directly, so hooks don't see a half-converted pose; the single
        // markChanged() below reports all three.
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
        float parentRot = p ? p->rotation() : 0;
        localRotation_ = worldRot - parentRot;
        localPosition_ = p ? p->worldMatrix().applyInverse(worldPos) : worldPos;
    }
    markChanged();
    // Comes last, once the lists, scene and pose are settled.
    self.world().hierarchyActivationChanged(self);
}

}  // namespace engine
