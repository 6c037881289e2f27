/* The error-raising helper of module code: an error with an identifier and a
 * printf-formatted text, raised through the host (it does not return). The text
 * is formatted into fixed storage, so raising does not allocate. Any thread. */
#ifndef SUPPORT_RAISE_H
#define SUPPORT_RAISE_H

#include <stdarg.h>

#include "emlrt.h"

[[noreturn]] void support_raisef(emlrtCTX ctx, const char *id, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void support_vraisef(emlrtCTX ctx, const char *id, const char *fmt, va_list ap)
    __attribute__((format(printf, 3, 0)));

#endif
