// The engine instance: owns the objects, the scenes, the clocks, the routines and the scheduled
// calls, and runs the frame. One per process in the game; tests make and drop their own.
//
// One frame (step):
//   1. input latched
//   2. pending onStart hooks
//   3. fixed steps (accumulated game time; none at time scale 0): onFixedUpdate, physics step
//   4. onUpdate; then AfterUpdate frame services
//   5. routines waiting on time, a frame or a test
//   6. Tweens frame services; scheduled and delayed calls
//   7. onLateUpdate; Draw frame services
//   8. routines waiting for the end of the frame
//   9. deferred destroys; a pending scene load
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/Action.h"
#include "engine/Analytics.h"
#include "engine/AudioListener.h"
#include "engine/DrawList.h"
#include "engine/DrawRegistry.h"
#include "engine/FrameService.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PhysicsHook.h"
#include "engine/ProgramServices.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/TimedCalls.h"

namespace engine {

class Camera;
class PreferenceStore;
class Settings;

// A template (prefab): builds components and children on a fresh object.
using Template = std::function<void(GameObject&)>;
using SceneBuilder = std::function<void(World&)>;

// A handle to an asynchronous scene load; copies share one state, which lives as long as a copy
// does (the World keeps it only while the load is pending).
class AsyncLoad {
public:
    bool isDone() const { return state_->done; }
    float progress() const { return state_->done ? 1.0f : 0.0f; }
    const std::string& sceneName() const { return state_->scene; }

private:
    friend class World;
    struct State {
        std::string scene;
        bool done = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class RoutineScheduler {
public:
    RoutineHandle start(Behaviour& owner, Routine r);
    void stop(const RoutineHandle& h);
    void stopAll(Behaviour& owner);
    // Resumes the routines whose wait is over; `endOfFrame` selects the end-of-frame waiters.
    void run(bool endOfFrame);
    size_t count() const;
    void clear();

private:
    void resume(RoutineTask& t);
    void finish(RoutineTask& t);
    void compact();
    std::vector<std::shared_ptr<RoutineTask>> tasks_;
    int depth_ = 0;
    size_t dead_ = 0;
};

class World {
public:
    // With the program's installed services (see ProgramServices.h).
    World();
    // With the given ones, which must outlive the world (a settings object is required).
    explicit World(const ProgramServices& program);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world whose step (or scene load) is running; outside every world's own step (a test's
    // body, a command between frames) the latest world made that has not ended. Aborts, with an
    // error, when there is none. The static clocks (Time) and pointer (Input) read this world's,
    // so code in a behaviour reads its own world's even while another world exists.
    static World& current();
    static World* currentOrNull();

    // Objects.
    GameObject& createObject(std::string name, Transform* parent = nullptr);
    GameObject& instantiate(const Template& t, Transform* parent = nullptr);
    GameObject& instantiate(const Template& t, Vector3 position, float rotationZ, Transform* parent = nullptr);
    // Destroys at the end of this frame, or `delay` seconds of game time from now.
    void destroy(GameObject& o, float delay = 0);
    void destroy(Component& c, float delay = 0);
    void destroyImmediate(GameObject& o);
    void destroyImmediate(Component& c);
    // Keeps the object's root (and so the object) alive across scene loads.
    void dontDestroyOnLoad(GameObject& o);

    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (!o || o->destroyed_ || (!includeInactive && !o->activeInHierarchy_)) continue;
            if (auto* t = o->template getComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (!o || o->destroyed_ || (!includeInactive && !o->activeInHierarchy_)) continue;
            o->template collect<T>(out);
        }
        return out;
    }
    GameObject* find(std::string_view name) const;  // first active object of that name
    std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
    size_t objectCount() const;  // live objects in all scenes

    // Scenes.
    void registerScene(std::string name, SceneBuilder build);
    bool hasScene(std::string_view name) const;
    // Inside a frame the load happens at its end; outside one, at once. Unknown names log an
    // error and change nothing.
    void loadScene(std::string_view name);
    // Done at the end of the current frame (of the next one when called outside a frame).
    AsyncLoad loadSceneAsync(std::string_view name);
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    const std::string& activeSceneName() const { return active_->name(); }
    // Scenes held: the persistent one and the active one (an unloaded scene is dropped).
    size_t sceneCount() const { return scenes_.size(); }
    Action<std::string_view> sceneLoaded;  // after each load: after the creation hooks, before onStart

