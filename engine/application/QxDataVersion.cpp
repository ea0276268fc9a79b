/*
 * Returns fixed version strings as literals, which callers must not free.
 */
#include "application/QxDataVersion.h"

namespace QxEngine {

const char* getMinDataVersion()
{
    return "2.1.0";
}

const char* getDataVersion()
{
    return "2.4.0";
}

} // namespace QxEngine
