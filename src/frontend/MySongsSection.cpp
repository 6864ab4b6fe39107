/*
 * Keeps the player's song cards in step with the data folder and runs one import at a time beside
 * the menu. The list is rebuilt whole whenever a song is added or removed, so the cards hold no
 * state worth keeping beyond an unanswered remove question. Card presses go through the world's
 * serving section, which finds songs by id. The import object doubles as the panel's state: absent
 * means the invitation to drop a file, running means progress, and a finished one stays until the
 * panel is closed or reopened so that its result can be read.
 */
#include "frontend/MySongsSection.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "common/WorldInstance.h"
#include "engine/FileDrops.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "frontend/OwnSongRun.h"

// Also withdraws an unanswered remove question, so a card filled again starts from its first
// press. The song's id goes into the object names to tell one card's buttons from another's.
void MySongCard::Show(const import::MySong& song, const std::string& best) {
    songId = song.id;
    removeAsked = false;
    if (auto* t = titleText.get()) t->text = song.title;
    if (auto* t = detailText.get())
        t->text = (song.artist.empty() ? std::string() : song.artist + "  \u00b7  ") + MySongsSection::Details(song);
    if (auto* t = bestText.get()) t->text = best;
    if (auto* t = removeText.get()) t->text = "REMOVE";
    gameObject().setName("MySong_" + song.id);
    if (auto* b = playButton.get()) b->gameObject().setName("MySongPlay_" + song.id);
    if (auto* b = removeButton.get()) b->gameObject().setName("MySongRemove_" + song.id);
}

void MySongCard::OnPlay() {
    if (MySongsSection* s = MySongsSection::of(world())) s->Play(songId);
}

void MySongCard::OnRemove() {
    if (!removeAsked) {
        removeAsked = true;
        if (auto* t = removeText.get()) t->text = "SURE?";
        return;
    }
    // Removing rebuilds the list, which destroys this card as well, so nothing may touch the card
    // after this call.
    if (MySongsSection* s = MySongsSection::of(world())) s->Remove(songId);
}

MySongsSection* MySongsSection::of(const engine::World& world) { return WorldInstance<MySongsSection>::in(world); }

// Rounds to whole seconds before splitting them, so the seconds part cannot show 60: 119.7 s
// becomes 120 and reads 2:00, and 125.4 s reads 2:05.
std::string MySongsSection::Details(const import::MySong& song) {
    char text[64];
    const long seconds = std::lround(song.seconds);
    std::snprintf(text, sizeof text, "%ld:%02ld  \u00b7  %ld BPM", seconds / 60, seconds % 60, std::lround(song.bpm));
    return text;
}

// The store holds tenths of a percent and the division drops the last digit: 967 reads BEST 96%. A
// negative value marks a removed song and counts as not played.
std::string MySongsSection::BestText(const engine::PreferenceStore& store, const std::string& id) {
    const std::string key = OwnSongRun::bestKey(id);
    if (!store.hasKey(key) || store.getInt(key) < 0) return "NOT PLAYED YET";
    return "BEST " + std::to_string(store.getInt(key) / 10) + "%";
}

void MySongsSection::onCreate() {
    WorldInstance<MySongsSection>::serve(world(), this);
    // A program set before creation is kept; otherwise the importer is expected in this
    // executable's own folder.
    if (program.empty()) program = engine::paths::executableFolder() + "/beatsling";
}

void MySongsSection::onDestroy() {
    import_.reset();  // a running import is stopped: it keeps nothing
    WorldInstance<MySongsSection>::release(world(), this);
}

void MySongsSection::onStart() {
    // Back in the menu: the next run is a level's again.
    OwnSongRun::End(world());
    Refresh();
    if (auto* p = panel.get()) p->setActive(false);
}

import::MySongs MySongsSection::songs() const { return import::MySongs(engine::paths::dataFolder()); }

void MySongsSection::Refresh() {
    // Shown objects are held by Ref, so one that is already gone is skipped. Both lists are
    // emptied even when there is no content to fill, which leaves cardCount at 0.
    for (auto& o : shown_)
        if (engine::GameObject* go = o.get()) world().destroy(*go);
    shown_.clear();
    cards_.clear();
    engine::Transform* content = list.get();
    if (!content) return;
    // The order of creation is the order in the list: header, cards, then the add button. Each
    // template is optional.
    if (headerTemplate) shown_.emplace_back(&world().instantiate(headerTemplate, content));
    for (const import::MySong& song : songs().list()) {
        if (!cardTemplate) break;
        engine::GameObject& go = world().instantiate(cardTemplate, content);
        shown_.emplace_back(&go);
        if (auto* card = go.getComponent<MySongCard>()) {
            card->Show(song, BestText(world().preferences(), song.id));
            cards_.emplace_back(card);
        }
    }
    if (addTemplate) shown_.emplace_back(&world().instantiate(addTemplate, content));
}

