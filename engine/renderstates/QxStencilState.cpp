/*
 * Turns an operation's name into its number, using a table listed in the order of StencilOp's
 * values.
 */
#include "renderstates/QxStencilState.h"

#include "foundation/QxStringToolbox.h"

#include <algorithm>

int QxStencilState::parseStencilOp(const std::string& name)
{
    static const char* const names[] = {"eKEEP", "eZERO", "eREPLACE", "eINCREMENT", "eDECREMENT", "eINVERT"};
    return std::max(QxStringToolbox::indexOf(name, names, 6), 0);
}
