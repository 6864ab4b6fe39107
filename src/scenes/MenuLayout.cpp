/*
 * Builds the menu as one canvas tree and connects its widgets to the components that drive them.
 * List rows are not made here: the menu and the my-songs section store template functions that
 * fill in a bare object, and both get the same content object to put rows under. Creation order on
 * the canvas decides what covers what, so the shop and settings panels come after their buttons,
 * and those buttons get their listeners only once the panel exists. The download and unlock
 * pop-ups start switched off, and the black cover comes last.
 */
#include "scenes/MenuLayout.h"

#include <string>

#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/LayoutGroup.h"
#include "engine/RectTransform.h"
#include "engine/ScrollView.h"
#include "frontend/DownloadView.h"
#include "frontend/HighlightAnimation.h"
#include "frontend/LevelButton.h"
#include "frontend/MenuScene.h"
#include "frontend/MySongsSection.h"
#include "frontend/TransitionScene.h"
#include "frontend/SettingsPanel.h"
#include "scenes/AppObjects.h"
#include "scenes/GameScenes.h"
#include "scenes/SettingsLayout.h"
#include "scenes/PracticePickerLayout.h"
#include "scenes/ShopLayout.h"
#include "scenes/UiParts.h"
#include "track/SongInfoList.h"

using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;

