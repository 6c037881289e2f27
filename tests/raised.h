// The identifier of the host error a piece of code raised on a thread with no
// armed jump buffer ("" when it raised none); the pending error is cleared.
#ifndef TESTS_RAISED_H
#define TESTS_RAISED_H

#include <string>

#include "emlrt.h"

template <class F>
std::string raisedBy(F f)
{
  try {
    f();
  } catch (const emlrtRunTimeUnwind &) {
    std::string id = emlrtPendingErrorId();
    emlrtClearPendingError();
    return id;
  }
  return "";
}

#endif
