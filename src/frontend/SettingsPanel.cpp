/*
 * Shows setting rows and changes them by key. Flip handles the two-state kinds and Step the
 * numeric ones; each finds its row, makes the change, refreshes the texts and only then raises
 * changed, so a listener already finds the new value. Sound goes through the SoundManager and the
 * preference store, while the other kinds live in the settings. The labels are read afresh on each
 * update, so they need no notice of changes made elsewhere.
 */
#include "frontend/SettingsPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/TagsAndKeys.h"
#include "engine/AudioBackend.h"
#include "engine/Canvas.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "music/SoundManager.h"

namespace {

struct Range {
    double min, max, step;
};

Range rangeOf(SettingsPanel::Kind kind) {
    switch (kind) {
        case SettingsPanel::Kind::Volume: return {0, 1, 0.1};
        case SettingsPanel::Kind::OffsetMs: return {-500, 500, 5};
        case SettingsPanel::Kind::TextScale: return {1, 1.5, 0.1};
        // Sound and Switch end up here, but Step turns them away before it asks for a range.
        default: return {0, 1, 1};
    }
}

bool muted(const engine::World& world) {
    return world.preferences().getInt(TagsAndKeys::MUTED_GAME) != 0;
}

}  // namespace

void SettingsPanel::Open() {
    if (auto* p = panel.get()) p->setActive(true);
    refresh();
}

void SettingsPanel::Close() {
    if (auto* p = panel.get()) p->setActive(false);
}

const SettingsPanel::Row* SettingsPanel::row(const std::string& key) const {
    // A Sound row answers to kSoundKey whatever its own key says. The first match wins, and the
    // pointer leads into rows, so it holds only until that list changes.
    for (const Row& r : rows)
        if ((r.kind == Kind::Sound ? std::string(kSoundKey) : r.key) == key) return &r;
    return nullptr;
}

std::string SettingsPanel::ValueText(Kind kind, double value) {
    char buf[32];
    switch (kind) {
        case Kind::Sound:
        case Kind::Switch: return value != 0 ? "ON" : "OFF";
        case Kind::Volume:
        // Rounded before the cast, because 0.29 * 100 falls just under 29 in binary and would read
        // 28%.
        case Kind::TextScale: std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(std::lround(value * 100))); break;
        case Kind::OffsetMs: {
            const long ms = std::lround(value);
            // A minus sign comes with the number itself, so only the plus is added: 15 reads "+15
            // ms", 0 reads "0 ms".
            std::snprintf(buf, sizeof buf, ms > 0 ? "+%ld ms" : "%ld ms", ms);
            break;
        }
    }
    return buf;
}

void SettingsPanel::Flip(const std::string& key) {
    const Row* r = row(key);
    if (!r) return;
    if (r->kind == Kind::Sound) {
        if (SoundManager* player = SoundManager::of(world())) {
            if (muted(world()))
                player->UnMute();
            else
                player->Mute();
        }
    } else if (r->kind == Kind::Switch) {
        write(r->key, world().settings().getBool(r->key) ? "false" : "true");
    } else {
        return;
    }
    refresh();
    changed.invoke(key);
}

// A direction of 0 counts as down, as only values above 0 step up.
void SettingsPanel::Step(const std::string& key, int direction) {
    const Row* r = row(key);
    if (!r || r->kind == Kind::Sound || r->kind == Kind::Switch) return;
    const Range range = rangeOf(r->kind);
    const double now = world().settings().getNumber(r->key);
    // On the step grid, so that tenths stay tenths after many presses.
    const double steps = std::round(now / range.step) + (direction > 0 ? 1 : -1);
    // A value between steps is first moved to the nearest one: a volume of 0.73 stepped up goes to
    // 7, then 8, and gives 0.8.
    const double next = std::clamp(steps * range.step, range.min, range.max);
    // Cuts the binary tail: 6 * 0.1 comes out as 0.6000000000000001, and 0.6 is what gets compared
    // and stored.
    const double rounded = std::round(next * 1000) / 1000;
    // At the end of a range the clamp gives the present value back, so nothing is written and
    // changed is not raised.
    if (rounded == now) return;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", rounded);
    write(r->key, buf);
    apply(*r, rounded);
    refresh();
    changed.invoke(key);
}

void SettingsPanel::write(const std::string& key, const std::string& jsonValue) {
    engine::Settings& settings = world().settings();
    bool stored = true;
    try {
        if (jsonValue == "true" || jsonValue == "false")
            settings.storeBool(key, jsonValue == "true");
        else
            settings.storeNumber(key, std::stod(jsonValue));
    } catch (const engine::SettingsError& e) {
        stored = false;
        engine::log::error("Settings: " + key + " could not be saved (" + e.what() + "); it holds until the game closes");
    }
    // An override (a test's, or a file that could not take it) would hide the file's new value.
    if (!stored || settings.overrideOf(key)) settings.set(key, jsonValue);
}

// Brings the running sound, audio device or canvases in line with a stepped number. Step calls it
// after write, which matters for ApplyVolumes: it is handed no value and has to find the new one
// itself.
void SettingsPanel::apply(const Row& r, double value) {
    engine::World& w = world();
    if (r.kind == Kind::Volume) {
        if (SoundManager* player = SoundManager::of(w)) player->ApplyVolumes();
    } else if (r.kind == Kind::OffsetMs) {
        if (engine::AudioBackend* device = engine::audioBackend(w)) device->setOffsetMs(value);
    } else if (r.kind == Kind::TextScale) {
        for (engine::Canvas* c : w.findObjectsOfType<engine::Canvas>(true)) c->textScale = static_cast<float>(value);
    }
}

void SettingsPanel::refresh() {
    const engine::Settings& settings = world().settings();
    for (const Row& r : rows) {
        auto* text = r.value.get();
        if (!text) continue;
        double v = 0;
        if (r.kind == Kind::Sound)
            v = muted(world()) ? 0 : 1;
        else if (r.kind == Kind::Switch)
            v = settings.getBool(r.key) ? 1 : 0;
        else
            v = settings.getNumber(r.key);
        text->text = ValueText(r.kind, v);
    }
}

// The calibration, or another panel, may change a value while this one is open.
void SettingsPanel::onUpdate() { refresh(); }
