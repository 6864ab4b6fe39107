// The offset calibration in a panel over the settings panel (menu or paused level): opening it starts the click track and the
// taps (the panel's OffsetCalibration reads the primary pointer), the progress line counts them
// ("tap 5 / 16"), and once they are in the result line shows the offset and spread; closing it
// stops the clicks and hides the panel.
#pragma once
#include <string>

#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/TextLabel.h"
#include "music/OffsetCalibration.h"

class CalibrationPanel : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> panel;  // shown while calibrating; holds the calibration
    engine::Ref<OffsetCalibration> calibration;
    engine::Ref<engine::ui::TextLabel> progressText;
    engine::Ref<engine::ui::TextLabel> resultText;

    void Open();
    void Close();

    static std::string ProgressLine(int taken, int wanted);
    static std::string ResultLine(const OffsetCalibration::Result& r);

    void onUpdate() override;

private:
    void show();
};
