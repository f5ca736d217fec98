#pragma once
// The element loader's hook for the text page (type 20, engine/controls/xcTextPage.h).
#include "engine/controls/xcElement.h"

#include <memory>

inline constexpr int32_t xk_ELEMENT_TEXT_PAGE = 20;

using xcElementMakerFn = std::unique_ptr<xcElement> (*)();
// Another maker of text pages (tools and tests); null: xcTextPage.
void xSetTextPageMaker(xcElementMakerFn maker);
