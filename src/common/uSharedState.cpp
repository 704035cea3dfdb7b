/*
 * Clears the program-wide state group by group, then runs the registered resets in the order they
 * were added.
 */
#include "common/uSharedState.h"

#include "common/collectiveWork.h"

#include <QList>

namespace
{

QList<void (*)()> &registeredResets()
{
    // Built on first use, so units can register from their own static initialisers.
    static QList<void (*)()> resets;
    return resets;
}

} // namespace

bool RegisterSharedStateReset(void (*Reset)())
{
    // Null and repeated functions are ignored.
    if (Reset && !registeredResets().contains(Reset))
        registeredResets().append(Reset);
    return true;
}

void ResetSharedState()
{
    ResetLoginState();
    ResetStatusState();
    ResetSettingsState();
    ResetConnectionState();
    ResetSharedLists();
    ResetTravelState();
    ResetSlipState();
    CollectiveWorkFlag = false;
    for (void (*reset)() : std::as_const(registeredResets()))
        reset();
}
