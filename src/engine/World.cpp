/*
 * Owns the scenes and objects of a game, calls the behaviours' hooks and drives them frame by
 * frame through step(). New objects pass through makeObject, and their behaviours through awaken;
 * batches hold the creation hooks back until a whole tree is built. Destruction has two stages:
 * destroyImmediate runs the hooks and clears the tokens, while the memory waits in graveyards for
 * freeGraveyard, so a hook may destroy the object it runs on. Lists walked during a frame get
 * empty slots instead of being shortened, and are closed up at the frame's end.
 */
#include "engine/World.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "engine/AdvertOverlay.h"
#include "engine/Camera.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/SpriteRenderer.h"
#include "engine/RectTransform.h"
#include "engine/UiNavigation.h"

namespace engine {
namespace {
// Worlds made and not yet ended, in the order made; and the worlds inside their own step or scene
// load, innermost last. What World::current() and the static clocks and pointer read (see
// World::current()): never a world that has ended.
std::vector<World*> g_live;
std::vector<World*> g_stepping;
// The result of the last pointFacades(), which has to run after each change to either list above.
World* g_world = nullptr;

// Ends a creation batch however the builder leaves (a template may throw).
struct BatchGuard {
    // The end runs inside a destructor, where an escaping exception would terminate the program;
    // endBatch calls hooks through callHook, which catches what they throw.
    explicit BatchGuard(std::function<void()> end) : end_(std::move(end)) {}
    ~BatchGuard() { end_(); }
    std::function<void()> end_;
};

// Parents come before their children, so hooks run from the top of a tree down.
void collectSubtree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    const auto& kids = o.transform().children();
    for (size_t i = 0; i < kids.size(); ++i) collectSubtree(kids[i]->gameObject(), out);
}

// Returns a copy, so the hooks called from it may add or remove components. The pointers stay good
// because destroyed components are kept in the graveyard for the time being.
std::vector<Behaviour*> behavioursOf(GameObject& o) {
    std::vector<Behaviour*> out;
    for (Component* c : o.components())
        if (auto* b = dynamic_cast<Behaviour*>(c)) out.push_back(b);
    return out;
}
}  // namespace

namespace {
AudioBackend* soundOf(const ProgramServices& program) {
    if (program.platform && program.platform->audio) return program.platform->audio.get();
    return nullptr;
}
}  // namespace

World::World() : World(installedProgram()) {}

void World::pointFacades() {
    // A world inside its own step goes before the newest one. With A made before B, B is current;
    // while A steps, A is, and afterwards B again.
    g_world = !g_stepping.empty() ? g_stepping.back() : (g_live.empty() ? nullptr : g_live.back());
    Time::setCurrent(g_world ? &g_world->time_ : nullptr);
    Input::setCurrent(g_world ? &g_world->input_ : nullptr);
}

// These nest: a world stepped from another world's hook goes on top, and the outer one becomes
// current again when it is popped.
World::OwnStep::OwnStep(World& world) {
    g_stepping.push_back(&world);
    pointFacades();
}

World::OwnStep::~OwnStep() {
    g_stepping.pop_back();
    pointFacades();
}

World::World(const ProgramServices& program)
    : program_(program),
      settings_(program.settings),
      preferences_(program.preferences),
      platform_(program.platform),
      // Unscaled, so events stay in order while the game is paused.
      analytics_(*program.settings, [this] { return time_.unscaledTime; }),
      listener_(soundOf(program)) {
    random_.seedFromSettings(*settings_);
    listener_.apply();
    time_.fixedDeltaTime = static_cast<float>(settings_->getNumber("physics.step"));
    time_.targetFrameRate = 60;

    scenes_.push_back(std::unique_ptr<Scene>(new Scene("DontDestroyOnLoad", true)));
    persistent_ = scenes_.back().get();
    // An unnamed scene is active from the start, so objects made before the first load have a
    // scene to belong to.
    scenes_.push_back(std::unique_ptr<Scene>(new Scene("", false)));
    active_ = scenes_.back().get();

    screenSize_ = Screen::configuredSize(*settings_);

    // Goes live only after the members above are set up, so World::current() does not hand out a
    // half-built world.
    g_live.push_back(this);
    pointFacades();
}

World::~World() {
    {
        // The hooks run with this world as the current one. The inner block ends before the world
        // leaves the lists, and pointFacades() then turns the clock and input away from members
        // about to go.
        OwnStep own(*this);
        endEverything();
    }
    std::erase(g_live, this);
    std::erase(g_stepping, this);
    pointFacades();
}

void World::endEverything() {
    // Everything ends with the world, with its hooks, as in a scene unload.
    hasPendingLoad_ = false;
    // An onDestroy hook may make new objects, so the roots are gathered again. Eight rounds bound
    // a hook that makes another each time.
    for (int round = 0; round < 8; ++round) {
        std::vector<Ref<GameObject>> roots;
        for (auto& o : objects_)
            if (o && !o->dying_ && !o->transform_.parent()) roots.emplace_back(o.get());
        if (roots.empty()) break;
        for (auto& r : roots)
            if (auto* o = r.get()) destroyImmediate(*o);
    }
    routines_.clear();
    calls_.clear();
    freeGraveyard();
    objects_.clear();
    // serviceOrder_ is then emptied from the back, one entry at a time, so the last entry goes
    // first.
    services_.clear();
    while (!serviceOrder_.empty()) serviceOrder_.pop_back();
}

