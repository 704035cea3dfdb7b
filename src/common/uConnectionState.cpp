/*
 * Empties the strings in place; the endpoint array keeps its 37 slots, index 0 included.
 */
#include "common/uConnectionState.h"

void ResetConnectionState()
{
    CurrentHost.clear();
    CurrentPort.clear();
    AdminEndpoint.clear();
    ReportEndpoint.clear();
    for (QByteArray &endpoint : ServiceEndpoints)
        endpoint.clear();
    BranchlessFtpEndpoint.clear();
}