namespace scenes {

using namespace menu_values;
using namespace ui_parts;

namespace {

// Fills one level row on an object supplied by the caller, taking the world from that object
// because a template receives nothing else. Text that differs from level to level starts empty,
// and the LevelButton component gets pointers to the parts it has to change.
void levelButtonTemplate(GameObject& go) {
    engine::World& world = go.world();
    go.setName("LevelButton");
    auto& rect = go.addComponent<engine::RectTransform>();
    // The row is 40 narrower than the list: 1000 - 40 = 960. The player's song cards use the same
    // width and height, which keeps both kinds of row alike in the list.
    rect.sizeDelta = {kListWidth - 40, kLevelButtonHeight};
    picture(go, "sprites/level_card");
    auto& button = go.addComponent<LevelButton>();
    button.unlocked = engine::Sprite("sprites/button_play");
    button.rewardAdsSprite = engine::Sprite("sprites/ad_icon");
    button.starYellow = engine::Sprite("sprites/star_on");
    // Offsets run from the card's left middle. With centred pivots, name and author share a left
    // edge of 60 although their widths differ: 360 - 600 / 2 and 320 - 520 / 2. Changing a width
    // therefore means moving x by half the change.
    GameObject& name = rectObject(world, "SongName", go.transform(), {0, 0.5f}, {360, 40}, {600, 70});
    button.songNameText = &label(name, "", 54);
    button.songNameText->alignment = ui::TextAlignment::Left;
    GameObject& author = rectObject(world, "Author", go.transform(), {0, 0.5f}, {320, -20}, {520, 50});
    button.authorNameText = &label(author, "", 36);
    button.authorNameText->alignment = ui::TextAlignment::Left;
    GameObject& number = rectObject(world, "LevelNumber", go.transform(), {0, 0.5f}, {300, -70}, {180, 56});
    button.levelNumberText = &label(number, "", 36);
    button.levelNumberText->alignment = ui::TextAlignment::Left;
    // The level's best accuracy and combo under its author, once it has been played for them.
    GameObject& best = rectObject(world, "LevelBest", go.transform(), {0, 0.5f}, {590, -70}, {390, 50});
    button.bestText = &label(best, "", 30);
    button.bestText->color = kBestColor;
    button.bestText->alignment = ui::TextAlignment::Left;
    // Over the play button, clear of the name, the bests and PRACTICE.
    GameObject& state = rectObject(world, "DownloadState", go.transform(), {1, 0.5f}, {-140, 72}, {260, 46});
    button.downloadStateText = &label(state, "", 28);
    button.downloadStateText->alignment = ui::TextAlignment::Right;
    // Stars sit at x 62, 118 and 174, a pitch of 56 for pictures 52 wide, leaving 4 between them.
    // They are stored left to right, so index 0 is Star1.
    for (int i = 0; i < 3; ++i) {
        GameObject& star = rectObject(world, "Star" + std::to_string(i + 1), go.transform(), {0, 0.5f},
                                      {62 + 56.0f * static_cast<float>(i), -70}, {52, 52});
        button.stars.emplace_back(&picture(star, "sprites/star_grey"));
    }
    ui::Button& play = ui_parts::button(world, "PlayButton", go.transform(), {1, 0.5f}, {-110, -25}, {130, 130},
                                        "sprites/button_play");
    bind(play, button, &LevelButton::OnPressed);
    clickSound(play);
    button.buttonPlay = &play;
    // A locked level's advert icon wears a padlock: it reads as "locked", not as another play button.
    GameObject& padlock = rectObject(world, "Padlock", play.transform(), kTopLeft, {12, -8}, {76, 76});
    picture(padlock, "sprites/lock");
    padlock.setActive(false);
    button.lockBadge = &padlock;
    // Placed to clear its neighbours: the right edge at -270 + 85 = -185 stops 10 short of the
    // play button, and the lower edge at -12 - 28 = -40 stays above the bests line, whose top is
    // at -70 + 25 = -45.
    ui::Button& practice = ui_parts::captionButton(world, "PracticeButton", go.transform(), {1, 0.5f}, {-270, -12},
                                                   {170, 56}, "sprites/button_wide", "PRACTICE", 28);
    bind(practice, button, &LevelButton::OnPractice);
    clickSound(practice);
    button.buttonPractice = &practice;
}

// The component sits on the holder and the visible part on its background child, so hiding the
// pop-up leaves the component's own object active. The view is returned with its song texts still
// empty.
DownloadView& buildDownloadView(engine::World& world, engine::Transform& canvas) {
    // Over the whole screen (a holder of no size would let the list's cards take the presses).
    GameObject& holder = fullScreen(world, "DownloadView", canvas);
    auto& view = holder.addComponent<DownloadView>();
    GameObject& bg = fullScreen(world, "Background", holder.transform());
    bg.addComponent<ui::Image>().color = {0, 0, 0, 0.75f};  // dims the menu and takes its presses
    view.bg = &bg;
    GameObject& box = rectObject(world, "Box", bg.transform(), kCentre, {0, 0}, {900, 1000});
    picture(box, "sprites/panel");
    label(rectObject(world, "Title", box.transform(), kTopCentre, {0, -90}, {800, 100}), "DOWNLOAD SONG", 72);
    view.songNameText = &label(rectObject(world, "SongName", box.transform(), kTopCentre, {0, -210}, {800, 80}), "", 58);
    view.songAuthorText = &label(rectObject(world, "Author", box.transform(), kTopCentre, {0, -290}, {800, 60}), "", 40);
    view.stateText = &label(rectObject(world, "State", box.transform(), kCentre, {0, 80}, {800, 70}), "", 48);
    GameObject& bar = rectObject(world, "ProgressBar", box.transform(), kCentre, {0, 0}, {700, 44});
    view.processBar = &progressFill(world, bar);
    view.percentText = &label(rectObject(world, "Percent", box.transform(), kCentre, {0, -70}, {300, 80}), "0%", 56);
    GameObject& fail = rectObject(world, "DownloadFail", box.transform(), kCentre, {0, -150}, {820, 70});
    view.downloadFailText = &label(fail, kDownloadFailText, 40);
    view.downloadFailText->color = {1, 0.45f, 0.4f, 1};
    fail.setActive(false);
    ui::Button& play = captionButton(world, "PlayButton", box.transform(), kBottomCentre, {-190, 120}, {340, 130},
                                     "sprites/button_wide", "PLAY", 60);
    play.interactable = false;  // until the song is in
    bind(play, view, &DownloadView::OnDownLoadButton);
    ui::Button& close = captionButton(world, "CloseButton", box.transform(), kBottomCentre, {190, 120}, {340, 130},
                                      "sprites/button_wide", "CLOSE", 60);
    bind(close, view, &DownloadView::OnClosePopup);
    // CLOSE gets two listeners: the view's OnClosePopup and this one, which hides the background
    // and with it the whole box. The background is held through a Ref and tested at click time, so
    // an empty reference makes this listener do nothing.
    engine::Ref<GameObject> bgRef(&bg);
    close.onClick += [bgRef] {
        if (GameObject* b = bgRef.get()) b->setActive(false);
    };
    ui::Button& retry = captionButton(world, "RetryDownloadButton", box.transform(), kCentre, {0, -240}, {340, 110},
                                      "sprites/button_wide", "RETRY", 56);
    bind(retry, view, &DownloadView::OnRetry);
    // Switches off the whole button object, caption included, unlike PLAY, which stays visible but
    // cannot be pressed.
    retry.gameObject().setActive(false);
    clickSound(play);
    clickSound(close);
    clickSound(retry);
    view.downloadBtn = &play;
    view.closeBtn = &close;
    view.retryBtn = &retry;
    bg.setActive(false);
    return view;
}

// Asked before a locked level's rewarded advert plays: over a dimmed menu that it blocks.
void buildUnlockPrompt(engine::World& world, engine::Transform& canvas, MenuScene& menu) {
    // No separate holder is needed here: the handlers belong to MenuScene, which lives on its own
    // object, so the prompt itself can be switched off without stopping them.
    GameObject& prompt = fullScreen(world, "UnlockPrompt", canvas);
    prompt.addComponent<ui::Image>().color = {0, 0, 0, 0.75f};  // dims the menu and takes its presses
    GameObject& box = rectObject(world, "Box", prompt.transform(), kCentre, {0, 0}, {900, 640});
    picture(box, "sprites/panel");
    picture(rectObject(world, "AdvertIcon", box.transform(), kTopCentre, {0, -120}, {140, 140}), "sprites/ad_icon");
    label(rectObject(world, "Question", box.transform(), kCentre, {0, 60}, {820, 90}), kUnlockPromptText, 56);
    menu.unlockPromptSong = &label(rectObject(world, "SongName", box.transform(), kCentre, {0, -30}, {820, 70}), "", 44);
    ui::Button& yes = captionButton(world, "WatchAdvertButton", box.transform(), kBottomCentre, {-190, 110}, {340, 130},
                                    "sprites/button_wide", "WATCH", 60);
    // Both answers go to the menu, which also holds the prompt; no listener added here hides it,
    // so closing it is left to the handlers.
    bind(yes, menu, &MenuScene::OnUnlockPromptYes);
    ui::Button& no = captionButton(world, "NotNowButton", box.transform(), kBottomCentre, {190, 110}, {340, 130},
                                   "sprites/button_wide", "NOT NOW", 56);
    bind(no, menu, &MenuScene::OnUnlockPromptNo);
    clickSound(yes);
    clickSound(no);
    menu.unlockPrompt = &prompt;
    prompt.setActive(false);
}

// "MY SONGS" over the player's own songs in the list.
void mySongsHeaderTemplate(GameObject& go) {
    go.setName("MySongsHeader");
    go.addComponent<engine::RectTransform>().sizeDelta = {kListWidth - 40, 110};
    label(rectObject(go.world(), "MySongsTitle", go.transform(), kCentre, {0, -10}, {kListWidth - 40, 80}), "MY SONGS", 60);
}

// The same card as a level's, but driven by MySongCard: a title, a detail line and a best line,
// stacked at 40, -20 and -72. They share one x and width, which keeps their left edges level.
void mySongCardTemplate(GameObject& go) {
    engine::World& world = go.world();
    go.setName("MySong");
    go.addComponent<engine::RectTransform>().sizeDelta = {kListWidth - 40, kLevelButtonHeight};
    picture(go, "sprites/level_card");
    auto& card = go.addComponent<MySongCard>();
    card.titleText = &label(rectObject(world, "MySongName", go.transform(), {0, 0.5f}, {360, 40}, {600, 70}), "", 54);
    card.titleText->alignment = ui::TextAlignment::Left;
    card.detailText = &label(rectObject(world, "Details", go.transform(), {0, 0.5f}, {360, -20}, {600, 50}), "", 36);
    card.detailText->alignment = ui::TextAlignment::Left;
    card.bestText = &label(rectObject(world, "Best", go.transform(), {0, 0.5f}, {360, -72}, {600, 50}), "", 30);
    card.bestText->color = kBestColor;
    card.bestText->alignment = ui::TextAlignment::Left;
    ui::Button& play = ui_parts::button(world, "PlayButton", go.transform(), {1, 0.5f}, {-110, 0}, {150, 150},
                                        "sprites/button_play");
    bind(play, card, &MySongCard::OnPlay);
    clickSound(play);
    card.playButton = &play;
    // Spans -390 to -210 from the right edge, leaving 25 before the play button, which begins at
    // -110 - 75 = -185.
    ui::Button& remove = captionButton(world, "RemoveButton", go.transform(), {1, 0.5f}, {-300, -62}, {180, 64},
                                       "sprites/button_wide", "REMOVE", 28);
    bind(remove, card, &MySongCard::OnRemove);
    clickSound(remove);
    card.removeButton = &remove;
    // captionButton returns only the button, so the label is fetched from its object tree to give
    // the card access to the caption.
    card.removeText = remove.gameObject().getComponentInChildren<ui::TextLabel>();
}

void addSongTemplate(GameObject& go) {
    go.setName("AddSong");
    go.addComponent<engine::RectTransform>().sizeDelta = {kListWidth - 40, 150};
    ui::Button& add = captionButton(go.world(), "AddSongButton", go.transform(), kCentre, {0, 0}, {560, 130},
                                    "sprites/button_wide", "ADD A SONG", 52);
    // The row has no component of its own, so the click finds the section through the world, which
    // is captured by reference and must outlive the button. If there is no section, the click does
    // nothing.
    add.onClick += [&world = go.world()] {
        if (MySongsSection* s = MySongsSection::of(world)) s->OpenAddPanel();
    };
    clickSound(add);
}

// The player's own songs at the list's foot, and the panel an import shows its progress in.
void buildMySongs(engine::World& world, engine::Transform& canvas, engine::Transform& listContent) {
    auto& section = world.createObject("MySongs").addComponent<MySongsSection>();
    section.list = &listContent;
    // These are functions, stored and not called: rows get built when the section needs them.
    section.headerTemplate = mySongsHeaderTemplate;
    section.cardTemplate = mySongCardTemplate;
    section.addTemplate = addSongTemplate;

    GameObject& panel = fullScreen(world, "ImportPanel", canvas);
    panel.addComponent<ui::Image>().color = {0, 0, 0, 0.75f};  // dims the menu and takes its presses
    GameObject& box = rectObject(world, "Box", panel.transform(), kCentre, {0, 0}, {960, 820});
    picture(box, "sprites/panel");
    section.panelTitle = &label(rectObject(world, "ImportTitle", box.transform(), kTopCentre, {0, -100}, {860, 100}), "", 64);
    section.fileText = &label(rectObject(world, "ImportFile", box.transform(), kTopCentre, {0, -210}, {860, 70}), "", 40);
    GameObject& bar = rectObject(world, "ProgressBar", box.transform(), kCentre, {0, 40}, {760, 44});
    section.bar = &progressFill(world, bar);
    section.statusText = &label(rectObject(world, "ImportStatus", box.transform(), kCentre, {0, -60}, {900, 120}), "", 34);
    // CANCEL and CLOSE take the same place and size, so only one of them can usefully show at a
    // time; the section receives both buttons to switch between them.
    ui::Button& cancel = captionButton(world, "CancelImportButton", box.transform(), kBottomCentre, {0, 120}, {400, 130},
                                       "sprites/button_wide", "CANCEL", 60);
    bind(cancel, section, &MySongsSection::CancelImport);
    ui::Button& close = captionButton(world, "CloseImportButton", box.transform(), kBottomCentre, {0, 120}, {400, 130},
                                      "sprites/button_wide", "CLOSE", 60);
    bind(close, section, &MySongsSection::ClosePanel);
    clickSound(cancel);
    clickSound(close);
    section.cancelButton = &cancel;
    section.closeButton = &close;
    section.panel = &panel;
}

// Opens a panel when clicked.
void opens(ui::Button& b, GameObject& panel) {
    engine::Ref<GameObject> ref(&panel);
    b.onClick += [ref] {
        if (GameObject* p = ref.get()) p->setActive(true);
    };
}

}  // namespace

void buildMenuScene(engine::World& world) {
    addAppObjects(world);
    mainCamera(world, kBackground);

    engine::Canvas& canvasComponent = canvasRoot(world, "Canvas");
    engine::Transform& canvas = canvasComponent.transform();
    GameObject& menuGo = world.createObject("MenuScene");
    auto& menu = menuGo.addComponent<MenuScene>();
    menu.songInfos = SongInfoList::of(world);
    menu.levelButtonTemplate = levelButtonTemplate;

    GameObject& layers = fullScreen(world, "Backgrounds", canvas);
    // Index i picks the layer's picture, its start height and its place in the menu's array, so
    // the three must stay in step. As the list scrolls to its foot the layers move to 0: layer 2
    // travels 480 and layer 0 stays still, which gives the parallax.
    for (int i = 0; i < kBackgroundLayers; ++i) {
        GameObject& layer = rectObject(world, "Layer" + std::to_string(i), layers.transform(), kCentre, {0, kLayerY[i]},
                                       {1080, 2400});
        menu.backgrounds.emplace_back(&picture(layer, "sprites/menu_bg" + std::to_string(i)));
    }

    GameObject& title = rectObject(world, "Title", canvas, kTopCentre, {0, -150}, {900, 180});
    GameObject& glow = rectObject(world, "Glow", title.transform(), kCentre, {0, 0}, {900, 220});
    glow.addComponent<HighlightAnimation>()._image = &picture(glow, "sprites/title_glow", engine::Color::clear());
    label(title, "BEATSLING", 120);

    GameObject& list = rectObject(world, "LevelList", canvas, kCentre, {0, 20}, {kListWidth, kListHeight});
    list.addComponent<ui::Image>().color = engine::Color::clear();  // the whole list catches drags
    auto& scroll = list.addComponent<ui::ScrollView>();
    scroll.inertia = true;
    scroll.horizontal = false;
    // Starts with no height. The pivot goes to the top edge so that added length extends downwards
    // and the first row stays at the top.
    GameObject& content = rectObject(world, "Content", list.transform(), kTopCentre, {0, 0}, {kListWidth, 0});
    auto* contentRect = content.getComponent<engine::RectTransform>();
    contentRect->pivot = {0.5f, 1};
    contentRect->setAnchoredPosition({0, 0});
    auto& layout = content.addComponent<ui::LayoutGroup>();
    // Cards repeat every 210 + 24 = 234. With 10 of padding above, five cards take 10 + 5 * 210 +
    // 4 * 24 = 1156 of the 1180 high list.
    layout.spacing = kLevelSpacing;
    layout.padding = 10;
    scroll.content = contentRect;
    engine::Ref<MenuScene> menuRef(&menu);
    // Scroll positions are passed on to the menu, which holds the background layers collected
    // above; an empty Ref drops the event.
    scroll.onValueChanged.add(&menu, [menuRef](Vector2 pos) {
        if (MenuScene* m = menuRef.get()) m->OnSongBGScrollViewChange(pos);
    });
    // Level cards and the player's songs share this one parent, so the layout group stacks them in
    // a single column.
    menu.levelButtonContain = &content.transform();
    buildMySongs(world, canvas, content.transform());

    // The bottom rows of buttons.
    ui::Button& endless = captionButton(world, "EndlessButton", canvas, kBottomCentre, {0, 330}, {560, 140},
                                        "sprites/button_wide", "ENDLESS", 64);
    bind(endless, menu, &MenuScene::OnButtonEndless);
    menu.endlessBtn = &endless;
    // LEVELS and SHOP show a picture with no caption. Their row ends at 380 + 90 = 470 on both
    // sides, as does the row below with 250 + 220.
    ui::Button& levels = captionButton(world, "LevelsButton", canvas, kBottomCentre, {-380, 330}, {180, 140},
                                       "sprites/button_levels", "", 40);
    bind(levels, menu, &MenuScene::OnButtonLevel);
    ui::Button& shopButton = captionButton(world, "ShopButton", canvas, kBottomCentre, {380, 330}, {180, 140},
                                           "sprites/shop", "", 40);
    ui::Button& howTo = captionButton(world, "HowToPlayButton", canvas, kBottomCentre, {-250, 150}, {440, 120},
                                      "sprites/button_wide", "HOW TO PLAY", 48);
    howTo.onClick += [&world] { TransitionScene::Instance(world).ChangeScene(kTutorialScene); };
    ui::Button& settingsButton = captionButton(world, "SettingsButton", canvas, kBottomCentre, {250, 150}, {440, 120},
                                               "sprites/button_wide", "SETTINGS", 48);
    for (ui::Button* b : {&endless, &levels, &shopButton, &howTo, &settingsButton}) clickSound(*b);

    GameObject& warning = rectObject(world, "UnlockWarning", canvas, kCentre, {0, 200}, {960, 120});
    menu.unlockWarning = &label(warning, kUnlockWarningText, 44);
    // Invisible through its alpha, not switched off, so showing it means raising the alpha.
    menu.unlockWarning->color.a = 0;


    menu.downloadView = &buildDownloadView(world, canvas);
    buildUnlockPrompt(world, canvas, menu);
    buildPracticePicker(world, canvas);
    ShopObjects shop = buildShopPanel(world, canvas);
    opens(shopButton, *shop.panel);
    buildDailyRewardPanel(world, canvas);
    // Over the daily reward too: it is opened from the menu's own button.
    SettingsObjects settings = buildSettingsPanel(world, canvas);
    // Bound late because the panel component exists only now. It calls the panel's own Open, where
    // the shop button merely switches its panel on.
    bind(settingsButton, *settings.settings, &SettingsPanel::Open);

    // Added last to lie over the whole menu, panels included. It starts opaque black, and the menu
    // holds the picture so it can clear the cover.
    GameObject& overlay = fullScreen(world, "Overlay", canvas);
    menu.overlay = &picture(overlay, "", {0, 0, 0, 1});
}

}  // namespace scenes
