#pragma once
#include "sdk/navigationoverlay/ZQRNavigationColors.h"

#include <cstdint>

// One kind of map drawing of one navigation instruction (its stretch of route line, its maneuver marker or
// pin, the bubble naming the next floor), owned and driven by the navigation overlay. A decorator builds its
// engine objects (or its view) when it is made and keeps them off the map until setVisible(true); every
// decorator of one instruction is handed the same colour dictionary, none before the first theme. Main
// thread only.
class ZQRInstructionDecorator
{
public:
    virtual ~ZQRInstructionDecorator() = default;

    // Brings the drawing up to date for that current instruction; a decorator whose look does not depend on
    // it does nothing.
    virtual void update(int32_t currentInstruction) = 0;
    // Keeps the new dictionary and redoes the coloured images with it.
    virtual void updateColors(int32_t currentInstruction, const ZQRNavigationColorDictionaryPtr& colors) = 0;
    // Shows the drawing on the map, in its instruction's layer, or takes it off.
    virtual void setVisible(bool visible) = 0;
    // Takes the drawing off the map and lets go of its engine objects or views; the decorator then answers
    // every operation with nothing to do.
    virtual void dispose() = 0;
};