void MySongsSection::onUpdate() {
    for (const std::string& file : world().service<engine::FileDrops>().take()) {
        // Files dropped during an import are logged and passed over, not queued; the player has to
        // drop them again once it has ended.
        if (importing()) {
            engine::log::info("a song is being added already; " + file + " is left");
            continue;
        }
        StartImport(file);
    }
    if (!import_) return;
    // The state is read on both sides of the poll to catch the one frame in which the import turns
    // to kept. Testing for kept alone would rebuild the list on every frame while the result is on
    // show.
    const auto before = import_->state();
    const auto now = import_->poll();
    if (before == import::ImportProcess::State::running && now == import::ImportProcess::State::kept) Refresh();
    ShowState();
}

void MySongsSection::StartImport(const std::string& file) {
    import_ = std::make_unique<import::ImportProcess>(program, file, engine::paths::dataFolder());
    engine::log::info("adding the song " + file);
    if (auto* p = panel.get()) p->setActive(true);
    ShowState();
}

// Clears a finished import, so the panel opens with the invitation instead of the last result. A
// running import is left alone, and so is its panel.
void MySongsSection::OpenAddPanel() {
    if (importing()) return;
    import_.reset();
    if (auto* p = panel.get()) p->setActive(true);
    ShowState();
}

void MySongsSection::CancelImport() {
    if (import_) import_->cancel();
    ShowState();
}

void MySongsSection::ClosePanel() {
    if (importing()) return;  // cancel first
    import_.reset();
    if (auto* p = panel.get()) p->setActive(false);
}

// Rewrites the whole panel from the import's current state, so it can be called after any change.
// The defaults are the texts for no import; each state overrides what differs, and the red status
// colour is used for a refusal alone.
void MySongsSection::ShowState() {
    using State = import::ImportProcess::State;
    const bool running = importing();
    std::string title = "ADD A SONG", file, status = "Drop a sound file (WAV, FLAC, OGG or MP3) on this window";
    double share = 0;
    engine::Color statusColour{1, 1, 1, 1};
    if (import_) {
        file = std::filesystem::path(import_->file()).filename().string();
        share = import_->share();
        switch (import_->state()) {
            case State::running: {
                title = "ADDING YOUR SONG";
                // The share picks the step's name as well as the number: 0.5 is past 0.25 but
                // below 0.55, so it reads "Finding its beats...  50%".
                const char* step = share < 0.25 ? "Reading the song" : share < 0.55 ? "Finding its beats"
                                   : share < 0.7 ? "Laying its road" : "The autopilot tries the road";
                status = std::string(step) + "...  " + std::to_string(static_cast<int>(share * 100)) + "%";
                break;
            }
            case State::kept: title = "SONG ADDED", status = "It is in MY SONGS at the end of the list"; break;
            case State::refused:
                title = "NOT ADDED";
                status = import_->reason();
                statusColour = {1, 0.45f, 0.4f, 1};
                break;
            case State::cancelled: title = "CANCELLED", status = "Nothing was kept"; break;
        }
    }
    if (auto* t = panelTitle.get()) t->text = title;
    if (auto* t = fileText.get()) t->text = file;
    if (auto* t = statusText.get()) t->text = status, t->color = statusColour;
    if (auto* b = bar.get()) {
        b->setFillAmount(static_cast<float>(share));
        // The bar's parent is switched, not the fill image alone, so whatever surrounds the bar
        // goes with it. The bar therefore needs a parent.
        b->gameObject().transform().parent()->gameObject().setActive(import_ != nullptr);
    }
    // Just one of the two buttons shows at a time, matching ClosePanel, which refuses while an
    // import runs.
    if (auto* b = cancelButton.get()) b->gameObject().setActive(running);
    if (auto* b = closeButton.get()) b->gameObject().setActive(!running);
}

// The best is set to -1 instead of being erased: BestText reads that as not played, and even an
// accuracy of 0 beats it in OwnSongRun::keepBest.
void MySongsSection::Remove(const std::string& id) {
    if (!songs().remove(id)) engine::log::warning("your song " + id + " could not be removed");
    // No best for a song of the same name added later.
    world().preferences().setInt(OwnSongRun::bestKey(id), -1);
    Refresh();
}

void MySongsSection::Play(const std::string& id) {
    auto song = songs().find(id);
    // A card can name a song that is no longer kept; rebuilding the list then removes the card.
    if (!song) return Refresh();
    OwnSongRun::Start(world(), *song);
}