World& World::current() {
    if (!g_world) {
        log::error("No engine world exists; make an engine::World first");
        std::abort();
    }
    return *g_world;
}

World* World::currentOrNull() { return g_world; }

// ---------------------------------------------------------------------------------------------
// Objects

GameObject& World::makeObject(std::string name, Transform* parent) {
    // A parent that is dying but not yet destroyed still takes the child: destroyImmediate walks
    // its subtree again for such late arrivals.
    if (parent && parent->gameObject().destroyed()) {
        log::error("'" + name + "' was made at the root: its parent is destroyed");
        parent = nullptr;
    }
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& o = *owned;
    // slot_ is the object's index in objects_; it lets destroyImmediate take ownership out without
    // a search, and has to be renumbered whenever the list is closed up.
    o.slot_ = objects_.size();
    o.id_ = nextObjectId_++;
    objects_.push_back(std::move(owned));
    if (parent) {
        GameObject& p = parent->gameObject();
        o.scene_ = p.scene_;
        o.transform_.parent_ = parent;
        parent->children_.push_back(&o.transform_);
        o.activeInHierarchy_ = p.activeInHierarchy_;
    } else {
        o.scene_ = active_;
        active_->roots_.push_back(&o);
    }
    return o;
}

GameObject& World::createObject(std::string name, Transform* parent) { return makeObject(std::move(name), parent); }

// Called inside a batch, so the copy's creation hooks run once it is built (and placed).
GameObject& World::buildFromTemplate(const Template& t, Transform* parent) {
    GameObject& o = makeObject("GameObject", parent);
    if (t) {
        // An object whose template threw is kept and returned as far as it was built; the error
        // does not reach the caller.
        try {
            t(o);
        } catch (const std::exception& e) {
            log::error("Template of '" + o.name() + "' failed: " + e.what());
            if (loading_) sceneFaults_.push_back(e.what());
        }
    }
    return o;
}

GameObject& World::instantiate(const Template& t, Transform* parent) {
    beginBatch();
    // The guard ends after the result is formed, so when the caller gets the object its creation
    // hooks have run, unless an outer batch is still open.
    BatchGuard guard([this] { endBatch(); });
    return buildFromTemplate(t, parent);
}

GameObject& World::instantiate(const Template& t, Vector3 position, float rotationZ, Transform* parent) {
    beginBatch();
    BatchGuard guard([this] { endBatch(); });
    GameObject& o = buildFromTemplate(t, parent);
    // Done before the guard ends the batch, so onCreate already sees the final place and rotation.
    o.transform_.setPosition(position);
    o.transform_.setRotation(rotationZ);
    return o;
}

void World::beginBatch() { ++batchDepth_; }

void World::endBatch() {
    // Only the outermost batch runs the hooks. A scene load opens depth 1 and an instantiate
    // within it depth 2; the inner end leaves 1, so its hooks wait for the whole scene.
    if (--batchDepth_ > 0) return;
    // Creation hooks of a whole build, in the order the components were added.
    std::vector<Ref<Behaviour>> list;
    // Taking the list out first leaves batch_ empty for batches that the hooks themselves open.
    list.swap(batch_);
    for (auto& r : list) {
        Behaviour* b = r.get();
        if (!b) continue;
        GameObject& o = b->gameObject();
        // Behaviours on an inactive object stay uncreated here; hierarchyActivationChanged awakens
        // them when the object is first turned on.
        if (o.activeInHierarchy_ && !o.dying_) awaken(*b);
    }
}

void World::attachComponent(GameObject& o, Component& c) {
    if (auto* d = dynamic_cast<Drawn*>(&c)) drawRegistry_.add(c, *d);
    if (auto* cam = dynamic_cast<Camera*>(&c)) cameras_.emplace_back(cam);
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (!b) return;
    // Only the hooks wait for the batch; drawing and camera registration above happen at once.
    if (batchDepth_ > 0) {
        batch_.emplace_back(b);
        return;
    }
    if (o.activeInHierarchy_ && !o.dying_) awaken(*b);
}

// Keeps one failing hook from stopping the frame or the load: what it throws is logged and the
// result is false. During a load, the message of a standard exception also joins the scene's
// faults.
bool World::callHook(Behaviour& b, void (Behaviour::*fn)(), const char* hookName) {
    try {
        (b.*fn)();
        return true;
    } catch (const std::exception& e) {
        log::error("'" + b.gameObject().name() + "' " + hookName + " failed: " + e.what());
        if (loading_) sceneFaults_.push_back(e.what());
    } catch (...) {
        log::error("'" + b.gameObject().name() + "' " + hookName + " failed");
    }
    return false;
}

