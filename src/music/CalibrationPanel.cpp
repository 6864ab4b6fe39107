/*
 * Shows a calibration as two lines of text, read anew from OffsetCalibration on each update, so
 * nothing has to notify the panel. Open and Close pass on to Begin and Cancel. Each reference is
 * tested before use, so an unset one is skipped.
 */
#include "music/CalibrationPanel.h"

#include <cmath>
#include <cstdio>

std::string CalibrationPanel::ProgressLine(int taken, int wanted) {
    // The tap to come, counted from one; the last tap's number stays until the result shows.
    int next = taken < wanted ? taken + 1 : wanted;
    return "tap " + std::to_string(next) + " / " + std::to_string(wanted);
}

std::string CalibrationPanel::ResultLine(const OffsetCalibration::Result& r) {
    char buf[96];
    if (r.refused) {
        std::snprintf(buf, sizeof buf, "taps too uneven (spread %.0f ms): try again", r.spreadMs);
        return buf;
    }
    // -0.0 would read as a sign with no meaning.
    double offset = std::abs(r.offsetMs) < 0.05 ? 0.0 : r.offsetMs;
    std::snprintf(buf, sizeof buf, "offset %.1f ms, spread %.1f ms", offset, r.spreadMs);
    return buf;
}

void CalibrationPanel::Open() {
    // The panel holds the calibration, so it is made active before the taps begin.
    if (auto* p = panel.get()) p->setActive(true);
    if (auto* c = calibration.get()) c->Begin();
    show();
}

void CalibrationPanel::Close() {
    if (auto* c = calibration.get()) c->Cancel();
    if (auto* p = panel.get()) p->setActive(false);
}

void CalibrationPanel::onUpdate() { show(); }

void CalibrationPanel::show() {
    auto* c = calibration.get();
    if (!c) return;
    if (auto* t = progressText.get()) t->text = ProgressLine(c->tapsTaken(), c->tapsWanted);
    // Begin resets the result, so reopening the panel blanks the line left from the last run.
    if (auto* t = resultText.get()) t->text = c->result() ? ResultLine(*c->result()) : "";
}
