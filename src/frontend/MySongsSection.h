// "My songs" at the foot of the level list: one card per song of the player's own (title, artist,
// length, tempo, best; play and remove), and "Add a song". A sound file dropped on the menu's
// window, or added, is imported as its own process (ImportProcess) while the menu runs on: a panel
// shows its progress and lets the player cancel, then says what became of it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "import/ImportProcess.h"
#include "import/MySongs.h"

namespace engine {
class PreferenceStore;
}

class MySongCard : public engine::Behaviour {
public:
    engine::Ref<engine::ui::TextLabel> titleText, detailText, bestText, removeText;
    engine::Ref<engine::ui::Button> playButton, removeButton;
    std::string songId;
    bool removeAsked = false;  // the first press asks, the second removes

    void Show(const import::MySong& song, const std::string& best);
    void OnPlay();
    void OnRemove();
};

class MySongsSection : public engine::Behaviour {
public:
    static MySongsSection* of(const engine::World& world);

    engine::Ref<engine::Transform> list;  // the level list's content
    engine::Template headerTemplate, cardTemplate, addTemplate;
    // The import panel.
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::ui::Image> bar;
    engine::Ref<engine::ui::TextLabel> panelTitle, fileText, statusText;
    engine::Ref<engine::ui::Button> cancelButton, closeButton;
    // The program that imports (beatsling beside this one unless set).
    std::string program;

    // "2:05 · 118 BPM" and the like.
    static std::string Details(const import::MySong& song);
    // "BEST 96%" from the store, or "NOT PLAYED YET".
    static std::string BestText(const engine::PreferenceStore& store, const std::string& id);

    void Refresh();
    void StartImport(const std::string& file);
    void OpenAddPanel();
    void CancelImport();
    void ClosePanel();
    void Remove(const std::string& id);
    void Play(const std::string& id);
    bool importing() const { return import_ && import_->state() == import::ImportProcess::State::running; }
    size_t cardCount() const { return cards_.size(); }
    const import::ImportProcess* currentImport() const { return import_.get(); }

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    import::MySongs songs() const;
    void ShowState();

    std::vector<engine::Ref<engine::GameObject>> shown_;  // header, cards and the add button
    std::vector<engine::Ref<MySongCard>> cards_;
    std::unique_ptr<import::ImportProcess> import_;
};
