#pragma once

#include "tqkViewportDragScroller.h"

/** The drag scroller of the sample list: the same behaviour as the preset list's
    tqk::ViewportDragScroller (vertical drag with momentum, 8-pixel threshold, main
    mouse source only). */
class TQViewportDragScroller : public tqk::ViewportDragScroller
{
public:
    using tqk::ViewportDragScroller::ViewportDragScroller;
};
