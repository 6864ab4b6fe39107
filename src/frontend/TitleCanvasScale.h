// Makes its object as large as the canvas it names: the same local scale and rectangle size, so a
// title laid out for the reference screen fills whatever screen the canvas was scaled to.
#pragma once
#include "engine/Behaviour.h"
#include "engine/Canvas.h"
#include "engine/Ref.h"

class TitleCanvasScale : public engine::Behaviour {
public:
    engine::Ref<engine::Canvas> _canvas;

    void onCreate() override;
};
