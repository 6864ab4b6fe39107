/*
 * Keeps the world's drawings sorted back to front and writes them into a DrawList each frame,
 * asking again only those that changed when they are few. Changes arrive through redraw(), which
 * queues slots in stale_; build() asks them, patches their items in kept_ or lays kept_ out anew,
 * then brings the caller's list up to date from it. When over a third changed, build() asks every
 * drawing straight into the caller's list and kept_ is left invalid. epoch_ moves whenever item
 * positions may have moved, version_ whenever kept_ was written, and a list remembers both to know
 * how far behind it is. Canvases stay outside all this and are appended afresh.
 */
#include "engine/DrawRegistry.h"

#include <algorithm>
#include <cmath>

#include "engine/Assert.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"

namespace engine {
namespace {

// Lies beyond the end of marks_, so redraw() on a canvas falls out at its range check.
constexpr uint32_t kCanvasSlot = ~0u;

// Creation numbers are unique within the registry, so no two drawings tie and every sort gives the
// same order, stable or not.
bool before(int ao, float az, uint64_t as, int bo, float bz, uint64_t bs) {
    if (ao != bo) return ao < bo;
    if (az != bz) return az > bz;  // farther from the camera (at z = -10) first
    return as < bs;
}

bool shown(const Component& c, const GameObject& o) {
    return c.isEnabled() && c.alive() && o.activeInHierarchy() && !o.destroyed();
}

// The z a drawing is sorted by: that of what it drew, else its object's.
float sortZ(const DrawList& list, size_t firstItem, const GameObject& o) {
    // NaN compares false both ways and would break the strict ordering the sorts rely on, so it
    // counts as 0.
    float z = list.items.size() > firstItem ? list.items[firstItem].position.z : o.transform().worldZ();
    return std::isnan(z) ? 0.0f : z;
}

// `item` of `from`, its detail (with the points and particles it names) put into `to`: over
// detail `detailAt` when `to` has it, else at the end.
DrawItem carryItem(DrawList& to, const DrawList& from, DrawItem item, uint32_t detailAt = DrawItem::kNoDetail) {
    // `to` and `from` must be different lists: the spans below point into `from`, and appending to
    // the same vectors could move them away.
    if (item.detail == DrawItem::kNoDetail) return item;
    DrawDetail d = from.detailOf(item);
    const auto points = from.pointsOf(item);
    const auto particles = from.particlesOf(item);
    d.firstPoint = static_cast<uint32_t>(to.points.size());
    to.points.insert(to.points.end(), points.begin(), points.end());
    d.firstParticle = static_cast<uint32_t>(to.particles.size());
    to.particles.insert(to.particles.end(), particles.begin(), particles.end());
    // The default detailAt is the largest uint32_t, never below the size, so it means append. A
    // reused detail keeps its index, but its points and particles still go to the end.
    if (detailAt < to.details.size()) {
        to.details[detailAt] = std::move(d);
    } else {
        detailAt = static_cast<uint32_t>(to.details.size());
        to.details.push_back(std::move(d));
    }
    item.detail = detailAt;
    return item;
}

void appendItems(DrawList& to, const DrawList& from, size_t first, size_t count) {
    for (size_t i = first; i < first + count; ++i) to.items.push_back(carryItem(to, from, from.items[i]));
}

// The components and objects lie all over the heap: ask for the ones a few steps ahead early.
template <class Entries>
void prefetchAhead(const Entries& entries, const std::vector<uint32_t>& slots, size_t i, const DrawList& kept) {
    constexpr size_t kAhead = 8;
    if (i + kAhead >= slots.size() || slots[i + kAhead] >= entries.size()) return;
    const auto& ahead = entries[slots[i + kAhead]];
    if (!ahead.component) return;
    // A prefetch is only a hint and does not fault, so reaching past the end of a small component
    // is harmless.
    for (int line = 0; line < 3; ++line) __builtin_prefetch(reinterpret_cast<const char*>(ahead.component) + 64 * line);
    for (int line = 0; line < 4; ++line) __builtin_prefetch(reinterpret_cast<const char*>(ahead.object) + 64 * line);
    if (ahead.first < kept.items.size()) __builtin_prefetch(&kept.items[ahead.first], 1);
}

template <class T>
void truncate(std::vector<T>& v, size_t n) {
    if (v.size() > n) v.erase(v.begin() + static_cast<std::ptrdiff_t>(n), v.end());
}

template <class T>
void appendTail(std::vector<T>& to, const std::vector<T>& from) {
    // Expects `to` to hold the same first elements as `from` already, and copies only what `from`
    // has beyond them.
    if (from.size() > to.size()) to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(to.size()), from.end());
}

}  // namespace

