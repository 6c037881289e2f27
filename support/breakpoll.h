/* Break requests: the address of the host's break-request byte (fetched by every
 * module's initialize on every call) and the ways module code reads it. Any
 * thread may read the byte; only the calling thread raises the break error, so
 * loops read it through the loop frame, which stops handing out iterations and
 * raises after the join, and kernels whose single iteration can run long read a
 * copy of its address and return early. */
#ifndef SUPPORT_BREAKPOLL_H
#define SUPPORT_BREAKPOLL_H

#include "emlrt.h"
#include "emlrt_checks.h"

/* The host's break-request byte; points at a zero byte of the module until the
 * first initialize. Read, never written, by module code. */
extern boolean_T *emlrtBreakCheckR2012bFlagVar;

/* Called by initialize once the root context exists. */
void support_fetchBreakFlag(void);

/* The byte is read through a volatile pointer: the host writes it from another
 * thread (or a signal handler), so the read must not be hoisted out of a loop. */
static inline const volatile uint8_T *support_breakByte(void)
{
  return reinterpret_cast<const volatile uint8_T *>(emlrtBreakCheckR2012bFlagVar);
}

/* Any thread: whether a break was requested through `flag`, a copy of
 * support_breakByte() handed to code that knows nothing of the host (null: no
 * request can come). */
static inline bool support_breakSeen(const volatile uint8_T *flag)
{
  return flag != NULL && *flag != 0U;
}

static inline bool support_breakRequested(void) { return support_breakSeen(support_breakByte()); }

/* Calling thread only, in serial loops: raises "EMLRT:runTime:UserBreak" when a
 * break was requested. One byte load when none was. */
static inline void support_pollBreak(const emlrtStack *sp)
{
  if (support_breakRequested()) {
    emlrtBreakCheckR2012b(sp);
  }
}

#endif