void World::awaken(Behaviour& b) {
    if (b.created_ || b.destroyed_) return;
    // Set before the hook runs, so a hook that switches its own object off and on does not get
    // created a second time.
    b.created_ = true;
    b.slot_ = behaviours_.size();
    behaviours_.push_back(&b);
    hookSlotsStale_ = true;
    // onCreate may destroy the behaviour outright; its token is then gone, this reference reads
    // null, and nothing further is called on it.
    Ref<Behaviour> keep(&b);
    callHook(b, &Behaviour::onCreate, "onCreate");
    if (!keep) return;
    // A copy that destroyed itself in its creation hook (a duplicate singleton) never goes live.
    GameObject& o = b.gameObject();
    if (b.isEnabled() && o.activeInHierarchy_ && !o.dying_ && !o.pendingDestroy_) enableBehaviour(b);
}

// enableCalled_ pairs the hooks: onEnable runs once until an onDisable follows, however many paths
// lead here.
void World::enableBehaviour(Behaviour& b) {
    if (b.enableCalled_ || !b.created_ || b.destroyed_) return;
    b.enableCalled_ = true;
    // startQueued_ keeps a behaviour that is switched off and on before its start from being
    // queued twice, and started_ makes onStart a once-only hook.
    if (!b.started_ && !b.startQueued_) {
        b.startQueued_ = true;
        pendingStart_.emplace_back(&b);
    }
    callHook(b, &Behaviour::onEnable, "onEnable");
}

void World::disableBehaviour(Behaviour& b) {
    if (!b.enableCalled_) return;
    b.enableCalled_ = false;
    callHook(b, &Behaviour::onDisable, "onDisable");
}

void World::behaviourEnabledChanged(Behaviour& b, bool now) {
    // On an inactive object the change has no effect yet; activation reads isEnabled() later and
    // calls the hook then.
    if (!b.created_ || b.destroyed_ || !b.gameObject().activeInHierarchy_) return;
    if (now)
        enableBehaviour(b);
    else
        disableBehaviour(b);
}

void World::hierarchyActivationChanged(GameObject& root) {
    // The whole subtree gets its new flags before any hook runs, so a hook never sees a tree that
    // is half switched.
    std::vector<GameObject*> turnedOn, turnedOff;
    struct Walk {
        std::vector<GameObject*>& on;
        std::vector<GameObject*>& off;
        void operator()(GameObject& o, bool parentActive) {
            // An object is active only if it and all its ancestors are. A child whose own flag is
            // off stays unchanged when its parent is switched, and so gets no hook.
            bool now = o.activeSelf_ && parentActive && !o.dying_;
            if (now != o.activeInHierarchy_) {
                o.activeInHierarchy_ = now;
                (now ? on : off).push_back(&o);
            }
            const auto& kids = o.transform_.children();
            for (size_t i = 0; i < kids.size(); ++i) (*this)(kids[i]->gameObject(), now);
        }
    };
    Transform* p = root.transform_.parent();
    bool parentActive = p ? p->gameObject().activeInHierarchy_ : true;
    Walk{turnedOn, turnedOff}(root, parentActive);
    for (auto* turned : {&turnedOn, &turnedOff})
        for (GameObject* o : *turned) drawRegistry_.objectChanged(o->transform_);

    // The hooks run on the lists taken above, so a hook that changes the tree cannot derail them.
    std::vector<Ref<GameObject>> off(turnedOff.begin(), turnedOff.end());
    std::vector<Ref<GameObject>> on(turnedOn.begin(), turnedOn.end());
    for (auto& r : off) {
        GameObject* o = r.get();
        if (!o || o->activeInHierarchy_) continue;  // a hook before may have moved it back into the light
        for (Behaviour* b : behavioursOf(*o)) {
            // A hook of an earlier component may have switched the object on again; the remaining
            // ones then keep their enabled state.
            if (o->activeInHierarchy_) break;
            // A deactivated object's routines end, as its hooks do.
            routines_.stopAll(*b);
            disableBehaviour(*b);
        }
    }
    for (auto& r : on) {
        GameObject* o = r.get();
        if (!o || !o->activeInHierarchy_) continue;
        for (Behaviour* b : behavioursOf(*o)) {
            if (!o->activeInHierarchy_) break;
            if (!b->created_) {
                // Within a batch the first activation waits for the batch's end like other
                // creations.
                if (batchDepth_ > 0)
                    batch_.emplace_back(b);
                else
                    awaken(*b);
            } else if (b->isEnabled()) {
                enableBehaviour(*b);
            }
        }
    }
}

void World::setSceneOfSubtree(GameObject& o, Scene* s) {
    o.scene_ = s;
    for (Transform* c : o.transform_.children()) setSceneOfSubtree(c->gameObject(), s);
}

void World::dontDestroyOnLoad(GameObject& o) {
    if (o.destroyed_) return;
    // The whole tree moves, from its root: roots_ lists only roots, so naming a child takes its
    // ancestors along too.
    GameObject& root = o.transform_.root()->gameObject();
    if (root.scene_ == persistent_) return;
    if (Scene* s = root.scene_) {
        auto& roots = s->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), &root), roots.end());
    }
    persistent_->roots_.push_back(&root);
    setSceneOfSubtree(root, persistent_);
}