Drawn::~Drawn() {
    if (registry_) registry_->remove(*this);
}

void Drawn::redraw() {
    if (registry_) registry_->redraw(slot_);
}

DrawRegistry::~DrawRegistry() {
    // Drawings and transforms can outlive the registry; with their pointers cleared, a later
    // redraw() or ~Drawn() does nothing.
    for (auto* list : {&entries_, &canvases_})
        for (Entry& e : *list)
            if (e.component) {
                e.drawn->registry_ = nullptr;
                e.component->drawn_ = nullptr;
                e.object->transform().drawRegistry_ = nullptr;
            }
}

// A drawing over the world goes to canvases_ and gets no mark. Any other takes a new slot at the
// end of entries_, with marks_ kept parallel, and waits behind orderedUpTo_ until the next layout
// puts it in order.
void DrawRegistry::add(Component& component, Drawn& drawn) {
    drawn.registry_ = this;
    component.drawn_ = &drawn;
    GameObject& o = component.gameObject();
    if (drawn.drawnOverWorld()) {
        drawn.slot_ = kCanvasSlot;
        canvases_.push_back({&component, &drawn, &o, nextSeq_++, drawn.sortingOrder, 0});
        return;
    }
    const auto slot = static_cast<uint32_t>(entries_.size());
    drawn.slot_ = slot;
    entries_.push_back({&component, &drawn, &o, nextSeq_++, drawn.sortingOrder, o.transform().worldZ()});
    Mark& m = marks_.emplace_back();
    link(slot);
    if (drawn.drawnEachFrame()) {
        // Drawings asked each frame are marked ignored, so redraw() never queues them in stale_ as
        // well and no slot is asked twice in one build.
        m.ignored = true;
        eachFrame_.push_back(slot);
    } else {
        m.stale = true;
        stale_.push_back(slot);
    }
    layoutNeeded_ = true;
}

// The slot is left in place with a null component, because order_, stale_, eachFrame_ and the
// other drawings hold slot numbers that must not shift; compact() reclaims it later. The layout
// asked for here drops its items from kept_.
void DrawRegistry::remove(Drawn& drawn) {
    drawn.registry_ = nullptr;
    if (drawn.slot_ == kCanvasSlot) {
        std::erase_if(canvases_, [&](const Entry& e) { return e.drawn == &drawn; });
        return;
    }
    if (!ENGINE_ASSERT(drawn.slot_ < entries_.size() && entries_[drawn.slot_].drawn == &drawn && entries_[drawn.slot_].component,
                       "a drawing component left a registry slot that is not its own"))
        return;
    unlink(drawn.slot_);
    entries_[drawn.slot_].component = nullptr;
    marks_[drawn.slot_].ignored = true;
    ++dead_;
    layoutNeeded_ = true;
}

