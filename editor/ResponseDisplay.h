#pragma once
// The frequency response over the output's spectrum (stand-in face for now;
// it already keeps the selected post-EQ band).
#include "editor/PlaceholderDisplay.h"

#include <functional>

namespace vrig
{

class ResponseDisplay : public PlaceholderDisplay
{
public:
    ResponseDisplay() : PlaceholderDisplay ("ResponseDisplay") { setSelectedBand (2); }

    // The user picked a band on the display.
    std::function<void (int band)> onBandPicked;

    void setSelectedBand (int band)
    {
        static const char* const names[] { "LOW", "L-MID", "MID", "H-MID", "HIGH" };
        selectedBand = juce::jlimit (0, 4, band);
        setDetail (juce::String ("post EQ band ") + names[selectedBand]);
    }
    int getSelectedBand() const noexcept { return selectedBand; }

    // The tick's spectrum step; nothing to analyse yet.
    void updateSpectrum() {}

private:
    int selectedBand = 2;
};

} // namespace vrig