// Sees active objects only, and walks objects_ from the front, so of several with the same name
// the one made first is returned.
GameObject* World::find(std::string_view name) const {
    for (auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::findGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

// Unlike the finders above, this counts inactive objects too, and those marked for destruction but
// not yet destroyed.
size_t World::objectCount() const {
    size_t n = 0;
    for (auto& o : objects_)
        if (o && !o->destroyed_) ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Destruction

// A delayed destroy is a timed call owned by its target, so it goes when the target goes first.
template <class T>
void World::destroyLater(T& target, float delay) {
    Ref<T> r(&target);
    auto call = std::make_shared<TimedCall>();
    call->owner = AnyRef(&target);
    // Due on the scaled clock, which stands still while timeScale is 0.
    call->due = time_.time + delay;
    call->fn = [this, r] {
        if (auto* x = r.get()) destroy(*x, 0);
    };
    calls_.add(std::move(call));
}

void World::destroy(GameObject& o, float delay) {
    if (o.destroyed_ || o.dying_) return;
    if (delay > 0) {
        destroyLater(o, delay);
        return;
    }
    if (o.pendingDestroy_) return;
    // Only marks the object: it goes on receiving hooks until runDestroys, and the flag keeps a
    // second call from queuing it again.
    o.pendingDestroy_ = true;
    pendingDestroy_.emplace_back(&o);
}

void World::destroy(Component& c, float delay) {
    if (!c.alive()) return;
    if (dynamic_cast<Transform*>(&c)) {
        log::error("A Transform cannot be destroyed; destroy its object '" + c.gameObject().name() + "'");
        return;
    }
    if (delay > 0) {
        destroyLater(c, delay);
        return;
    }
    // Components have no such mark, so one may be queued twice; the first destruction resets its
    // token and the second reference then reads null.
    pendingComponentDestroy_.emplace_back(&c);
}

void World::removeFromStepping(Behaviour& b) {
    // The slot is emptied, not erased, because hookSlots_ and a hook pass in progress hold indices
    // into this list.
    if (b.slot_ < behaviours_.size() && behaviours_[b.slot_] == &b) {
        behaviours_[b.slot_] = nullptr;
        ++behaviourHoles_;
    }
    // The largest size_t fails the range test above, so a second removal does nothing.
    b.slot_ = static_cast<size_t>(-1);
}

void World::destroyImmediate(GameObject& root) {
    if (root.destroyed_ || root.dying_) return;
    // Hooks first, over the whole subtree (again for children a hook adds meanwhile), then the
    // tokens: while the hooks run, the dying objects can still reach each other.
    std::vector<GameObject*> all;
    for (int round = 0; round < 8; ++round) {
        std::vector<GameObject*> subtree;
        collectSubtree(root, subtree);
        std::vector<Ref<GameObject>> fresh;
        for (GameObject* o : subtree)
            if (!o->dying_) {
                // Marked before any hook runs, so a hook that destroys the same object again
                // returns at once and new behaviours on it do not awaken.
                o->dying_ = true;
                fresh.emplace_back(o);
                all.push_back(o);
            }
        if (fresh.empty()) break;
        for (auto& r : fresh) {
            GameObject* o = r.get();
            if (!o) continue;
            std::vector<Behaviour*> bs = behavioursOf(*o);
            // On each object all the onDisable hooks come before the first onDestroy.
            for (Behaviour* b : bs) disableBehaviour(*b);
            for (Behaviour* b : bs) {
                // A behaviour that never had its onCreate gets no onDestroy either, but is marked
                // destroyed all the same.
                if (b->created_ && !b->destroyed_) {
                    b->destroyed_ = true;
                    callHook(*b, &Behaviour::onDestroy, "onDestroy");
                }
                b->destroyed_ = true;
            }
        }
    }
    root.transform_.detachFromParentList();
    for (GameObject* o : all) {
        for (auto& c : o->components_) {
            if (!c) continue;
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                routines_.stopAll(*b);
                calls_.cancelAll(b);
                removeFromStepping(*b);
            }
            // From here each Ref to the component reads null, although its memory stays until
            // freeGraveyard.
            c->token_.reset();
        }
        o->transform_.token_.reset();
        o->token_.reset();
        o->destroyed_ = true;
        o->activeInHierarchy_ = false;
        drawRegistry_.objectChanged(o->transform_);
        // Ownership moves to the graveyard and an empty slot stays behind, so walks over objects_
        // have to test for null.
        if (o->slot_ < objects_.size() && objects_[o->slot_].get() == o) {
            graveyard_.push_back(std::move(objects_[o->slot_]));
            ++objectHoles_;
        }
    }
}

void World::destroyImmediate(Component& c) {
    if (!c.alive()) return;
    if (dynamic_cast<Transform*>(&c)) {
        log::error("A Transform cannot be destroyed; destroy its object '" + c.gameObject().name() + "'");
        return;
    }
    GameObject& o = c.gameObject();
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        disableBehaviour(*b);
        if (b->created_ && !b->destroyed_) {
            b->destroyed_ = true;
            callHook(*b, &Behaviour::onDestroy, "onDestroy");
        }
        // Also reached by behaviours never created, so awaken will refuse them from now on.
        b->destroyed_ = true;
        routines_.stopAll(*b);
        calls_.cancelAll(b);
        removeFromStepping(*b);
    }
    c.token_.reset();
    if (c.drawn_) c.drawn_->redraw();
    for (auto& owned : o.components_)
        if (owned.get() == &c) {
            // The slot stays (empty) until the end of the frame, so walks over it stay valid.
            componentGraveyard_.push_back(std::move(owned));
            // Remembers whose component list has a hole, so freeGraveyard can close it without
            // looking through every object.
            componentHoleObjects_.emplace_back(&o);
            break;
        }
}

void World::runDestroys() {
    // Hooks may mark more for destruction, so the queues are swapped out and read again.
    // Components go before objects in each round; whatever is left after 64 rounds waits for the
    // next call.
    for (int round = 0; round < 64 && (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()); ++round) {
        std::vector<Ref<Component>> comps;
        comps.swap(pendingComponentDestroy_);
        for (auto& r : comps)
            if (auto* c = r.get()) destroyImmediate(*c);
        std::vector<Ref<GameObject>> objs;
        objs.swap(pendingDestroy_);
        for (auto& r : objs)
            if (auto* o = r.get()) destroyImmediate(*o);
    }
}

// Per hook, the stepping-list slots of the behaviours that have a step of that kind, in creation
// order.
void World::rebuildHookSlots() {
    // A set bit means the behaviour skips that hook, so it is not listed. The slots are indices,
    // which stay good while behaviours_ only grows or gets holes.
    for (int h = 0; h < 3; ++h) {
        const uint8_t bit = h == static_cast<int>(Hook::FixedUpdate) ? Behaviour::kSkipsFixedUpdate
                            : h == static_cast<int>(Hook::Update)    ? Behaviour::kSkipsUpdate
                                                                     : Behaviour::kSkipsLateUpdate;
        auto& slots = hookSlots_[h];
        slots.clear();
        for (size_t i = 0; i < behaviours_.size(); ++i)
            if (behaviours_[i] && !(behaviours_[i]->skipsHooks_ & bit)) slots.push_back(static_cast<uint32_t>(i));
    }
    hookSlotsStale_ = false;
}

void World::compactBehaviours() {
    // While a hook pass runs, its indices must not shift, so the list is closed up only between
    // passes.
    if (stepping_ > 0 || behaviourHoles_ == 0) return;
    std::erase(behaviours_, nullptr);
    // Each behaviour learns its new index: [A, null, C] becomes [A, C] and C's slot goes from 2 to
    // 1. The hook lists still hold the old numbers, hence the stale flag.
    for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->slot_ = i;
    behaviourHoles_ = 0;
    hookSlotsStale_ = true;
}

void World::freeGraveyard() {
    // An object that has died since reads null here; its component list goes with it.
    for (auto& r : componentHoleObjects_)
        if (auto* o = r.get()) std::erase(o->components_, nullptr);
    componentHoleObjects_.clear();
    componentGraveyard_.clear();
    graveyard_.clear();
    dropUnloadedScenes();
    // Closing up costs a pass over the list, so it waits until there are more than 64 holes and
    // they fill over half of it: 100 holes in 150 slots are closed, 100 in 300 are left.
    if (objectHoles_ > 64 && objectHoles_ * 2 > objects_.size()) {
        std::erase(objects_, nullptr);
        for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->slot_ = i;
        objectHoles_ = 0;
    }
    compactBehaviours();
}

// A scene of a load gone by holds nothing once its objects are freed; dropping it keeps a long
// session of reloads from piling up scenes. One that still has roots (made by a hook while it was
// being unloaded) is kept, so no object is left pointing at a freed scene.
void World::dropUnloadedScenes() {
    std::erase_if(scenes_, [this](const std::unique_ptr<Scene>& s) {
        return s.get() != active_ && s.get() != persistent_ && !s->loaded_ && s->roots_.empty();
    });
}

// ---------------------------------------------------------------------------------------------
// Scenes

void World::registerScene(std::string name, SceneBuilder build) { builders_[std::move(name)] = std::move(build); }

bool World::hasScene(std::string_view name) const { return builders_.find(name) != builders_.end(); }

void World::loadScene(std::string_view name) {
    if (!hasScene(name)) {
        log::error("Scene '" + std::string(name) + "' is not registered; nothing was loaded");
        return;
    }
    // Inside a frame, or asked for by a hook of a load in progress: at the end of the frame.
    if (inFrame_ || loading_) {
        // Only one load can wait. A later request in the same frame replaces the name, so the last
        // one asked for wins.
        pendingLoad_ = std::string(name);
        hasPendingLoad_ = true;
        return;
    }
    OwnStep own(*this);
    doLoadScene(std::string(name));
    // The objects the load destroyed are freed at the end of the next step, not here: the caller
    // may be one of them (a button's click handler loading the next scene) and still running.
}

AsyncLoad World::loadSceneAsync(std::string_view name) {
    AsyncLoad a;
    a.state_->scene = std::string(name);
    if (!hasScene(name)) {
        log::error("Scene '" + std::string(name) + "' is not registered; nothing was loaded");
        a.state_->done = true;  // a waiting loading screen must not hang on it
        return a;
    }
    // Never loads at once, even between frames: the load runs at the end of the current or next
    // step.
    pendingLoad_ = std::string(name);
    hasPendingLoad_ = true;
    pendingAsync_.push_back(a.state_);
    return a;
}

void World::reportSceneFault(std::string what) { sceneFaults_.push_back(std::move(what)); }

void World::unloadActive() {
    Scene* old = active_;
    // Hooks that make objects now add them to this same scene, since active_ has not changed yet,
    // so its roots are read again, up to eight times.
    for (int round = 0; round < 8 && !old->roots_.empty(); ++round) {
        std::vector<Ref<GameObject>> roots(old->roots_.begin(), old->roots_.end());
        for (auto& r : roots)
            if (auto* o = r.get()) destroyImmediate(*o);
    }
    old->loaded_ = false;
}

void World::doLoadScene(const std::string& name) {
    auto it = builders_.find(name);
    if (it == builders_.end()) return;
    SceneBuilder build = it->second;  // a builder may register scenes
    // Set before the unload, so a loadScene from an old object's onDestroy is put off instead of
    // starting a load within this one.
    loading_ = true;
    unloadActive();
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(name, false)));
    active_ = scenes_.back().get();
    {
        beginBatch();
        BatchGuard guard([this] { endBatch(); });
        try {
            build(*this);
        } catch (const std::exception& e) {
            log::error("Scene '" + name + "' failed to build: " + e.what());
            sceneFaults_.push_back(e.what());
        }
    }
    // The guard has ended the batch by now, so listeners hear of the scene after its onCreate and
    // onEnable hooks and before the first onStart.
    sceneLoaded.invoke(name);
    runPendingStarts();
    loading_ = false;
    scenePicturesDue_ = true;
    prepareScenePictures();
}