void DrawRegistry::redraw(uint32_t slot) {
    if (slot >= marks_.size()) return;  // a canvas: asked every frame
    // Once everyone will be asked, which slot changed no longer matters. changes_ counts calls,
    // not drawings, so one drawing that calls three times adds 3.
    if (askEveryone_) {
        ++changes_;
        return;
    }
    Mark& m = marks_[slot];
    if (m.stale || m.ignored) return;
    m.stale = true;
    stale_.push_back(slot);
    // Stops recording once over a third of the live drawings need asking. With 300 live and 20
    // asked each frame, the 81st stale one tips it: (81 + 20) * 3 = 303 > 300.
    if ((stale_.size() + eachFrame_.size()) * 3 > entries_.size() - dead_) askEveryone_ = true;
}

// One object may carry several drawings; their slots form a chain from the transform's
// firstDrawing_ through nextOnObject, which ends at an index outside marks_.
void DrawRegistry::redrawObject(const Transform& t) {
    if (t.drawRegistry_ != this) return;  // no drawing on it
    for (uint32_t s = t.firstDrawing_; s < marks_.size(); s = marks_[s].nextOnObject) redraw(s);
}

void DrawRegistry::link(uint32_t slot) {
    Transform& t = entries_[slot].object->transform();
    // A first slot left by another registry would index the wrong marks_, so the chain starts
    // empty here.
    if (t.drawRegistry_ != this) {
        t.drawRegistry_ = this;
        t.firstDrawing_ = kNone;
    }
    marks_[slot].nextOnObject = t.firstDrawing_;
    t.firstDrawing_ = slot;
}

void DrawRegistry::unlink(uint32_t slot) {
    Transform& t = entries_[slot].object->transform();
    // `at` points at the link that leads to the slot, whether in the transform or in a mark, so
    // removing the head needs no case of its own.
    for (uint32_t* at = &t.firstDrawing_; *at < marks_.size(); at = &marks_[*at].nextOnObject)
        if (*at == slot) {
            *at = marks_[slot].nextOnObject;
            break;
        }
    if (t.firstDrawing_ == kNone) t.drawRegistry_ = nullptr;
}

// Closes the gaps left by remove() while keeping the slots' relative order. With slots 0, 1, 2 and
// 1 dead, moved becomes 0, kNone, 1, and slot 2 is known as 1 from then on. patches_ still holds
// old numbers afterwards; that holds up only because the requested layout, or asking everyone,
// clears it in the same build before it is read.
void DrawRegistry::compact() {
    std::vector<uint32_t> moved(entries_.size(), kNone);
    size_t live = 0, liveOrdered = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].component) continue;
        // Counts the survivors that already have a place in order_, so the boundary to the
        // drawings added since still falls between the same two entries.
        if (i < orderedUpTo_) ++liveOrdered;
        moved[i] = static_cast<uint32_t>(live);
        entries_[live] = entries_[i];
        marks_[live++] = marks_[i];
    }
    entries_.resize(live);
    marks_.resize(live);
    // Every chain is emptied before the first link(), since entries on one object share a head and
    // a reset in between would lose those already linked.
    for (Entry& e : entries_) e.object->transform().firstDrawing_ = kNone;
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        entries_[i].drawn->slot_ = i;
        link(i);
    }
    auto remap = [&](std::vector<uint32_t>& slots) {
        std::erase_if(slots, [&](uint32_t& s) {
            s = s < moved.size() ? moved[s] : kNone;
            return s == kNone;
        });
    };
    remap(order_);
    remap(stale_);
    remap(eachFrame_);
    orderedUpTo_ = liveOrdered;
    dead_ = 0;
    layoutNeeded_ = true;
}

