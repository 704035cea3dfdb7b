/*
 * Keeps one program-wide hook pointer, null until setDialogHook() stores another.
 */
#include "common/dialogHook.h"

namespace
{
DialogHook *installedHook = nullptr;
}

void setDialogHook(DialogHook *hook)
{
    installedHook = hook;
}

DialogHook *dialogHook()
{
    return installedHook;
}