// A renderer that makes pictures and texts gets the scene's first list as it loads, so its first
// frame only paints; that frame's list names the pictures again (made by now).
void World::prepareScenePictures() {
    scenePictures_.clear();
    collectScenePictures(scenePictures_);
    Platform* p = platform_;
    if (!p || !p->renderer || !p->renderer->preparesScenes()) return;
    // buildDrawList moves scenePictures_ into its list and clears the due flag, so a copy is kept
    // and both are put back for the first real frame.
    std::vector<PictureUse> pictures = scenePictures_;
    const DrawList& ahead = buildDrawList();
    scenePictures_ = std::move(pictures);
    scenePicturesDue_ = true;
    try {
        p->renderer->prepare(ahead);
    } catch (const std::exception& e) {
        log::error(std::string("Preparing the scene's pictures failed: ") + e.what());
    }
}

// ---------------------------------------------------------------------------------------------
// Frame

void World::addFrameService(FrameService* s, FramePhase phase) {
    if (!s) return;
    // Adding a service again moves it to the end with its new phase, so it is not called twice in
    // a frame.
    removeFrameService(s);
    frameServices_.push_back({s, phase});
}

void World::removeFrameService(FrameService* s) {
    // During a frame the entry is only emptied, because runFrameServices may be walking the list
    // by index; step() erases it at the end.
    for (auto& e : frameServices_)
        if (e.service == s) e.service = nullptr;
    if (!inFrame_) std::erase_if(frameServices_, [](const ServiceEntry& e) { return e.service == nullptr; });
}