// Insertion sort suits a list in nearly last frame's order; past a bound of moves it hands over.
bool DrawRegistry::sortKeys() {
    auto less = [](const Key& a, const Key& b) { return before(a.order, a.z, a.seq, b.order, b.z, b.seq); };
    if (std::is_sorted(keys_.begin(), keys_.end(), less)) return false;
    size_t moves = 0;
    // For 100 keys this allows 464 moves before std::sort takes over, so a thorough shuffle does
    // not cost quadratic time.
    const size_t bound = 4 * keys_.size() + 64;
    for (size_t i = 1; i < keys_.size(); ++i) {
        Key k = keys_[i];
        size_t j = i;
        while (j > 0 && less(k, keys_[j - 1])) {
            keys_[j] = keys_[j - 1];
            --j;
            if (++moves > bound) {
                // The key in hand is out of the array while others shift; it has to go back first,
                // or std::sort would see one key twice and lose this one.
                keys_[j] = k;
                std::sort(keys_.begin(), keys_.end(), less);
                return true;
            }
        }
        keys_[j] = k;
    }
    return true;
}

// Asks a drawing for its items now. As many as it had: written over its old ones in kept_ (the old
// ones' points and particles are spent until the next layout). Otherwise they wait in fresh_ for
// a new layout, as does a change of its sort key.
void DrawRegistry::ask(uint32_t slot, uint64_t version) {
    Entry& e = entries_[slot];
    if (!e.component) return;
    asked_.clear();
    // A hidden drawing yields no items and keeps its old sort key. If it had items before, the
    // differing count sends it through fresh_ and the layout removes them.
    if (shown(*e.component, *e.object)) {
        e.drawn->addDrawItems(asked_);
        const int order = e.drawn->sortingOrder;
        const float z = sortZ(asked_, 0, *e.object);
        // The items may still be written over at their old place below; the layout then carries
        // them to the new one.
        if (order != e.order || z != e.z) layoutNeeded_ = true;
        e.order = order;
        e.z = z;
    }
    const auto count = static_cast<uint32_t>(asked_.items.size());
    // Writing in place is possible only at an equal count, as the next drawing's items follow
    // directly. A drawing going from 2 items to 3 waits for a layout.
    if (e.laidOut && !e.fresh && count == e.count) {
        if (count == 0) return;
        for (uint32_t i = 0; i < count; ++i) {
            DrawItem& old = kept_.items[e.first + i];
            const DrawItem& now = asked_.items[i];
            old = now.detail == DrawItem::kNoDetail ? now : carryItem(kept_, asked_, now, old.detail);
        }
        // Lets copyWorldTo() bring a list that is a few builds behind up to date without copying
        // everything.
        patches_.push_back({version, slot, count});
        wrote_ = true;
        return;
    }
    e.fresh = true;
    e.freshFirst = static_cast<uint32_t>(fresh_.items.size());
    e.freshCount = count;
    appendItems(fresh_, asked_, 0, count);
    layoutNeeded_ = true;
}

// Every drawing asked, in last frame's order (then those added since), straight into `into`; the
// items are put in the new order only when the order changed.
void DrawRegistry::askEveryone(DrawList& into) {
    // Everyone is about to be asked, so the pending requests are spent. The marks must go with the
    // queue, as redraw() refuses a slot still marked stale.
    for (uint32_t slot : stale_) marks_[slot].stale = false;
    stale_.clear();
    askEveryone_ = false;
    changes_ = 0;
    // Takes in the slots added since the last layout, so that order_ covers all of them.
    for (size_t slot = orderedUpTo_; slot < entries_.size(); ++slot) order_.push_back(static_cast<uint32_t>(slot));
    orderedUpTo_ = entries_.size();
    keys_.clear();
    for (size_t i = 0; i < order_.size(); ++i) {
        prefetchAhead(entries_, order_, i, into);
        Entry& e = entries_[order_[i]];
        if (!e.component) continue;
        const auto first = static_cast<uint32_t>(into.items.size());
        if (shown(*e.component, *e.object)) {
            e.drawn->addDrawItems(into);
            e.order = e.drawn->sortingOrder;
            e.z = sortZ(into, first, *e.object);
        }
        // These positions refer to `into`, which is kept_ or the caller's own list; build() has to
        // treat kept_ as invalid in the second case.
        e.first = first;
        e.count = static_cast<uint32_t>(into.items.size()) - first;
        e.fresh = false;
        e.laidOut = true;
        keys_.push_back({e.order, e.z, e.seq, order_[i]});
    }
    const bool reordered = sortKeys();
    order_.clear();
    for (const Key& k : keys_) order_.push_back(k.slot);
    if (reordered) {
        next_.clear();
        for (const Key& k : keys_) {
            Entry& e = entries_[k.slot];
            const auto first = static_cast<uint32_t>(next_.items.size());
            appendItems(next_, into, e.first, e.count);
            e.first = first;
        }
        // Only the drawn contents are exchanged; swapping whole lists would take the header that
        // build() has already written to the caller's list.
        std::swap(into.items, next_.items);
        std::swap(into.details, next_.details);
        std::swap(into.points, next_.points);
        std::swap(into.particles, next_.particles);
    }
    patches_.clear();
    layoutNeeded_ = false;
    ++epoch_;
}

