#pragma once
// Element types the loader makes elsewhere: the rich-text page lives with the text pages
// and plugs its maker in here.
#include "engine/xcElement.h"

#include <memory>

inline constexpr int32_t xk_ELEMENT_TEXT_PAGE = 20;

using xcElementMakerFn = std::unique_ptr<xcElement> (*)();
// Until a maker is set, a stream holding a text page does not load (its record length is
// the page's to know).
void xSetTextPageMaker(xcElementMakerFn maker);
