/* The variable-size array records, one layout for every element type. Used by the
 * module support routines, the engines and the marshalling code. Types only. */
#ifndef SUPPORT_EMXTYPES_H
#define SUPPORT_EMXTYPES_H

#include "rtwtypes.h"

#define SUPPORT_DECLARE_EMX(Name, Elem) \
  typedef struct Name {                  \
    Elem *data;                          \
    int32_T *size;                       \
    int32_T allocatedSize;               \
    int32_T numDimensions;               \
    boolean_T canFreeData;               \
  } Name

SUPPORT_DECLARE_EMX(emxArray_real_T, real_T);
SUPPORT_DECLARE_EMX(emxArray_boolean_T, boolean_T);
SUPPORT_DECLARE_EMX(emxArray_int32_T, int32_T);
SUPPORT_DECLARE_EMX(emxArray_creal_T, creal_T);
SUPPORT_DECLARE_EMX(emxArray_int8_T, int8_T);

#undef SUPPORT_DECLARE_EMX

#endif
