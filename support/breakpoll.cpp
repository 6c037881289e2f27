/* The module's copy of the host's break-request address. Written by initialize
 * on the calling thread, between loops; read by every thread during loops. */
#include "breakpoll.h"

static boolean_T noBreakRequested = false;
boolean_T *emlrtBreakCheckR2012bFlagVar = &noBreakRequested;

void support_fetchBreakFlag(void)
{
  emlrtBreakCheckR2012bFlagVar = emlrtGetBreakCheckFlagAddressR2012b();
}