// Puts together a new kept_ in sorted order, taking fresh drawings from fresh_ and the others from
// the old kept_. Dead entries and spent details, points and particles are not carried over, so
// this also reclaims their room.
void DrawRegistry::layOut() {
    keys_.clear();
    // Last frame's order comes first and new slots after it, which keeps the keys nearly sorted
    // for sortKeys().
    for (uint32_t slot : order_)
        if (const Entry& e = entries_[slot]; e.component) keys_.push_back({e.order, e.z, e.seq, slot});
    for (size_t slot = orderedUpTo_; slot < entries_.size(); ++slot)
        if (const Entry& e = entries_[slot]; e.component) keys_.push_back({e.order, e.z, e.seq, static_cast<uint32_t>(slot)});
    sortKeys();
    order_.clear();
    next_.clear();
    for (const Key& k : keys_) {
        order_.push_back(k.slot);
        Entry& e = entries_[k.slot];
        const auto first = static_cast<uint32_t>(next_.items.size());
        if (e.fresh)
            appendItems(next_, fresh_, e.freshFirst, e.freshCount);
        else if (e.laidOut)
            appendItems(next_, kept_, e.first, e.count);
        e.first = first;
        e.count = static_cast<uint32_t>(next_.items.size()) - first;
        e.fresh = false;
        e.laidOut = true;
    }
    orderedUpTo_ = entries_.size();
    std::swap(kept_, next_);
    // The measure build() uses to tell how much has been appended by patches since.
    keptExtrasAtLayout_ = kept_.details.size() + kept_.points.size() + kept_.particles.size();
    patches_.clear();
    layoutNeeded_ = false;
    ++epoch_;
}

// Leaves the items alone, as a reused list may still hold world items that copyWorldTo() can
// patch.
void DrawRegistry::header(DrawList& out, const Camera* cam, uint64_t frame) const {
    out.frame = frame;
    out.screenSize = Screen::size();
    out.camera = {};
    out.advert.reset();
    out.focus.reset();
    if (cam) {
        const Transform::Pose pose = cam->transform().worldPose();
        out.camera = {true, pose.position, pose.rotation, cam->orthographicSize, cam->backgroundColor};
    }
}