void World::runFrameServices(FramePhase phase) {
    // The count is taken first, so a service added during this pass is not called in it. The entry
    // is copied because adding one may move the whole vector.
    const size_t n = frameServices_.size();
    for (size_t i = 0; i < n; ++i) {
        ServiceEntry e = frameServices_[i];
        if (e.service && e.phase == phase) {
            try {
                e.service->onFrame(time_.unscaledDeltaTime);
            } catch (const std::exception& ex) {
                log::error(std::string("A frame service failed: ") + ex.what());
            }
        }
    }
}

void World::runPendingStarts() {
    // Starts queued by an onStart run in the next round of the same call; past 64 rounds they wait
    // for the next call.
    for (int round = 0; round < 64 && !pendingStart_.empty(); ++round) {
        std::vector<Ref<Behaviour>> list;
        list.swap(pendingStart_);
        for (auto& r : list) {
            Behaviour* b = r.get();
            if (!b) continue;
            // Cleared before the tests below, so enableBehaviour can queue the behaviour again if
            // it is skipped here.
            b->startQueued_ = false;
            if (b->started_) continue;
            // Not live now: queued again when it is next enabled.
            if (!b->enableCalled_) continue;
            // Marked for destruction before it ever ran: it never starts.
            if (b->gameObject().pendingDestroy_) continue;
            // Set before the call, so an onStart that throws is not tried again.
            b->started_ = true;
            callHook(*b, &Behaviour::onStart, "onStart");
        }
    }
}

