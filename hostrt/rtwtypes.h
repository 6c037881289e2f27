/* Element types shared by the run-time layer, the module support code and the
 * modules. Plain C types only; included everywhere, depends on nothing. */
#ifndef HOSTRT_RTWTYPES_H
#define HOSTRT_RTWTYPES_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

typedef double real_T;
typedef float real32_T;
typedef int32_t int32_T;
typedef uint32_t uint32_T;
typedef int8_t int8_T;
typedef uint8_t uint8_T;
typedef int64_t int64_T;
typedef bool boolean_T;
typedef char char_T;

typedef struct {
  real_T re;
  real_T im;
} creal_T;

#endif
