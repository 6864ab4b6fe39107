/*
 * Works out which buttons and toggles can be pressed and carries a focus among them. Each query
 * reads the live world: candidates are found by type and then filtered, for the most part by a
 * raycast at their centre. The one thing remembered between frames is a reference to the focused
 * widget, and it is tested again on each read. Once per frame a pointer press clears it, then the
 * frame's commands are applied in turn. Directional moves choose by geometry, Next and Previous
 * walk the reading order, and Press and Back end in a click.
 */
#include "engine/UiNavigation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ScrollView.h"
#include "engine/Toggle.h"
#include "engine/UiPointerEvents.h"
#include "engine/World.h"

namespace engine::ui {
namespace {

// Gives nothing for a widget without a RectTransform or with no area, which keeps such widgets out
// of the candidate lists below.
std::optional<Rect> rectOf(const Behaviour& widget) {
    auto* r = widget.gameObject().getComponent<RectTransform>();
    if (!r) return std::nullopt;
    Rect rect = r->screenRect();
    if (rect.width <= 0 || rect.height <= 0) return std::nullopt;
    return rect;
}

// A null pointer gives false, since dynamic_cast of null is null.
bool clickable(Behaviour* b) {
    if (auto* button = dynamic_cast<Button*>(b)) return button->canClick();
    if (auto* toggle = dynamic_cast<Toggle*>(b)) return toggle->canClick();
    return false;
}

void click(Behaviour* b) {
    if (auto* button = dynamic_cast<Button*>(b)) button->click();
    else if (auto* toggle = dynamic_cast<Toggle*>(b)) toggle->click();
}

// A widget counts when a press at its centre would reach it: nothing lies over it.
bool reachableNow(Behaviour* b) {
    // The cheap test comes before the raycast. A label or icon drawn as a child of the widget does
    // not hide it, because clickTargetAt climbs from the front graphic to its handler.
    if (!b || !clickable(b)) return false;
    auto rect = rectOf(*b);
    return rect && PointerEvents::clickTargetAt(rect->center()) == b;
}

// The widgets passed in have already had a rectangle; the default Rect only keeps an empty
// optional from being read.
Vector2 centreOf(Behaviour* b) { return rectOf(*b).value_or(Rect{}).center(); }

// The search starts at the parent, so a scroll view on the widget's own object does not count. The
// nearest active one wins.
ScrollView* scrollViewAround(Behaviour* b) {
    for (Transform* t = b->transform().parent(); t; t = t->parent())
        if (auto* sv = t->gameObject().getComponent<ScrollView>(); sv && sv->isActiveAndEnabled()) return sv;
    return nullptr;
}

// Needs a scroll view whose content is set; widgetsOfList checks that first.
bool inside(Behaviour* b, ScrollView* sv) {
    for (Transform* t = b->transform().parent(); t; t = t->parent())
        if (t == &sv->content->transform()) return true;
    return false;
}

// The widgets of a list (a scroll view's content), those scrolled out of sight included.
std::vector<Behaviour*> widgetsOfList(World& world, ScrollView* sv) {
    std::vector<Behaviour*> out;
    if (!sv || !sv->content) return out;
    // Asks for clickable and not reachableNow: the viewport clips raycasts, so that test would
    // drop the very widgets this list is meant to include.
    auto add = [&](Behaviour* b) {
        if (clickable(b) && rectOf(*b) && inside(b, sv)) out.push_back(b);
    };
    for (Button* b : world.findObjectsOfType<Button>()) add(b);
    for (Toggle* t : world.findObjectsOfType<Toggle>()) add(t);
    return out;
}

// Screen y grows upward here, which agrees with reachable() putting the larger y first.
Vector2 directionOf(NavigationCommand c) {
    switch (c) {
        case NavigationCommand::Up: return {0, 1};
        case NavigationCommand::Down: return {0, -1};
        case NavigationCommand::Left: return {-1, 0};
        case NavigationCommand::Right: return {1, 0};
        default: return {0, 0};
    }
}

// The nearest widget lying in `dir` from `from` (within 60 degrees of it), straight lines first.
Behaviour* nearestToward(Behaviour* from, Vector2 dir, const std::vector<Behaviour*>& all) {
    const Vector2 at = centreOf(from);
    Behaviour* best = nullptr;
    float bestScore = std::numeric_limits<float>::infinity();
    for (Behaviour* b : all) {
        if (b == from) continue;
        const Vector2 d = centreOf(b) - at;
        // With `dir` of length 1, the dot product is the distance forward and the cross product
        // the distance sideways.
        const float along = d.x * dir.x + d.y * dir.y;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // 1.75 is about the tangent of 60 degrees, and the half pixel shuts out widgets level with
        // the start. Going Up, one at offset (30, 100) has along 100 and across 30, so it scores
        // 160 and loses to one at (0, 150), which scores 150.
        if (along <= 0.5f || across > along * 1.75f) continue;
        const float score = along + 2 * across;
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    return best;
}

// Where the focus starts: the widget nearest the middle of the screen.
Behaviour* startingPoint(World& world, const std::vector<Behaviour*>& all) {
    Vector2 mid{};
    bool any = false;
    for (Canvas* c : world.findObjectsOfType<Canvas>())
        if (c->isEnabled() && c->isRoot())
            if (auto* r = c->gameObject().getComponent<RectTransform>()) {
                mid = r->screenRect().center();
                any = true;
                break;
            }
    // With no usable root canvas the first widget's own centre is the middle, so that widget is at
    // distance 0 and is chosen.
    if (!any && !all.empty()) mid = centreOf(all.front());
    Behaviour* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Behaviour* b : all)
        if (float d = Vector2::distance(centreOf(b), mid); d < bestDistance) {
            bestDistance = d;
            best = b;
        }
    return best;
}

}  // namespace

// The world keeps a bare pointer to the service, so the destructor has to take it out again.
Navigation::Navigation(World& world) : world_(world) { world_.addFrameService(this, FramePhase::AfterUpdate); }

Navigation::~Navigation() { world_.removeFrameService(this); }

std::vector<Behaviour*> Navigation::reachable(World& world) {
    std::vector<Behaviour*> out;
    for (Canvas* c : world.findObjectsOfType<Canvas>())
        if (c->isEnabled() && c->isRoot()) c->refresh();
    for (Button* b : world.findObjectsOfType<Button>())
        if (reachableNow(b)) out.push_back(b);
    for (Toggle* t : world.findObjectsOfType<Toggle>())
        if (reachableNow(t)) out.push_back(t);
    std::stable_sort(out.begin(), out.end(), [](Behaviour* a, Behaviour* b) {
        Vector2 pa = centreOf(a), pb = centreOf(b);
        // Rows are told apart by more than a few pixels; within a row, left first.
        if (std::fabs(pa.y - pb.y) > 8) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return out;
}

Behaviour* Navigation::backTarget(World& world) {
    // What "back" means on a panel: close it, resume, put it off; on a screen: back, or home.
    static constexpr std::array<std::string_view, 5> kBackNames = {"CloseButton", "ResumeButton", "LaterButton",
                                                                    "BackButton", "HomeButton"};
    const std::vector<Behaviour*> all = reachable(world);
    // The names are the outer loop, so their order is the priority: a close button anywhere on the
    // screen beats a back button that comes earlier in reading order.
    for (std::string_view suffix : kBackNames)
        for (Behaviour* b : all) {
            const std::string& name = b->gameObject().name();
            // Matches the end of the name. "SettingsCloseButton" has 19 characters and the suffix
            // 11, so the comparison starts at 8. The length test comes first because the unsigned
            // subtraction would wrap on a shorter name.
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                return b;
        }
    return nullptr;
}

// focus_ is left as it is while the widget is covered or cannot be clicked, so the focus shows
// again once the widget can be pressed, unless it was moved or dropped meanwhile. Each call costs
// a raycast.
Behaviour* Navigation::focus() const {
    Behaviour* f = focus_.get();
    return reachableNow(f) ? f : nullptr;
}

std::optional<Rect> Navigation::focusRect() const {
    Behaviour* f = focus();
    return f ? rectOf(*f) : std::nullopt;
}

void Navigation::apply(NavigationCommand command) {
    Behaviour* f = focus();
    switch (command) {
        case NavigationCommand::Up:
        case NavigationCommand::Down:
        case NavigationCommand::Left:
        case NavigationCommand::Right: {
            const std::vector<Behaviour*> all = reachable(world_);
            // Within a list the move stays in it while it can, going on to what is scrolled out of
            // sight (and scrolling it in); past its end it leaves the list.
            Behaviour* next = nullptr;
            if (ScrollView* list = f ? scrollViewAround(f) : nullptr)
                next = nearestToward(f, directionOf(command), widgetsOfList(world_, list));
            if (!next) next = f ? nearestToward(f, directionOf(command), all) : startingPoint(world_, all);
            if (!next) break;
            // A widget chosen out of sight fails the raycast in focus(), so its list has to scroll
            // for the focus to hold.
            if (ScrollView* around = scrollViewAround(next))
                if (auto rect = rectOf(*next)) around->scrollToShow(*rect);
            focus_ = next;
            break;
        }
        case NavigationCommand::Next:
        case NavigationCommand::Previous: {
            const std::vector<Behaviour*> all = reachable(world_);
            if (all.empty()) break;
            auto at = std::find(all.begin(), all.end(), f);
            const long n = static_cast<long>(all.size());
            // Without a focus in the list, Next starts at -1 and lands on 0, while Previous starts
            // at 0 and lands on n - 1. Adding n - 1 instead of subtracting 1 keeps the left side
            // of % from going negative: with 4 widgets, Previous from 0 gives 3 % 4 = 3.
            long i = at == all.end() ? (command == NavigationCommand::Next ? -1 : 0) : at - all.begin();
            i = (i + (command == NavigationCommand::Next ? 1 : n - 1)) % n;
            focus_ = all[static_cast<size_t>(i)];
            break;
        }
        case NavigationCommand::Press:
            // With nothing focused, the first press shows what the next one would press.
            if (f) click(f);
            else if (Behaviour* start = startingPoint(world_, reachable(world_))) focus_ = start;
            break;
        case NavigationCommand::Back:
            if (Behaviour* back = backTarget(world_)) click(back);
            break;
    }
}

void Navigation::onFrame(float) {
    // Comes before the commands, so a Press in the same frame finds no focus and only places one.
    if (Input::pointerDown()) focus_ = nullptr;
    for (NavigationCommand c : Input::navigation()) apply(c);
}

}  // namespace engine::ui
