/*
 * Publishes the palette, bitmap list and font list through globals and runs their part of the
 * engine's opening. The constructor registers three static step functions with xcVorn, which can
 * pass them no xcDisplayObjects, so they find the live one through gObjects. Step 5 gives both the
 * palette and the bitmap list their display, while steps 8 and 9 fill the fonts and bitmaps from
 * the resource file. Destruction withdraws the hooks and steps before any of the objects they use
 * is freed.
 */
#include "engine/xDrawObjects.h"

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/window/xShell.h"
#include "engine/display/xcBmapList.h"
#include "engine/text/xcFontList.h"
#include "engine/media/xcMediaObjects.h"
#include "engine/display/xcPalette.h"
#include "engine/window/xcVorn.h"

namespace {

xcDisplayObjects* gObjects = nullptr;

// Answers colour index 0 while no palette exists, so a film can ask at any time.
uint8_t nearestForFilms(uint8_t red, uint8_t green, uint8_t blue) {
    return xPalette != nullptr ? xPalette->xNearestColour(red, green, blue, 0) : uint8_t{0};
}

void restoreAfterFilm() {
    if (xPalette != nullptr) xPalette->xApply();
}

} // namespace

xcDisplayObjects::xcDisplayObjects(xcResFile* resources, vorn::platform::FontRasteriser* rasteriser)
    : resources_(resources), bitmaps_(std::make_unique<xcBmapList>()), palette_(std::make_unique<xcPalette>()),
      fonts_(std::make_unique<xcFontList>(rasteriser)) {
    gObjects = this;
    xBmapList = bitmaps_.get();
    xPalette = palette_.get();
    xFontList = fonts_.get();
    xcVorn::xSetOpenStep(5, &xcDisplayObjects::stepPalette);
    xcVorn::xSetOpenStep(8, &xcDisplayObjects::stepFonts);
    xcVorn::xSetOpenStep(9, &xcDisplayObjects::stepBitmaps);
    // The current hooks are read, changed and written back, so that entries set by other code
    // survive.
    xcMediaHooks hooks = xMediaHooks();
    hooks.nearestColour = &nearestForFilms;
    hooks.restorePalette = &restoreAfterFilm;
    xSetMediaHooks(hooks);
}

xcDisplayObjects::~xcDisplayObjects() {
    xcMediaHooks hooks = xMediaHooks();
    // A hook is cleared only if it is still the one set here; a replacement installed later stays
    // in place.
    if (hooks.nearestColour == &nearestForFilms) hooks.nearestColour = nullptr;
    if (hooks.restorePalette == &restoreAfterFilm) hooks.restorePalette = nullptr;
    xSetMediaHooks(hooks);
    for (int32_t step : {5, 8, 9}) xcVorn::xSetOpenStep(step, nullptr);
    // Fonts, then the palette, then the bitmaps: the reverse of the engine's building order.
    xFontList = nullptr;
    fonts_.reset();
    xPalette = nullptr;
    palette_.reset();
    xBmapList = nullptr;
    bitmaps_.reset();
    gObjects = nullptr;
}

int32_t xcDisplayObjects::stepPalette(xcVorn&, const char* paletteFile) {
    if (gObjects == nullptr) return 1;
    // Handing the display to the palette and the bitmap list; the attach result is not a
    // reason to fail the start.
    gObjects->bitmaps_->xSetDisplay(xDisplay);
    // An already attached palette is left alone, so running the step again does not attach it
    // twice.
    if (!gObjects->palette_->xIsAttached()) gObjects->palette_->xAttach(xDisplay);
    // With a file name, the load result becomes the result of the step. Without one, an attached
    // palette starts black and an unattached one gives 1.
    if (paletteFile != nullptr && paletteFile[0] != '\0') return gObjects->palette_->xLoad(paletteFile, 0);
    if (!gObjects->palette_->xIsAttached()) return 1;
    gObjects->palette_->xSetBlack();
    return 0;
}

int32_t xcDisplayObjects::stepFonts(xcVorn&, const char*) {
    if (gObjects == nullptr) return 1;
    // The resource file may be null at construction and arrive later through setResources, but it
    // must be there before this step runs.
    if (gObjects->resources_ == nullptr) return xk_ERROR_NOFONTSECTION;
    return gObjects->fonts_->xInit(*gObjects->resources_);
}

int32_t xcDisplayObjects::stepBitmaps(xcVorn&, const char*) {
    if (gObjects == nullptr) return 1;
    if (gObjects->resources_ == nullptr) return xk_ERROR_NOBMAPSECTION;
    return gObjects->bitmaps_->xInit(*gObjects->resources_);
}
