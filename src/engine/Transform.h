// Where an object is: 3D position, rotation about z (degrees), scale, parent and children in
// sibling order. World values are composed from the parent chain on demand, so moving a parent
// moves every descendant with no bookkeeping.
#pragma once
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class DrawRegistry;
class Scene;

class Transform : public Component {
public:
    // World values.
    Vector3 position() const;
    void setPosition(Vector3 p);
    float rotation() const;  // degrees in [0, 360)
    void setRotation(float degrees);
    Vector3 lossyScale() const;
    // Position, rotation and lossy scale in one walk up the parents (what drawing reads).
    struct Pose {
        Vector3 position;
        float rotation = 0;
        Vector3 scale{1, 1, 1};
    };
    Pose worldPose() const;
    float worldZ() const;  // position().z without the turns

    // Values relative to the parent.
    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vector3 p);
    float localRotation() const;  // degrees in [0, 360)
    void setLocalRotation(float degrees);
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 s);
    void translate(Vector3 delta);  // in world space
    void rotate(float degrees);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world position, rotation and scale; otherwise the local
    // values are kept and the object jumps with its new parent. Parenting under a descendant
    // (a cycle) is refused with an error.
    void setParent(Transform* p, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const;  // nullptr when out of range
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int i);
    void setAsLastSibling();
    void setAsFirstSibling();
    Transform* root();
    bool isChildOf(const Transform& other) const;  // other is this or an ancestor
    Transform* find(std::string_view childName) const;  // direct children only

    // Directions and conversions.
    Vector3 up() const;     // local +y in world
    Vector3 right() const;  // local +x in world
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const;  // rotation only
    Vector3 InverseTransformDirection(Vector3 world) const;

    // Set whenever the world pose of this transform changes (its own set or an ancestor's);
    // whoever mirrors the transform (a physics body) clears it after syncing.
    bool hasChanged() const { return hasChanged_; }
    void setHasChanged(bool v) { hasChanged_ = v; }
    // Called after the world pose changed as above. One hook per transform (physics uses it).
    void setChangeHook(std::function<void(Transform&)> hook) { changeHook_ = std::move(hook); }

private:
    friend class GameObject;
    friend class World;
    friend class DrawRegistry;

    struct Affine {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx; y' = b x + d y + ty
        float z = 0, sz = 1;                             // z' = sz * z + z
        Vector3 apply(Vector3 v) const { return {a * v.x + c * v.y + tx, b * v.x + d * v.y + ty, sz * v.z + z}; }
        Affine then(const Affine& local) const;  // this * local
        Vector3 applyInverse(Vector3 v) const;
    };
    Affine localMatrix() const;
    Affine worldMatrix() const;
    void markChanged();
    void detachFromParentList();

    Vector3 localPosition_{};
    float localRotation_ = 0;
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    bool hasChanged_ = false;
    // The drawings on this object, so a move redraws them (set while the registry holds one);
    // beside hasChanged_, which every move writes anyway.
    uint32_t firstDrawing_ = ~0u;
    DrawRegistry* drawRegistry_ = nullptr;
    std::function<void(Transform&)> changeHook_;
};

}  // namespace engine
