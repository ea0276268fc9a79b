/*
 * Turns a buffer name into its clear bit by shifting 1 by the name's table index: "eStencilBuffer"
 * at 2 gives 4.
 */
#include "renderstates/QxClearState.h"

#include "foundation/QxStringToolbox.h"

unsigned QxClearState::parseClearBits(const std::string& name)
{
    static const char* const names[] = {"eColorBuffer", "eDepthBuffer", "eStencilBuffer"};
    const int index = QxStringToolbox::indexOf(name, names, 3);
    return index < 0 ? 0u : 1u << index;
}