    // Frame.
    void step(float dt);
    bool inFrame() const { return inFrame_; }
    // A scene load (with the unload of the scene before it) is under way.
    bool loading() const { return loading_; }
    // What went wrong building the scenes loaded so far: a builder, template or creation or start
    // hook that threw during a load, or a part that reported it could not be built. A program that
    // runs a scene for its output (a headless run, a screenshot) stops on the first, rather than
    // go on with half a scene. Each is logged as an error when it happens too.
    const std::vector<std::string>& sceneFaults() const { return sceneFaults_; }
    void reportSceneFault(std::string what);
    Input& input() { return input_; }
    Time& time() { return timeApi_; }
    Time::State& timeState() { return time_; }
    RoutineScheduler& routines() { return routines_; }
    TimedCallService& timedCalls() { return calls_; }

    // The program's services this world was handed (they outlive it).
    Settings& settings() const { return *settings_; }
    PreferenceStore& preferences() const { return *preferences_; }
    // The platform the world runs on; none when the program chose none.
    Platform* platform() const { return platform_; }
    const ProgramServices& program() const { return program_; }
    // The world's own, gone with it: its random source (seeded from its settings when it is
    // made), its analytics log and its listener volume.
    Random& random() { return random_; }
    Analytics& analytics() { return analytics_; }
    AudioListener& listener() { return listener_; }

    // The screen this world is shown on, in pixels: from the settings window.width x
    // window.height (540 x 960) until the window backend or a test sets it.
    Vector2 screenSize() const { return screenSize_; }
    void setScreenSize(Vector2 size) { screenSize_ = size; }

    // Drawing. The first camera made that is enabled on an active object: the scene's camera.
    Camera* mainCamera() const;
    // What the world shows now (see DrawList.h). Each frame builds it at the drawing place when
    // the program's platform has a renderer, and hands it over; outside a frame this builds it
    // afresh.
    std::shared_ptr<const DrawList> drawList();
    // The same list made from the drawings alone, keeping nothing from earlier frames (what the
    // kept one must equal).
    DrawList drawListAfresh();
    size_t drawingCount() const { return drawRegistry_.size(); }
    // The canvases shown now, back to front (see DrawRegistry::canvasesInDrawOrder).
    std::vector<Drawn*> canvasesInDrawOrder() const { return drawRegistry_.canvasesInDrawOrder(); }

    void setPhysicsHook(PhysicsHook* hook) { physics_ = hook; }
    PhysicsHook* physicsHook() const { return physics_; }
    void addFrameService(FrameService* s, FramePhase phase = FramePhase::AfterUpdate);
    void removeFrameService(FrameService* s);

    // Per-world services of later kinds (tweens, physics, audio, UI): made on first use with
    // T(World&), destroyed after every object when the world ends, in reverse order of making.
    template <class T>
    T& service() {
        auto it = services_.find(std::type_index(typeid(T)));
        if (it != services_.end()) return *static_cast<T*>(it->second.get());
        auto holder = std::shared_ptr<void>(new T(*this), [](void* p) { delete static_cast<T*>(p); });
        T& ref = *static_cast<T*>(holder.get());
        services_.emplace(std::type_index(typeid(T)), holder);
        serviceOrder_.push_back(holder);
        return ref;
    }
    template <class T>
    T* findService() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

private:
    friend class GameObject;
    friend class Transform;
    friend class Behaviour;

    enum class Hook { FixedUpdate, Update, LateUpdate };