void World::runHook(Hook h) {
    void (Behaviour::*fn)() = nullptr;
    const char* name = "";
    switch (h) {
        case Hook::FixedUpdate: fn = &Behaviour::onFixedUpdate; name = "onFixedUpdate"; break;
        case Hook::Update: fn = &Behaviour::onUpdate; name = "onUpdate"; break;
        case Hook::LateUpdate: fn = &Behaviour::onLateUpdate; name = "onLateUpdate"; break;
    }
    const uint8_t skipBit = h == Hook::FixedUpdate ? Behaviour::kSkipsFixedUpdate
                            : h == Hook::Update    ? Behaviour::kSkipsUpdate
                                                   : Behaviour::kSkipsLateUpdate;
    // `slots` below is a reference into hookSlots_, so a rebuild during an outer pass would change
    // the list being walked; a nested pass makes do with the stale one.
    if (hookSlotsStale_ && stepping_ == 0) rebuildHookSlots();
    const std::vector<uint32_t>& slots = hookSlots_[static_cast<int>(h)];
    ++stepping_;
    // Behaviours added meanwhile wait for the next frame; removed ones leave an empty slot.
    const size_t n = slots.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[slots[i]];
        // Tested for each behaviour at its turn, since a hook earlier in this pass may have
        // disabled or destroyed it.
        if (!b || !b->started_ || !b->enableCalled_ || (b->skipsHooks_ & skipBit)) continue;
        try {
            (b->*fn)();
            // The call itself can set the skip bit; the next rebuild then leaves the behaviour out
            // of this hook's list.
            if (b->skipsHooks_ & skipBit) hookSlotsStale_ = true;
        } catch (const std::exception& e) {
            log::error("'" + b->gameObject().name() + "' " + name + " failed: " + e.what());
        } catch (...) {
            log::error("'" + b->gameObject().name() + "' " + name + " failed");
        }
    }
    --stepping_;
}

void World::step(float dt) {
    if (inFrame_) {
        log::error("World::step called from inside a frame; ignored");
        return;
    }
    // An infinite frame would run fixed steps for ever; a NaN or negative one has no meaning.
    if (!std::isfinite(dt) || dt < 0) {
        log::error("A frame time of " + std::to_string(dt) + " s is not a finite number of 0 or more; the frame takes no time");
        dt = 0;
    }
    OwnStep own(*this);
    inFrame_ = true;
    time_.inFrame = true;
    time_.prevTime = time_.time;
    time_.prevUnscaledTime = time_.unscaledTime;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;

    // Latched once over the frame's span of unscaled time, so input goes on while the game is
    // paused.
    input_.latch(time_.prevUnscaledTime, time_.unscaledTime);
    runPendingStarts();

    const double fixedStep = time_.fixedDeltaTime;
    // At least one step is allowed, even when a single step is longer than the limit.
    const int maxSteps = std::max(1, static_cast<int>(Time::kMaxFixedTimePerFrame / fixedStep));
    // A frame too far behind (a stall, a debugger) would take ever longer to catch up: as a game
    // does, the physics skips what it cannot step.
    const double behind = time_.time - time_.fixedTime;
    if (time_.timeScale > 0 && behind > (maxSteps + 1) * fixedStep) {
        // Only whole steps are dropped. With a step of 0.25 s, maxSteps 2 and 1.6 s behind, the
        // 0.75 s limit is passed and dropped is 1.1 s; four whole steps fit, so fixedTime moves on
        // by 1.0 s. Of the 0.6 s left, two steps run and 0.1 s carries over.
        const double dropped = behind - maxSteps * fixedStep;
        time_.fixedTime += std::floor(dropped / fixedStep) * fixedStep;
        if (!droppedPhysicsTime_)
            log::warning("Physics fell behind: " + std::to_string(dropped) + " s of game time dropped (at most " +
                         std::to_string(maxSteps) + " steps of " + std::to_string(fixedStep) +
                         " s a frame; later drops are not reported)");
        droppedPhysicsTime_ = true;
    }
    // The small tolerance keeps rounding error from putting off a step that is just due. timeScale
    // is read again each time, so a hook that pauses the game ends the loop.
    while (time_.timeScale > 0 && time_.fixedTime + fixedStep <= time_.time + 1e-7) {
        time_.fixedTime += fixedStep;
        time_.inFixedStep = true;
        // Objects made in the previous fixed step, or in its physics, get their onStart before
        // their first onFixedUpdate.
        runPendingStarts();
        runHook(Hook::FixedUpdate);
        if (physics_) {
            try {
                physics_->step(static_cast<float>(fixedStep));
            } catch (const std::exception& e) {
                log::error(std::string("Physics step failed: ") + e.what());
            }
        }
        time_.inFixedStep = false;
    }

    // The last start pass before the update hooks. What is made from onUpdate onward starts next
    // frame, or with a scene load at this one's end, and until then runHook passes it over.
    runPendingStarts();
    runHook(Hook::Update);
    // Pointer and navigation services run here, so a click's effects come after onUpdate but
    // before routines, timed calls and onLateUpdate.
    runFrameServices(FramePhase::AfterUpdate);
    routines_.run(false);
    runFrameServices(FramePhase::Tweens);
    calls_.run(time_.time, time_.unscaledTime);
    runHook(Hook::LateUpdate);
    runFrameServices(FramePhase::Draw);
    paint();

    time_.inEndOfFrame = true;
    // The second routine pass, for those waiting on the end of the frame: it runs after painting
    // and before anything is destroyed.
    routines_.run(true);
    time_.inEndOfFrame = false;

    runDestroys();
    if (hasPendingLoad_) {
        // The request is taken out before the load, so a loadScene or loadSceneAsync made by the
        // new scene's hooks stands for the next frame and is not wiped.
        hasPendingLoad_ = false;
        std::string name = pendingLoad_;
        std::vector<std::shared_ptr<AsyncLoad::State>> waiting;
        waiting.swap(pendingAsync_);
        doLoadScene(name);
        // Every waiting handle is finished by this load, including one whose scene name a later
        // request replaced.
        for (auto& a : waiting) a->done = true;
        // Whatever the new scene's hooks marked for destruction, such as a duplicate singleton,
        // goes before its first frame.
        runDestroys();
    }
    // Comes last, when no hook, routine or service of this frame is still running on the freed
    // objects.
    freeGraveyard();
    std::erase_if(frameServices_, [](const ServiceEntry& e) { return e.service == nullptr; });

    time_.frameCount++;
    time_.inFrame = false;
    inFrame_ = false;
}