// Takes one of three ways: everyone asked into `out` when much changed, everyone asked into kept_
// when that is invalid, or only the stale and each-frame drawings asked. In each, the world's
// items come first and worldItemCount is taken before the canvases are added.
void DrawRegistry::build(DrawList& out, const Camera* cam, uint64_t frame) {
    header(out, cam, frame);
    out.serial = ++builds_;
    out.relaid = true;
    out.rewritten.clear();
    // Must run before any slot is read below, since it renumbers them.
    if (dead_ > 64 && dead_ * 2 > entries_.size()) compact();

    if (askEveryone_) keptValid_ = false;  // some changes were only counted
    // The same third as in redraw(), now with the counted changes. New drawings start stale, so a
    // world just filled goes this way and skips the copy through kept_.
    if ((stale_.size() + eachFrame_.size() + changes_) * 3 > entries_.size() - dead_) {
        out.items.clear();
        out.details.clear();
        out.points.clear();
        out.particles.clear();
        askEveryone(out);
        // The list now holds items that never were in kept_, so a later copyWorldTo() must replace
        // them whole.
        out.keptFrom_ = nullptr;
        keptValid_ = false;
        askEveryone_ = true;  // the next frame asks everyone whatever it brings
        out.worldItemCount = out.items.size();
        addCanvases(out);
        return;
    }
    // The first calmer frame after a busy one pays for filling kept_ once; the frames after it can
    // patch. askEveryone() also turns recording in redraw() back on.
    if (!keptValid_) {
        kept_.clear();
        askEveryone(kept_);
        keptExtrasAtLayout_ = kept_.details.size() + kept_.points.size() + kept_.particles.size();
        keptValid_ = true;
        ++version_;
        copyWorldTo(out);
        out.worldItemCount = out.items.size();
        addCanvases(out);
        return;
    }
    // Taken before asking, to tell afterwards whether positions moved and which patches belong to
    // this build.
    const uint64_t epochBefore = epoch_;
    const size_t patchesBefore = patches_.size();

    // Patches carry the number version_ will have once this build is done; it is adopted only if
    // something was written, so a still frame leaves lists up to date.
    const uint64_t version = version_ + 1;
    wrote_ = false;
    fresh_.clear();
    auto askAll = [&](const std::vector<uint32_t>& slots) {
        for (size_t i = 0; i < slots.size(); ++i) {
            prefetchAhead(entries_, slots, i, kept_);
            ask(slots[i], version);
        }
    };
    for (uint32_t slot : stale_) marks_[slot].stale = false;
    askAll(stale_);
    stale_.clear();
    askAll(eachFrame_);

    // Spent extras and the patch list are bounded: now and then a layout (or a new epoch) starts over.
    const size_t extras = kept_.details.size() + kept_.points.size() + kept_.particles.size();
    // Each patch with points or particles appends them anew and abandons the old ones. From 500
    // extras at the last layout, a new one comes once there are more than 2024.
    if (extras > 2 * keptExtrasAtLayout_ + 1024) layoutNeeded_ = true;
    if (layoutNeeded_) {
        layOut();
        wrote_ = true;
    } else if (patches_.size() > entries_.size() + 64) {
        // kept_ itself stays as it is; the new epoch only makes every list copy it whole, since
        // the patches it would need are gone.
        patches_.clear();
        ++epoch_;
    }
    if (wrote_) version_ = version;

    copyWorldTo(out);
    out.worldItemCount = out.items.size();
    out.relaid = epoch_ != epochBefore;
    // After a new epoch patches_ was cleared, so patchesBefore would no longer point at this
    // build's first patch.
    if (!out.relaid)
        for (size_t i = patchesBefore; i < patches_.size(); ++i)
            out.rewritten.emplace_back(entries_[patches_[i].slot].first, patches_[i].count);
    addCanvases(out);
}

