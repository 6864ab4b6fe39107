// The one weak-reference mechanism of the engine. Every GameObject and Component owns a life
// token; a Ref holds a weak pointer to that token next to the raw pointer, so it reads as none the
// moment its target is destroyed, whether or not the memory is still around.
#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

struct LifeToken {};

// Base of everything a Ref can point at.
class RefTarget {
public:
    RefTarget() : token_(std::make_shared<LifeToken>()) {}
    RefTarget(const RefTarget&) = delete;
    RefTarget& operator=(const RefTarget&) = delete;
    virtual ~RefTarget() = default;

    bool alive() const { return token_ != nullptr; }
    std::weak_ptr<LifeToken> lifeToken() const { return token_; }

protected:
    // Ends the life of this target: every Ref to it reads as none from now on.
    void killToken() { token_.reset(); }

private:
    friend class World;
    std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit on purpose, like assigning an object to a field
        if (target && static_cast<const RefTarget*>(target)->alive()) {
            ptr_ = target;
            token_ = static_cast<const RefTarget*>(target)->lifeToken();
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    void reset() { ptr_ = nullptr; token_.reset(); }

    // Two refs are equal when they name the same live target, or both read as none.
    template <class U>
    bool operator==(const Ref<U>& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<LifeToken> token_;
};

// Reads the same as Ref but for any target type, for owners of routines, calls and handlers.
class AnyRef {
public:
    AnyRef() = default;
    AnyRef(const RefTarget* target) {
        // An owner already destroyed counts as expired, never as "no owner".
        if (target) {
            set_ = true;
            if (target->alive()) token_ = target->lifeToken();
        }
    }
    // True when this ref was given an owner that has since been destroyed.
    bool expired() const { return set_ && token_.expired(); }
    bool isSet() const { return set_; }

private:
    std::weak_ptr<LifeToken> token_;
    bool set_ = false;
};

}  // namespace engine