// ---------------------------------------------------------------------------------------------
// Drawing

Camera* World::mainCamera() const {
    for (const Ref<Camera>& r : cameras_)
        if (Camera* c = r.get(); c && c->isActiveAndEnabled() && !c->gameObject().destroyed()) return c;
    return nullptr;
}

const DrawList& World::buildDrawList() {
    std::erase_if(cameras_, [](const Ref<Camera>& r) { return !r; });
    // The list the renderer still holds stays as it was; the other one is refilled.
    if (drawBuilt_.use_count() > 1) std::swap(drawBuilt_, drawSpare_);
    // Reached while the spare is held as well: a new list is made, so neither of the lists in use
    // changes under its reader.
    if (drawBuilt_.use_count() > 1) drawBuilt_ = std::make_shared<DrawList>();
    drawRegistry_.build(*drawBuilt_, mainCamera(), time_.frameCount);
    drawBuilt_->scenePictures.clear();
    // The pictures are named in one list per load. The vector is cleared after the move because a
    // moved-from vector's contents are unspecified.
    if (scenePicturesDue_) {
        scenePicturesDue_ = false;
        drawBuilt_->scenePictures = std::move(scenePictures_);
        scenePictures_.clear();
    }
    if (auto* overlay = findService<AdvertOverlay>()) drawBuilt_->advert = overlay->showing();
    if (auto* navigation = findService<ui::Navigation>()) drawBuilt_->focus = navigation->focusRect();
    return *drawBuilt_;
}

// Once per scene load, so walking every object is the load's cost, not a frame's.
void World::collectScenePictures(std::vector<PictureUse>& out) const {
    for (const SpriteRenderer* r : findObjectsOfType<SpriteRenderer>(true))
        if (ImageId id = r->sprite.get().image())
            out.push_back({id, std::fabs(r->drawnSize().y * r->transform().lossyScale().y), false});
    for (const ui::Image* i : findObjectsOfType<ui::Image>(true))
        if (ImageId id = i->sprite.image()) {
            // The height here is the screen rectangle's, whereas a sprite's is its drawn size
            // times its scale; the last field tells the two apart. fabs keeps a mirrored picture's
            // height positive.
            const RectTransform* r = i->rectTransform();
            out.push_back({id, r ? std::fabs(r->screenRect().height) : 0.0f, true});
        }
}

void World::paint() {
    Platform* p = platform_;
    if (!p || !p->renderer) return;
    buildDrawList();
    try {
        // The renderer gets the shared pointer and may keep it after the call; the use counts in
        // buildDrawList look for exactly that.
        p->renderer->paint(drawBuilt_);
    } catch (const std::exception& e) {
        log::error(std::string("Drawing the frame failed: ") + e.what());
    }
}

// Builds into a list of its own, leaving drawBuilt_ and the pictures still due untouched.
DrawList World::drawListAfresh() {
    DrawList list;
    drawRegistry_.buildAfresh(list, mainCamera(), time_.frameCount);
    if (auto* overlay = findService<AdvertOverlay>()) list.advert = overlay->showing();
    if (auto* navigation = findService<ui::Navigation>()) list.focus = navigation->focusRect();
    return list;
}

std::shared_ptr<const DrawList> World::drawList() {
    // Inside a frame the last list built is returned as it is; between frames it is built anew, so
    // changes made since the last step show.
    if (!inFrame_) buildDrawList();
    return drawBuilt_;
}

}  // namespace engine