// The front of `out` made equal to kept_: untouched when it is so already, patched with what was
// written over since when that is little, copied whole otherwise.
void DrawRegistry::copyWorldTo(DrawList& out) const {
    bool whole = out.keptFrom_ != this || out.keptEpoch_ != epoch_;
    auto since = patches_.end();
    if (!whole) {
        // Cuts off what was added behind the world's part last time, the canvases' items and
        // details among it.
        truncate(out.items, out.worldItems_);
        truncate(out.details, out.worldDetails_);
        truncate(out.points, out.worldPoints_);
        truncate(out.particles, out.worldParticles_);
        // Patches lie in rising version order, so walking back from the newest finds those this
        // list lacks. A drawing patched in several builds counts each time; past half of the
        // items, copying whole is chosen.
        size_t patched = 0;
        while (since != patches_.begin() && (since - 1)->version > out.keptVersion_) patched += (--since)->count;
        whole = patched * 2 > kept_.items.size();
    }
    if (whole) {
        out.items.assign(kept_.items.begin(), kept_.items.end());
        out.details.assign(kept_.details.begin(), kept_.details.end());
        out.points.assign(kept_.points.begin(), kept_.points.end());
        out.particles.assign(kept_.particles.begin(), kept_.particles.end());
    } else {
        // Details below this mark were in the list before and may have been overwritten in kept_;
        // those above it arrive current with the tail. Points and particles are only appended
        // within an epoch, so their tails suffice.
        const size_t oldDetails = out.details.size();
        appendTail(out.details, kept_.details);
        appendTail(out.points, kept_.points);
        appendTail(out.particles, kept_.particles);
        for (auto p = since; p != patches_.end(); ++p) {
            // The entry's range still fits every patch in the list, as first and count change only
            // together with the epoch.
            const Entry& e = entries_[p->slot];
            for (uint32_t i = e.first; i < e.first + e.count; ++i) {
                const DrawItem& item = kept_.items[i];
                out.items[i] = item;
                if (item.detail < oldDetails) out.details[item.detail] = kept_.details[item.detail];
            }
        }
    }
    out.keptFrom_ = this;
    out.keptEpoch_ = epoch_;
    out.keptVersion_ = version_;
    // Measured before the canvases are added, so the next call knows where the world's part ends.
    out.worldItems_ = out.items.size();
    out.worldDetails_ = out.details.size();
    out.worldPoints_ = out.points.size();
    out.worldParticles_ = out.particles.size();
}

// Canvases: few, sorted and asked afresh each frame.
std::vector<Drawn*> DrawRegistry::canvasesInDrawOrder() const {
    std::vector<Key> keys;
    for (uint32_t slot = 0; slot < canvases_.size(); ++slot) {
        const Entry& e = canvases_[slot];
        // No check for a dead entry is needed: remove() erases canvases outright instead of
        // leaving a gap.
        if (shown(*e.component, *e.object)) keys.push_back({e.drawn->sortingOrder, 0, e.seq, slot});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.order != b.order ? a.order < b.order : a.seq < b.seq; });
    std::vector<Drawn*> out;
    out.reserve(keys.size());
    for (const Key& k : keys) out.push_back(canvases_[k.slot].drawn);
    return out;
}

void DrawRegistry::addCanvases(DrawList& out) const {
    for (Drawn* canvas : canvasesInDrawOrder()) canvas->addDrawItems(out);
}

// Builds the whole list without reading or changing kept_, the queues or the stored sort keys,
// using the same ordering as build(). Clearing `out` also drops its tie to kept_, so a later
// build() into it copies the world whole.
void DrawRegistry::buildAfresh(DrawList& out, const Camera* cam, uint64_t frame) const {
    out.clear();
    header(out, cam, frame);
    DrawList drawn;
    struct Run {
        Key key;
        size_t first, count;
    };
    std::vector<Run> runs;
    for (uint32_t slot = 0; slot < entries_.size(); ++slot) {
        const Entry& e = entries_[slot];
        if (!e.component || !shown(*e.component, *e.object)) continue;
        const size_t first = drawn.items.size();
        e.drawn->addDrawItems(drawn);
        // The run remembers where its items lie in `drawn`, so only these small records are sorted
        // and each item is carried over once.
        runs.push_back({{e.drawn->sortingOrder, sortZ(drawn, first, *e.object), e.seq, slot}, first, drawn.items.size() - first});
    }
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        return before(a.key.order, a.key.z, a.key.seq, b.key.order, b.key.z, b.key.seq);
    });
    for (const Run& r : runs) appendItems(out, drawn, r.first, r.count);
    out.worldItemCount = out.items.size();
    addCanvases(out);
}

}  // namespace engine
