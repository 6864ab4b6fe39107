#include "engine/DrawRegistry.h"

#include <algorithm>
#include <cmath>

#include "engine/Assert.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"

namespace engine {
namespace {

constexpr uint32_t kCanvasSlot = ~0u;

bool before(int ao, float az, uint64_t as, int bo, float bz, uint64_t bs) {
    if (ao != bo) return ao < bo;
    if (az != bz) return az > bz;  // farther from the camera (at z = -10) first
    return as < bs;
}

bool shown(const Component& c, const GameObject& o) {
    return c.isEnabled() && c.alive() && o.activeInHierarchy() && !o.destroyed();
}

}  // namespace

DrawRegistry::~DrawRegistry() {
    for (auto* list : {&entries_, &canvases_})
        for (Entry& e : *list)
            if (e.component) e.component->drawRegistry_ = nullptr;
}

void DrawRegistry::add(Component& component, const Drawn& drawn) {
    component.drawRegistry_ = this;
    if (drawn.drawnOverWorld()) {
        component.drawSlot_ = kCanvasSlot;
        canvases_.push_back({&component, &drawn, &component.gameObject(), nextSeq_++, drawn.sortingOrder, 0});
    } else {
        component.drawSlot_ = static_cast<uint32_t>(entries_.size());
        entries_.push_back({&component, &drawn, &component.gameObject(), nextSeq_++, drawn.sortingOrder, component.transform().worldZ()});
    }
}

void DrawRegistry::remove(Component& component) {
    component.drawRegistry_ = nullptr;
    if (component.drawSlot_ == kCanvasSlot) {
        std::erase_if(canvases_, [&](const Entry& e) { return e.component == &component; });
        return;
    }
    if (!ENGINE_ASSERT(component.drawSlot_ < entries_.size() && entries_[component.drawSlot_].component == &component,
                       "a drawing component left a registry slot that is not its own"))
        return;
    entries_[component.drawSlot_].component = nullptr;
    ++dead_;
}

void DrawRegistry::compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.component; });
    for (size_t i = 0; i < entries_.size(); ++i) entries_[i].component->drawSlot_ = static_cast<uint32_t>(i);
    order_.clear();
    orderedUpTo_ = 0;
    dead_ = 0;
}

// Insertion sort suits a list in nearly last frame's order; past a bound of moves it hands over.
bool DrawRegistry::sortKeys() {
    auto less = [](const Key& a, const Key& b) { return before(a.order, a.z, a.seq, b.order, b.z, b.seq); };
    if (std::is_sorted(keys_.begin(), keys_.end(), less)) return false;
    size_t moves = 0;
    const size_t bound = 4 * keys_.size() + 64;
    for (size_t i = 1; i < keys_.size(); ++i) {
        Key k = keys_[i];
        size_t j = i;
        while (j > 0 && less(k, keys_[j - 1])) {
            keys_[j] = keys_[j - 1];
            --j;
            if (++moves > bound) {
                keys_[j] = k;
                std::sort(keys_.begin(), keys_.end(), less);
                return true;
            }
        }
        keys_[j] = k;
    }
    return true;
}

void DrawRegistry::build(DrawList& out, const Camera* cam, uint64_t frame) {
    out.clear();
    out.frame = frame;
    out.screenSize = Screen::size();
    if (cam) {
        const Transform::Pose pose = cam->transform().worldPose();
        out.camera = {true, pose.position, pose.rotation, cam->orthographicSize, cam->backgroundColor};
    }
    if (dead_ > 64 && dead_ * 2 > entries_.size()) compact();

    // One pass in last frame's order (then what was added since): each drawing's key of now and
    // its items, so each component is visited once. Items are put in the new order only when the
    // order changed.
    keys_.clear();
    auto visit = [&](uint32_t slot) {
        Entry& e = entries_[slot];
        const Component* c = e.component;
        if (!c) return;  // freed: it leaves the order
        const auto first = static_cast<uint32_t>(out.items.size());
        // A hidden drawing keeps the place it had; a shown one reads its z off what it drew.
        if (shown(*c, *e.object)) {
            e.drawn->addDrawItems(out);
            float z = out.items.size() > first ? out.items[first].position.z : e.object->transform().worldZ();
            e.z = std::isnan(z) ? 0.0f : z;
            e.order = e.drawn->sortingOrder;
        }
        keys_.push_back({e.order, e.z, e.seq, slot, first, static_cast<uint32_t>(out.items.size()) - first});
    };
    // The components lie all over the heap: ask for the ones a few steps ahead early.
    constexpr size_t kAhead = 8;
    auto prefetch = [](const void* p, int lines) {
        for (int l = 0; l < lines; ++l) __builtin_prefetch(static_cast<const char*>(p) + 64 * l);
    };
    for (size_t i = 0; i < order_.size(); ++i) {
        if (i + kAhead < order_.size() && order_[i + kAhead] < entries_.size()) {
            const Entry& ahead = entries_[order_[i + kAhead]];
            if (ahead.component) {
                prefetch(ahead.component, 3);
                prefetch(ahead.object, 4);
            }
        }
        if (order_[i] < entries_.size()) visit(order_[i]);
    }
    for (size_t slot = orderedUpTo_; slot < entries_.size(); ++slot) visit(static_cast<uint32_t>(slot));
    const bool reordered = sortKeys();
    order_.clear();
    for (const Key& k : keys_) order_.push_back(k.slot);
    orderedUpTo_ = entries_.size();
    if (reordered) {
        sorted_.clear();
        for (const Key& k : keys_)
            sorted_.insert(sorted_.end(), out.items.begin() + k.firstItem, out.items.begin() + k.firstItem + k.itemCount);
        out.items.swap(sorted_);
    }

    // Canvases: few, sorted afresh.
    canvasKeys_.clear();
    for (uint32_t slot = 0; slot < canvases_.size(); ++slot) {
        const Entry& e = canvases_[slot];
        if (shown(*e.component, *e.object)) canvasKeys_.push_back({e.drawn->sortingOrder, 0, e.seq, slot, 0, 0});
    }
    std::sort(canvasKeys_.begin(), canvasKeys_.end(),
              [](const Key& a, const Key& b) { return a.order != b.order ? a.order < b.order : a.seq < b.seq; });
    for (const Key& k : canvasKeys_) canvases_[k.slot].drawn->addDrawItems(out);
}

}  // namespace engine
