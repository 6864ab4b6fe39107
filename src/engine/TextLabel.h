// A user-interface text: one string drawn in its rectangle with a font size, colour and alignment.
#pragma once
#include <string>

#include "engine/UiGraphic.h"

namespace engine::ui {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class TextLabel : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAlignment alignment = TextAlignment::TopLeft;
    FontStyle fontStyle = FontStyle::Normal;
};

}  // namespace engine::ui
