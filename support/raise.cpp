/* The error-raising helper of module code. Any thread. */
#include "raise.h"

#include <stdio.h>

void support_vraisef(emlrtCTX ctx, const char *id, const char *fmt, va_list ap)
{
  char text[1024];
  vsnprintf(text, sizeof text, fmt, ap);
  emlrtRaiseText(ctx, id, text);
  throw emlrtRunTimeUnwind(); /* not reached: the raise does not return */
}

void support_raisef(emlrtCTX ctx, const char *id, const char *fmt, ...)
{
  va_list ap;
  va_start(ap, fmt);
  support_vraisef(ctx, id, fmt, ap);
}