    GameObject& makeObject(std::string name, Transform* parent);
    void collectScenePictures(std::vector<PictureUse>& out) const;
    void prepareScenePictures();
    GameObject& buildFromTemplate(const Template& t, Transform* parent);
    template <class T>
    void destroyLater(T& target, float delay);
    void attachComponent(GameObject& o, Component& c);
    void awaken(Behaviour& b);
    void enableBehaviour(Behaviour& b);
    void disableBehaviour(Behaviour& b);
    void behaviourEnabledChanged(Behaviour& b, bool now);
    void hierarchyActivationChanged(GameObject& root);
    void beginBatch();
    void endBatch();
    void runPendingStarts();
    void runHook(Hook h);
    void runFrameServices(FramePhase phase);
    void runDestroys();
    void destroySubtree(GameObject& o);
    void destroyComponentNow(Component& c);
    void removeFromStepping(Behaviour& b);
    void compactBehaviours();
    void rebuildHookSlots();
    void doLoadScene(const std::string& name);
    void unloadActive();
    void freeGraveyard();
    void dropUnloadedScenes();
    void setSceneOfSubtree(GameObject& o, Scene* s);
    bool callHook(Behaviour& b, void (Behaviour::*fn)(), const char* hookName);
    const DrawList& buildDrawList();
    void paint();

    ProgramServices program_;
    Settings* settings_;
    PreferenceStore* preferences_;
    Platform* platform_;
    Time::State time_;
    Time timeApi_;
    Random random_{0};
    Analytics analytics_;
    AudioListener listener_;
    Input input_;
    RoutineScheduler routines_;
    TimedCallService calls_;
    PhysicsHook* physics_ = nullptr;
    struct ServiceEntry {
        FrameService* service;
        FramePhase phase;
    };
    std::vector<ServiceEntry> frameServices_;

    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    std::map<std::string, SceneBuilder, std::less<>> builders_;
    std::vector<std::shared_ptr<AsyncLoad::State>> pendingAsync_;
    std::string pendingLoad_;
    bool hasPendingLoad_ = false;
    bool loading_ = false;
    bool scenePicturesDue_ = false;  // a scene loaded since the last draw list
    std::vector<PictureUse> scenePictures_;  // collected as it loaded, for its first draw list
    std::vector<std::string> sceneFaults_;

    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order, holes for destroyed
    size_t objectHoles_ = 0;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Ref<GameObject>> componentHoleObjects_;
    std::vector<Behaviour*> behaviours_;  // stepping list in creation order, holes for removed
    size_t behaviourHoles_ = 0;
    // Indexed by Hook: slots of behaviours_ whose step of that kind does something.
    std::vector<uint32_t> hookSlots_[3];
    bool hookSlotsStale_ = true;
    int stepping_ = 0;
    bool droppedPhysicsTime_ = false;  // warned once per world
    std::vector<Ref<Behaviour>> pendingStart_;
    std::vector<Ref<Behaviour>> batch_;
    int batchDepth_ = 0;
    std::vector<Ref<GameObject>> pendingDestroy_;
    std::vector<Ref<Component>> pendingComponentDestroy_;
    bool inFrame_ = false;

    std::map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<std::shared_ptr<void>> serviceOrder_;

    Vector2 screenSize_;
    DrawRegistry drawRegistry_;
    std::vector<Ref<Camera>> cameras_;
    // Two lists in turn: the renderer may keep the one it was given while the next is built.
    std::shared_ptr<DrawList> drawBuilt_ = std::make_shared<DrawList>();
    std::shared_ptr<DrawList> drawSpare_ = std::make_shared<DrawList>();
    uint64_t nextObjectId_ = 1;

    // Makes this world the current one for a scope of its own work.
    struct OwnStep {
        explicit OwnStep(World& world);
        ~OwnStep();
        OwnStep(const OwnStep&) = delete;
        OwnStep& operator=(const OwnStep&) = delete;
    };
    static void pointFacades();
    void endEverything();
};

// Shorthands on the current world, for game code.
inline GameObject& instantiate(const Template& t, Transform* parent = nullptr) {
    return World::current().instantiate(t, parent);
}
inline GameObject& instantiate(const Template& t, Vector3 position, float rotationZ, Transform* parent = nullptr) {
    return World::current().instantiate(t, position, rotationZ, parent);
}
inline void destroy(GameObject& o, float delay = 0) { World::current().destroy(o, delay); }
inline void destroy(Component& c, float delay = 0) { World::current().destroy(c, delay); }
inline void dontDestroyOnLoad(GameObject& o) { World::current().dontDestroyOnLoad(o); }
template <class T>
T* findObjectOfType(bool includeInactive = false) {
    return World::current().findObjectOfType<T>(includeInactive);
}

}  // namespace engine
