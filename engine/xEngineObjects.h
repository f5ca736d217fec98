#pragma once
// The engine's global objects, built explicitly in one fixed order and torn down in the
// reverse order. Static construction across files has no defined order in C++, and later
// objects read values set by earlier ones (xcVorn copies the screen size), so `main` (or a
// test) makes exactly one of these where the order is plain to see.
#include "engine/controls/xcCut.h"
#include "engine/input/xcEventRing.h"
#include "engine/input/xcInput.h"
#include "engine/controls/xcScreen.h"
#include "engine/input/xcTimer.h"
#include "engine/window/xcVorn.h"

#include <memory>

class xcDisplayObjects;
class xcMediaObjects;
class xcNet;
class xcResFile;
class xcTextTable;

namespace vorn::platform {
class AudioDevice;
class FontRasteriser;
}

// What the engine objects build beyond their core (screen stack, xcVorn, timer, input,
// event ring, cut list). Tests that bring their own display or media objects leave
// `gameData` off; the program turns it on.
struct xcEngineParts {
    // The session layer, the resource file (open step 7), the cut list's step 11, the text
    // table, and the display and media objects (steps 5, 8, 9 and 10).
    bool gameData = false;
    // The sound output of the media objects; null: silent. Not owned.
    vorn::platform::AudioDevice* audio = nullptr;
    // Glyphs of the fonts; null: box glyphs (headless). Not owned.
    vorn::platform::FontRasteriser* rasteriser = nullptr;

    static xcEngineParts program(vorn::platform::AudioDevice* audio, vorn::platform::FontRasteriser* rasteriser) {
        xcEngineParts parts;
        parts.gameData = true;
        parts.audio = audio;
        parts.rasteriser = rasteriser;
        return parts;
    }
};

class xcEngineObjects {
public:
    explicit xcEngineObjects(const xcEngineParts& parts = {});
    ~xcEngineObjects();
    xcEngineObjects(const xcEngineObjects&) = delete;
    xcEngineObjects& operator=(const xcEngineObjects&) = delete;

    xcVorn& vorn() { return *vorn_; }
    xcTimer& timer() { return *timer_; }
    xcInput& input() { return *input_; }
    xcEventRing& eventRing() { return *eventRing_; }
    // Null unless built with gameData.
    xcResFile* resFile() { return resFile_.get(); }
    xcTextTable* textTable() { return textTable_.get(); }

private:
    static int32_t stepResourceFile(xcVorn& vorn, const char* paletteFile);
    static int32_t stepCuts(xcVorn& vorn, const char* paletteFile);

    // In building order; each engine part adds its object at its place in this list.
    //  1 the four global file slots        (engine/core)
    //  2 the bitmap list xcBmapList         (display objects)
    //  3 the screen stack xcScreenStack
    //  4 the engine application object xcVorn
    //  5 the palette xcPalette              (display objects)
    //  6 the session layer xcNet
    //  7 the resource file xcResFile
    //  8 the media list xcMultimediaList    (media objects)
    //  9 the timer xcTimer
    // 10 the sound device xcSoundDevice     (media objects)
    // 11 the input state xcInput
    // 12 the text table xcTextTable
    // 13 the event ring
    // 14 the image-cut list xcCutList
    // 15 the font list xcFontList           (display objects)
    // 16 the view's cursor holder xViewCursor
    // 17 the video window
    std::unique_ptr<xcDisplayObjects> displayObjects_;
    std::unique_ptr<xcScreenStack> screenStack_;
    std::unique_ptr<xcVorn> vorn_;
    std::unique_ptr<xcNet> net_;
    std::unique_ptr<xcResFile> resFile_;
    std::unique_ptr<xcMediaObjects> mediaObjects_;
    std::unique_ptr<xcTimer> timer_;
    std::unique_ptr<xcInput> input_;
    std::unique_ptr<xcTextTable> textTable_;
    std::unique_ptr<xcEventRing> eventRing_;
    std::unique_ptr<xcCutList> cutList_;
    // The animated cursor is made by open step 4 (xOpenAnimCursor) and goes first at the end.
};

// The program's resource file and text table while engine objects built with gameData hold
// them; null otherwise.
extern xcResFile* xResFile;
extern xcTextTable* xTextTable;
