/*
 * Runs an endless fade by starting a new colour tween each time the last one is due to end. Both
 * the repeating call and the tween find their methods by name, so onCreate must register the names
 * before onStart uses them.
 */
#include "frontend/HighlightAnimation.h"

#include "common/ReducedMotion.h"
#include "engine/Tween.h"

namespace {
constexpr const char* kColorAnimation = "ColorAnimation";
constexpr const char* kChangeColor = "ChangeColor";
}  // namespace

void HighlightAnimation::onCreate() {
    registerCall(kColorAnimation, [this] { ColorAnimation(); });
    engine::registerTweenHandler(*this, kChangeColor, std::function<void(engine::Color)>([this](engine::Color c) {
        ChangeColor(c);
    }));
}

void HighlightAnimation::onStart() {
    // A steady glow rather than one that flashes on and off.
    if (reduced_motion::on(world())) {
        ChangeColor({1, 1, 1, 0.5f});
        return;
    }
    ColorAnimation();
    // The first fade has just been started, so the repeat waits one timeChange: at 0.5 fades start
    // at 0, 0.5 and 1 second, a full cycle each second.
    invokeRepeating(kColorAnimation, timeChange, timeChange);
}

// isWhite tells which end the last fade went to; starting as false, it makes the first fade go
// from clear to white.
void HighlightAnimation::ColorAnimation() {
    if (isWhite) {
        ColorTween(engine::Color::white(), engine::Color::clear(), kChangeColor, "");
        isWhite = false;
    } else {
        isWhite = true;
        ColorTween(engine::Color::clear(), engine::Color::white(), kChangeColor, "");
    }
}

// className is the registered name of the handler for each step; an empty classComplete means
// nobody is told of the end.
void HighlightAnimation::ColorTween(engine::Color from, engine::Color to, const std::string& className,
                                    const std::string& classComplete) {
    engine::Tween& t = engine::tweens().valueByName(*this, className, from, to, timeChange).ease(engine::Ease::Linear);
    if (!classComplete.empty()) t.onCompleteByName(classComplete);
}

void HighlightAnimation::ChangeColor(engine::Color value) {
    if (auto* image = _image.get()) image->color = value;
}
