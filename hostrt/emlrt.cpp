/* The run-time layer behind emlrt.h, written on the MEX/matrix interface only.
 * Calling-thread calls: contexts, run-time stack, checks, array creation, printing
 * to the host. Any-thread calls: allocation, heap-reference stack, raising,
 * region contexts, queued printing; those never call the host. */
#include "emlrt.h"
#include "emlrt_checks.h"

#include <dlfcn.h>
#include <malloc.h>
#include <omp.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

const uint64_t kRootMagic = 0x544f4f52544c4d45ULL;   /* a root context */
const uint64_t kThreadMagic = 0x4441455254544c4dULL; /* a thread context of a region */

struct Region;

struct RootTLS {
  uint64_t magic;
  emlrtContextInfo *info;
  emlrtLockerFunctionType locker;
  int32_T numProcs;
  int32_T rtStackDepth;
  Region *active; /* innermost region entered with this context */
};

struct ThreadTLS {
  uint64_t magic;
  RootTLS *root;
  Region *region;
  int32_T threadNum;
  Region *active; /* a region nested inside this thread's work */
};

/* An error's identifier and message in fixed storage: recording, re-raising and
 * reporting an error never allocate, so an error raised because memory ran out
 * is reported like any other (texts beyond the storage are cut). */
struct ErrorText {
  char id[128];
  char message[2048];
};

void setErrorText(ErrorText &e, const char *id, const char *message)
{
  snprintf(e.id, sizeof e.id, "%s", id != nullptr ? id : "");
  snprintf(e.message, sizeof e.message, "%s", message != nullptr ? message : "");
}

struct Region {
  Region *previous;
  ThreadTLS *threads;
  int32_T numThreads;
  std::mutex mutex;
  bool hasError = false;
  ErrorText error;
};

/* A region and, through its threads, the regions still open inside their work
 * (left open when an error unwound a nested fork). */
void deleteRegion(Region *g)
{
  if (g->threads != nullptr) {
    for (int32_T i = 0; i < g->numThreads; i++) {
      while (g->threads[i].active != nullptr) {
        Region *inner = g->threads[i].active;
        g->threads[i].active = inner->previous;
        deleteRegion(inner);
      }
    }
    delete[] g->threads;
  }
  delete g;
}

/* Per OS thread, plain data only (no destructors), so that a module can be
 * closed while the OpenMP pool threads live on. */
const int kHeapRefs = 1024;
const int kFrames = 256;
struct HeapRef {
  void *address;
  emlrtFreeFunction fn;
};
thread_local HeapRef tlHeap[kHeapRefs];
thread_local int tlHeapLen;
thread_local int tlFrames[kFrames];
thread_local int tlFrameLen;
thread_local emlrtJmpBuf *tlJmpBuf;

/* The error waiting to be reported on the calling thread. */
ErrorText gPendingError;
bool gPending = false;

std::atomic<int64_t> gLiveBlocks(0);

std::mutex gPrintMutex;
std::vector<std::string> *gQueuedPrints = nullptr;

const void *resolve(emlrtCTX ctx)
{
  while (ctx != nullptr) {
    uint64_t m;
    memcpy(&m, ctx, sizeof m);
    if (m == kRootMagic || m == kThreadMagic) {
      return ctx;
    }
    ctx = static_cast<const emlrtStack *>(ctx)->tls;
  }
  return nullptr;
}

ThreadTLS *asThread(emlrtCTX ctx)
{
  const void *c = resolve(ctx);
  if (c == nullptr) {
    return nullptr;
  }
  uint64_t m;
  memcpy(&m, c, sizeof m);
  return m == kThreadMagic ? const_cast<ThreadTLS *>(static_cast<const ThreadTLS *>(c)) : nullptr;
}

RootTLS *asRoot(emlrtCTX ctx)
{
  const void *c = resolve(ctx);
  if (c == nullptr) {
    return nullptr;
  }
  uint64_t m;
  memcpy(&m, c, sizeof m);
  if (m == kRootMagic) {
    return const_cast<RootTLS *>(static_cast<const RootTLS *>(c));
  }
  return static_cast<const ThreadTLS *>(c)->root;
}

Region **activeSlot(emlrtCTX ctx)
{
  ThreadTLS *t = asThread(ctx);
  if (t != nullptr) {
    return &t->active;
  }
  RootTLS *r = asRoot(ctx);
  return r != nullptr ? &r->active : nullptr;
}

/* Frees, newest first, the records registered on this thread since `mark`, and
 * drops the frames entered since `frameMark` (the functions the error unwinds). */
void unwindHeap(int mark, int frameMark)
{
  if (mark < 0) {
    mark = 0;
  }
  while (tlHeapLen > mark) {
    HeapRef ref = tlHeap[--tlHeapLen];
    if (ref.fn != nullptr && ref.address != nullptr) {
      ref.fn(ref.address);
    }
  }
  if (frameMark < 0) {
    frameMark = 0;
  }
  if (tlFrameLen > frameMark) {
    tlFrameLen = frameMark;
  }
}

[[noreturn]] void raise(emlrtCTX ctx, const char *id, const char *message)
{
  (void)ctx;
  emlrtJmpBuf *jb = tlJmpBuf;
  Region *region = jb != nullptr ? static_cast<Region *>(jb->region) : nullptr;
  if (region != nullptr) {
    std::lock_guard<std::mutex> lock(region->mutex);
    if (!region->hasError) {
      region->hasError = true;
      setErrorText(region->error, id, message);
    }
  } else if (!gPending) {
    gPending = true;
    setErrorText(gPendingError, id, message);
  }
  unwindHeap(jb != nullptr ? static_cast<int>(jb->heapMark) : 0,
             jb != nullptr ? static_cast<int>(jb->frameMark) : 0);
  throw emlrtRunTimeUnwind();
}

[[noreturn]] void raise(emlrtCTX ctx, const std::string &id, const std::string &message)
{
  raise(ctx, id.c_str(), message.c_str());
}

[[noreturn]] void raiseOutOfMemory(emlrtCTX ctx) { raise(ctx, "MATLAB:nomem", "Out of memory."); }

/* The standalone host's hook for tests that make one allocation fail; absent
 * in a real host. */
bool injectedAllocationFailure()
{
  typedef bool (*Hook)(void);
  static const Hook hook = reinterpret_cast<Hook>(dlsym(RTLD_DEFAULT, "mexhost_allocationFails"));
  return hook != nullptr && hook();
}

/* The layer's own records: a failed allocation is the host's out-of-memory
 * error, never an exception out of the layer. */
template <class T>
T *layerNew(emlrtCTX ctx)
{
  T *p = injectedAllocationFailure() ? nullptr : new (std::nothrow) T();
  if (p == nullptr) {
    raiseOutOfMemory(ctx);
  }
  return p;
}

template <class T>
T *layerNewArray(emlrtCTX ctx, size_t n)
{
  T *p = injectedAllocationFailure() ? nullptr : new (std::nothrow) T[n];
  if (p == nullptr) {
    raiseOutOfMemory(ctx);
  }
  return p;
}

/* The host's break request, an int: Octave's interrupt state, which its signal
 * watcher thread sets on SIGINT (Ctrl-C) while the interpreter waits in a module
 * call, or the standalone host's flag. Null when neither host is present. */
volatile int *hostBreakRequest()
{
  void *p = dlsym(RTLD_DEFAULT, "octave_interrupt_state");
  if (p == nullptr) {
    p = dlsym(RTLD_DEFAULT, "mexhost_break_flag");
  }
  return static_cast<volatile int *>(p);
}

/* Inside a catch handler: raises the exception being handled, which is not a
 * host error, as the host error it stands for. A failed allocation is the
 * host's out-of-memory error; any other exception while a break is requested is
 * the break (an interpreter answers an interrupt that reaches it during a call
 * into it with an exception of its own); anything else is an internal error. */
[[noreturn]] void raiseHandledException(emlrtCTX ctx)
{
  try {
    throw;
  } catch (const std::bad_alloc &) {
    raiseOutOfMemory(ctx);
  } catch (...) {
    volatile int *request = hostBreakRequest();
    if (request != nullptr && *request != 0) {
      emlrtBreakCheckR2012b(ctx);
    }
    raise(ctx, "EMLRT:runTime:InternalError", "The call ended with an unexpected exception.");
  }
}

/* A call into the host's own API, which may throw (its allocator's
 * std::bad_alloc, an interpreter's exceptions): converted here, at the call,
 * while the module's functions whose records are registered still exist, so the
 * unwind can release them. */
template <class F>
auto hostCall(emlrtCTX ctx, F f) -> decltype(f())
{
  try {
    return f();
  } catch (const emlrtRunTimeUnwind &) {
    throw;
  } catch (...) {
    raiseHandledException(ctx);
  }
}

std::string vformat(const char *fmt, va_list ap)
{
  char small[512];
  va_list copy;
  va_copy(copy, ap);
  int n = vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) {
    return std::string();
  }
  if (n < static_cast<int>(sizeof small)) {
    return std::string(small, static_cast<size_t>(n));
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(&big[0], big.size(), fmt, ap);
  big.resize(static_cast<size_t>(n));
  return big;
}

struct TypedArg {
  int code;
  std::string text;
  double number;
};

std::vector<TypedArg> readTypedArgs(int32_T nargs, va_list ap)
{
  std::vector<TypedArg> args;
  int32_T i = 0;
  while (i < nargs) {
    TypedArg a;
    a.code = va_arg(ap, int);
    a.number = 0.0;
    i++;
    if (a.code == EMLRT_ARG_TEXT) {
      int len = va_arg(ap, int);
      const char *s = va_arg(ap, const char *);
      a.text.assign(s != nullptr ? s : "", s != nullptr && len > 0 ? static_cast<size_t>(len) : 0);
      i += 2;
    } else if (a.code == EMLRT_ARG_DOUBLE) {
      a.number = va_arg(ap, double);
      char buf[64];
      snprintf(buf, sizeof buf, "%.17g", a.number);
      a.text = buf;
      i++;
    } else {
      a.number = static_cast<double>(va_arg(ap, int));
      a.text = std::to_string(static_cast<long long>(a.number));
      i++;
    }
    args.push_back(a);
  }
  return args;
}

std::string messageFor(const char *id, const std::vector<TypedArg> &args)
{
  std::string sid = id != nullptr ? id : "";
  auto arg = [&](size_t k) { return k < args.size() ? args[k].text : std::string(); };
  if (sid == "EMLRT:runTime:WrongNumberOfInputs") {
    return arg(0) + " inputs required for entry-point '" + arg(1) + "'.";
  }
  if (sid == "EMLRT:runTime:TooManyOutputArguments") {
    return "Too many output arguments for entry-point '" + arg(0) + "'.";
  }
  std::string m = sid;
  if (!args.empty()) {
    m += ":";
    for (const TypedArg &a : args) {
      m += " " + a.text;
    }
  }
  return m;
}

std::string inputName(const emlrtMsgIdentifier *id)
{
  if (id == nullptr || id->fIdentifier == nullptr) {
    return "input";
  }
  std::string n = id->fIdentifier;
  for (const emlrtMsgIdentifier *p = id->fParent; p != nullptr; p = p->fParent) {
    if (p->fIdentifier != nullptr) {
      n = std::string(p->fIdentifier) + "." + n;
    }
  }
  return n;
}

std::string sizeText(const mxArray *a)
{
  mwSize nd = mxGetNumberOfDimensions(a);
  const mwSize *d = mxGetDimensions(a);
  std::string s;
  for (mwSize i = 0; i < nd; i++) {
    if (i > 0) {
      s += "x";
    }
    s += std::to_string(static_cast<long long>(d[i]));
  }
  return s;
}

const char *className(mxClassID c)
{
  switch (c) {
  case mxCELL_CLASS: return "cell";
  case mxSTRUCT_CLASS: return "struct";
  case mxLOGICAL_CLASS: return "logical";
  case mxCHAR_CLASS: return "char";
  case mxDOUBLE_CLASS: return "double";
  case mxSINGLE_CLASS: return "single";
  case mxINT8_CLASS: return "int8";
  case mxUINT8_CLASS: return "uint8";
  case mxINT16_CLASS: return "int16";
  case mxUINT16_CLASS: return "uint16";
  case mxINT32_CLASS: return "int32";
  case mxUINT32_CLASS: return "uint32";
  case mxINT64_CLASS: return "int64";
  case mxUINT64_CLASS: return "uint64";
  case mxFUNCTION_CLASS: return "function_handle";
  default: return "unknown";
  }
}

/* Class, sparsity and complexity: the checks common to both input forms. */
void checkClass(emlrtCTX ctx, const emlrtMsgIdentifier *id, const mxArray *a, const char *cls,
                boolean_T isComplex)
{
  std::string name = inputName(id);
  if (a == nullptr) {
    raise(ctx, "EMLRT:runTime:MissingInput", "Input '" + name + "' is missing.");
  }
  mxClassID c = mxGetClassID(a);
  if (strcmp(cls, className(c)) != 0) {
    raise(ctx, "EMLRT:runTime:ClassMismatch",
          "Expected input '" + name + "' to be of class " + cls + ", but it is of class " +
              className(c) + ".");
  }
  /* A sparse matrix does not hold a dense block of elements: never read as one. */
  if (mxIsSparse(a)) {
    raise(ctx, "EMLRT:runTime:SparseInput",
          "Expected input '" + name + "' to be a full " + cls + " array, but it is sparse.");
  }
  if (static_cast<bool>(mxIsComplex(a)) != static_cast<bool>(isComplex)) {
    raise(ctx, "EMLRT:runTime:ComplexMismatch",
          "Expected input '" + name + "' to be " + (isComplex ? "complex" : "real") + ".");
  }
}

/* The host's dimensions with trailing ones beyond `want` folded away; false when
 * the array has more non-trivial dimensions than `want`. */
bool foldDims(const mxArray *a, uint32_T want, std::vector<int64_t> &out)
{
  mwSize nd = mxGetNumberOfDimensions(a);
  const mwSize *d = mxGetDimensions(a);
  out.assign(want > 0 ? want : 1, 1);
  for (mwSize i = 0; i < nd; i++) {
    if (i < static_cast<mwSize>(out.size())) {
      out[static_cast<size_t>(i)] = d[i];
    } else if (d[i] != 1) {
      return false;
    }
  }
  return true;
}

} // namespace

extern "C" {

/* ---- root context, run-time stack, first-time flag -------------------------- */


static void pinOpenMP()
{
  /* The OpenMP runtime's pool threads outlive a module that the host closes, so
   * the runtime must stay mapped even when the module brought it in. */
  static bool pinned = false;
  if (!pinned) {
    pinned = true;
    if (dlopen("libgomp.so.1", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) == nullptr) {
      (void)dlopen("libomp.so.5", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
  }
}

void emlrtCreateRootTLS(emlrtCTX *root, emlrtContextInfo *info, emlrtLockerFunctionType locker,
                        int32_T numProcs)
{
  pinOpenMP();
  RootTLS *r = layerNew<RootTLS>(nullptr);
  r->magic = kRootMagic;
  r->info = info;
  r->locker = locker;
  r->numProcs = numProcs;
  r->rtStackDepth = 0;
  r->active = nullptr;
  if (info != nullptr) {
    info->bInitialized = true;
  }
  *root = r;
}

void emlrtCreateRootTLSR2021a(emlrtCTX *root, emlrtContextInfo *info,
                              emlrtLockerFunctionType locker, int32_T numProcs, void *errorFcn)
{
  (void)errorFcn;
  emlrtCreateRootTLS(root, info, locker, numProcs);
}

void emlrtCreateRootTLSR2022a(emlrtCTX *root, emlrtContextInfo *info,
                              emlrtLockerFunctionType locker, int32_T numProcs, void *errorFcn,
                              const char *encoding, boolean_T utf8)
{
  (void)errorFcn;
  (void)encoding;
  (void)utf8;
  emlrtCreateRootTLS(root, info, locker, numProcs);
}

void emlrtDestroyRootTLS(emlrtCTX *root)
{
  if (root == nullptr || *root == nullptr) {
    return;
  }
  RootTLS *r = asRoot(*root);
  while (r != nullptr && r->active != nullptr) {
    Region *g = r->active;
    r->active = g->previous;
    deleteRegion(g);
  }
  delete r;
  *root = nullptr;
}

void emlrtClearAllocCountR2012b(emlrtCTX ctx, boolean_T flag, uint32_T count, const char *name)
{
  (void)ctx;
  (void)flag;
  (void)count;
  (void)name;
}

void emlrtEnterRtStackR2012b(emlrtCTX ctx)
{
  RootTLS *r = asRoot(ctx);
  if (r != nullptr) {
    r->rtStackDepth++;
  }
}

void emlrtLeaveRtStackR2012b(emlrtCTX ctx)
{
  RootTLS *r = asRoot(ctx);
  if (r != nullptr && r->rtStackDepth > 0) {
    r->rtStackDepth--;
  }
}

boolean_T emlrtFirstTimeR2012b(emlrtCTX ctx)
{
  RootTLS *r = asRoot(ctx);
  if (r == nullptr || r->info == nullptr) {
    return false;
  }
  boolean_T first = r->info->bFirstTime;
  r->info->bFirstTime = false;
  return first;
}

void emlrtExitTimeCleanup(emlrtContextInfo *info) { (void)info; }

/* ---- errors ------------------------------------------------------------------ */

void emlrtSetJmpBuf(emlrtCTX ctx, emlrtJmpBuf *jb)
{
  ThreadTLS *t = asThread(ctx);
  jb->region = t != nullptr ? t->region : nullptr;
  jb->heapMark = static_cast<size_t>(tlHeapLen);
  jb->frameMark = static_cast<size_t>(tlFrameLen);
  jb->armed = 1;
  tlJmpBuf = jb;
}

void emlrtErrMsgIdAndTxt(emlrtCTX ctx, const char *id, int32_T nargs, ...)
{
  va_list ap;
  va_start(ap, nargs);
  std::vector<TypedArg> args = readTypedArgs(nargs, ap);
  va_end(ap);
  raise(ctx, id != nullptr ? id : "", messageFor(id, args));
}

void emlrtErrorWithMessageIdR2018a(emlrtCTX ctx, const emlrtRTEInfo *site, const char *id,
                                   const char *msgId, int32_T nargs, ...)
{
  va_list ap;
  va_start(ap, nargs);
  std::vector<TypedArg> args = readTypedArgs(nargs, ap);
  va_end(ap);
  std::string m = messageFor(msgId != nullptr ? msgId : id, args);
  if (site != nullptr && site->fName != nullptr) {
    m += " (in " + std::string(site->fName) + ", line " + std::to_string(site->lineNo) +
         ", column " + std::to_string(site->colNo) + ")";
  }
  raise(ctx, id != nullptr ? id : (msgId != nullptr ? msgId : ""), m);
}

void emlrtRaiseText(emlrtCTX ctx, const char *id, const char *message)
{
  raise(ctx, id != nullptr ? id : "", message != nullptr ? message : "");
}

boolean_T emlrtHasPendingError(void) { return gPending; }
const char *emlrtPendingErrorId(void) { return gPending ? gPendingError.id : ""; }
const char *emlrtPendingErrorMessage(void) { return gPending ? gPendingError.message : ""; }

void emlrtClearPendingError(void)
{
  gPending = false;
  gPendingError.id[0] = '\0';
  gPendingError.message[0] = '\0';
}

void emlrtReportParallelRunTimeError(emlrtCTX ctx)
{
  (void)ctx;
  try {
    emlrtFlushQueuedPrints();
  } catch (...) {
    /* Out of memory while printing: the prints are lost, the error is not. */
  }
  /* Copied out before clearing: the host's raise does not return. */
  ErrorText e;
  if (gPending) {
    e = gPendingError;
  } else {
    setErrorText(e, "EMLRT:runTime:UnknownError", "The call ended with an error.");
  }
  emlrtClearPendingError();
  if (strcmp(e.id, "EMLRT:runTime:UserBreak") == 0) {
    /* The error answers the request: consumed here, so that the host does not
     * interrupt again on its own after the call (Octave would abort the
     * statement that catches the error) and the next call runs. */
    volatile int *request = hostBreakRequest();
    if (request != nullptr) {
      *request = 0;
    }
  }
  unwindHeap(0, 0);
  tlJmpBuf = nullptr;
  mexErrMsgIdAndTxt(e.id, "%s", e.message);
}

void emlrtHeapAllocationErrorR2012b(const emlrtRTEInfo *site, emlrtCTX ctx)
{
  /* Formatted without allocating: memory has run out. */
  char m[512];
  if (site != nullptr && site->fName != nullptr) {
    snprintf(m, sizeof m, "Out of memory. (allocating in %s, line %d)", site->fName,
             static_cast<int>(site->lineNo));
  } else {
    snprintf(m, sizeof m, "Out of memory.");
  }
  raise(ctx, "MATLAB:nomem", m);
}

int32_T emlrtSizeMulR2012b(size_t a, size_t b, const emlrtRTEInfo *site, emlrtCTX ctx)
{
  if (a != 0 && b > static_cast<size_t>(2147483647) / a) {
    std::string m = "Array size exceeds the largest number of elements allowed (2147483647)";
    if (site != nullptr && site->fName != nullptr) {
      m += " in " + std::string(site->fName) + ", line " + std::to_string(site->lineNo);
    }
    raise(ctx, "Coder:MATLAB:pmaxsize", m + ".");
  }
  return static_cast<int32_T>(a * b);
}

/* ---- parallel regions -------------------------------------------------------- */

void emlrtEnterParallelRegion(emlrtCTX ctx, boolean_T inParallel)
{
  (void)inParallel;
  Region **slot = activeSlot(ctx);
  Region *g = layerNew<Region>(ctx);
  g->threads = nullptr;
  g->numThreads = 0;
  if (slot != nullptr) {
    g->previous = *slot;
    *slot = g;
  } else {
    g->previous = nullptr;
    delete g;
  }
}

void emlrtExitParallelRegion(emlrtCTX ctx, boolean_T inParallel)
{
  Region **slot = activeSlot(ctx);
  if (slot == nullptr || *slot == nullptr) {
    return;
  }
  Region *g = *slot;
  *slot = g->previous;
  bool failed = g->hasError;
  ErrorText e = g->error;
  deleteRegion(g);
  if (!inParallel) {
    emlrtFlushQueuedPrints();
  }
  if (failed) {
    raise(ctx, e.id, e.message);
  }
}

void emlrtPushJmpBuf(emlrtCTX ctx, emlrtJmpBuf **slot)
{
  (void)ctx;
  *slot = tlJmpBuf;
}

void emlrtPopJmpBuf(emlrtCTX ctx, emlrtJmpBuf **slot)
{
  (void)ctx;
  tlJmpBuf = *slot;
}

int32_T emlrtAllocRegionTLSs(emlrtCTX ctx, boolean_T inParallel, int32_T maxThreads,
                             int32_T requested)
{
  (void)inParallel;
  int32_T t = requested;
  if (t > maxThreads) {
    t = maxThreads;
  }
  if (t < 1) {
    t = 1;
  }
  Region **slot = activeSlot(ctx);
  if (slot == nullptr || *slot == nullptr) {
    return t;
  }
  Region *g = *slot;
  int32_T n = t;
  int32_T m = omp_get_max_threads();
  if (m > n) {
    n = m;
  }
  if (maxThreads > n) {
    n = maxThreads;
  }
  delete[] g->threads;
  g->threads = nullptr;
  g->numThreads = 0;
  g->threads = layerNewArray<ThreadTLS>(ctx, static_cast<size_t>(n));
  g->numThreads = n;
  RootTLS *root = asRoot(ctx);
  for (int32_T i = 0; i < n; i++) {
    g->threads[i].magic = kThreadMagic;
    g->threads[i].root = root;
    g->threads[i].region = g;
    g->threads[i].threadNum = i;
    g->threads[i].active = nullptr;
  }
  return t;
}

emlrtCTX emlrtAllocTLS(emlrtCTX ctx, int32_T threadNum)
{
  Region **slot = activeSlot(ctx);
  if (slot == nullptr || *slot == nullptr) {
    return ctx;
  }
  Region *g = *slot;
  if (g->threads == nullptr || g->numThreads == 0) {
    return ctx;
  }
  if (threadNum < 0 || threadNum >= g->numThreads) {
    threadNum = 0;
  }
  return &g->threads[threadNum];
}

boolean_T emlrtIsInParallelRegion(emlrtCTX ctx) { return asThread(ctx) != nullptr; }

/* ---- memory and the heap-reference stack --------------------------------------- */

void *emlrtMallocMex(size_t bytes)
{
  if (injectedAllocationFailure()) {
    return nullptr;
  }
  void *p = malloc(bytes > 0 ? bytes : 1);
  if (p != nullptr) {
    gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
  }
  return p;
}

void *emlrtCallocMex(size_t count, size_t elementSize)
{
  if (injectedAllocationFailure()) {
    return nullptr;
  }
  void *p = calloc(count > 0 ? count : 1, elementSize > 0 ? elementSize : 1);
  if (p != nullptr) {
    gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
  }
  return p;
}

void emlrtFreeMex(void *p)
{
  if (p != nullptr) {
    gLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
    free(p);
  }
}

void emlrtFreeMex2018a(emlrtCTX ctx, void *p)
{
  (void)ctx;
  emlrtFreeMex(p);
}

void *emlrtMallocEmxArray(size_t bytes) { return emlrtMallocMex(bytes); }
void emlrtFreeEmxArray(void *p) { emlrtFreeMex(p); }

void emlrtHeapReferenceStackEnterFcnR2012b(emlrtCTX ctx)
{
  if (tlFrameLen >= kFrames) {
    /* A frame that is not recorded would leave its records to the caller's
     * frame: refused instead. */
    raise(ctx, "EMLRT:runTime:TooManyHeapReferenceFrames",
          "Too many nested functions hold arrays for release on error.");
  }
  tlFrames[tlFrameLen] = tlHeapLen;
  tlFrameLen++;
}

void emlrtHeapReferenceStackLeaveFcnR2012b(emlrtCTX ctx)
{
  (void)ctx;
  if (tlFrameLen <= 0) {
    return;
  }
  tlFrameLen--;
  if (tlHeapLen > tlFrames[tlFrameLen]) {
    tlHeapLen = tlFrames[tlFrameLen];
  }
}

void emlrtPushHeapReferenceStackR2012b(emlrtCTX ctx, void *addressOfPointer, emlrtFreeFunction fn)
{
  if (tlHeapLen >= kHeapRefs) {
    raise(ctx, "EMLRT:runTime:TooManyHeapReferences",
          "Too many arrays registered for release on error.");
  }
  tlHeap[tlHeapLen].address = addressOfPointer;
  tlHeap[tlHeapLen].fn = fn;
  tlHeapLen++;
}

void emlrtPushHeapReferenceStackEmxArray(emlrtCTX ctx, boolean_T onRoot, void *addressOfPointer,
                                         emlrtFreeFunction fn, void *a, void *b, void *c)
{
  (void)onRoot;
  (void)a;
  (void)b;
  (void)c;
  emlrtPushHeapReferenceStackR2012b(ctx, addressOfPointer, fn);
}

void emlrtRemoveHeapReference(emlrtCTX ctx, void *addressOfPointer)
{
  (void)ctx;
  for (int i = tlHeapLen - 1; i >= 0; i--) {
    if (tlHeap[i].address == addressOfPointer) {
      for (int k = i; k + 1 < tlHeapLen; k++) {
        tlHeap[k] = tlHeap[k + 1];
      }
      tlHeapLen--;
      for (int f = 0; f < tlFrameLen; f++) {
        if (tlFrames[f] > i) {
          tlFrames[f]--;
        }
      }
      return;
    }
  }
}

size_t emlrtHeapReferenceDepth(void) { return static_cast<size_t>(tlHeapLen); }
int64_T emlrtLiveBlockCount(void) { return gLiveBlocks.load(); }

/* ---- host arrays --------------------------------------------------------------- */

const mxArray *emlrtAlias(const mxArray *a) { return a; }
const mxArray *emlrtAliasP(const mxArray *a) { return a; }

void emlrtDestroyArray(const mxArray **a)
{
  /* Aliases of inputs only: the host's arrays are never destroyed here. */
  if (a != nullptr) {
    *a = nullptr;
  }
}

void emlrtCheckBuiltInR2012b(emlrtCTX ctx, const emlrtMsgIdentifier *id, const mxArray *a,
                             const char *cls, boolean_T isComplex, uint32_T numDims,
                             const int32_T *dims)
{
  checkClass(ctx, id, a, cls, isComplex);
  std::vector<int64_t> d;
  bool ok;
  std::string want;
  if (numDims == 0) {
    ok = foldDims(a, 2, d) && d[0] == 1 && d[1] == 1;
    want = "1x1";
  } else {
    ok = foldDims(a, numDims < 2 ? 2 : numDims, d);
    for (uint32_T i = 0; i < numDims && ok; i++) {
      ok = d[i] == dims[i];
    }
    if (numDims == 1) {
      ok = ok && d[1] == 1;
    }
    for (uint32_T i = 0; i < numDims; i++) {
      want += (i > 0 ? "x" : "") + std::to_string(dims[i]);
    }
    if (numDims == 1) {
      want += "x1";
    }
  }
  if (!ok) {
    raise(ctx, "EMLRT:runTime:SizeMismatch",
          "Expected input '" + inputName(id) + "' to be of size " + want + ", but it is " +
              sizeText(a) + ".");
  }
}

void emlrtCheckVsBuiltInR2012b(emlrtCTX ctx, const emlrtMsgIdentifier *id, const mxArray *a,
                               const char *cls, boolean_T isComplex, uint32_T numDims,
                               const int32_T *bounds, const boolean_T *dynamic, int32_T *sizes)
{
  checkClass(ctx, id, a, cls, isComplex);
  std::vector<int64_t> d;
  bool ok = foldDims(a, numDims < 2 ? 2 : numDims, d);
  if (ok && numDims == 1) {
    /* A column vector; the empty [] (0 x 0) counts as an empty vector. */
    if (d[0] == 0 && d[1] == 0) {
      d[1] = 1;
    }
    ok = d[1] == 1;
  }
  for (uint32_T i = 0; i < numDims && ok; i++) {
    ok = dynamic[i] ? d[i] <= bounds[i] : d[i] == bounds[i];
  }
  if (!ok) {
    std::string want;
    for (uint32_T i = 0; i < numDims; i++) {
      want += (i > 0 ? "x" : "") + std::string(dynamic[i] ? ":" : "") + std::to_string(bounds[i]);
    }
    if (numDims == 1) {
      want += "x1";
    }
    raise(ctx, "EMLRT:runTime:SizeMismatch",
          "Expected input '" + inputName(id) + "' to be of size " + want +
              " (':' marks an extent that may vary up to the bound), but it is " + sizeText(a) +
              ".");
  }
  for (uint32_T i = 0; i < numDims; i++) {
    sizes[i] = static_cast<int32_T>(d[i]);
  }
}

void *emlrtMxGetData(const mxArray *a) { return mxGetData(a); }

const mxArray *emlrtCreateDoubleScalar(real_T value)
{
  return hostCall(nullptr, [&] { return mxCreateDoubleScalar(value); });
}
const mxArray *emlrtMxCreateDoubleScalar(real_T value) { return emlrtCreateDoubleScalar(value); }

mxArray *emlrtCreateNumericArray(int32_T numDims, const int32_T *dims, mxClassID cls,
                                 mxComplexity complexity)
{
  return hostCall(nullptr, [&] {
    std::vector<mwSize> d(static_cast<size_t>(numDims > 0 ? numDims : 1), 0);
    for (int32_T i = 0; i < numDims; i++) {
      d[static_cast<size_t>(i)] = dims[i];
    }
    return mxCreateNumericArray(numDims, d.data(), cls, complexity);
  });
}

mxArray *emlrtCreateLogicalMatrix(int32_T m, int32_T n)
{
  return hostCall(nullptr, [&] { return mxCreateLogicalMatrix(m, n); });
}
mxArray *emlrtMxCreateString(const char *text)
{
  return hostCall(nullptr, [&] { return mxCreateString(text); });
}

mxArray *emlrtCreateStructMatrix(int32_T m, int32_T n, int32_T numFields, const char **names)
{
  return hostCall(nullptr, [&] { return mxCreateStructMatrix(m, n, numFields, names); });
}

void emlrtSetField(mxArray *s, int32_T index, const char *name, const mxArray *value)
{
  hostCall(nullptr, [&] { mxSetField(s, index, name, const_cast<mxArray *>(value)); });
}

void emlrtMxSetData(mxArray *a, void *data)
{
  if (data == nullptr) {
    hostCall(nullptr, [&] { mxSetData(a, nullptr); });
    return;
  }
  /* The host releases only blocks of its own allocator: move the block there. The
   * caller's block is released only once the host array holds the copy; when the
   * host cannot take it, the block is still the caller's (and its record's). */
  size_t bytes = malloc_usable_size(data);
  void *q = hostCall(nullptr, [&] { return mxMalloc(bytes > 0 ? bytes : 1); });
  memcpy(q, data, bytes);
  hostCall(nullptr, [&] {
    try {
      mxSetData(a, q);
    } catch (...) {
      mxFree(q);
      throw;
    }
  });
  emlrtFreeMex(data);
}

void emlrtSetDimensions(mxArray *a, const int32_T *dims, int32_T numDims)
{
  hostCall(nullptr, [&] {
    std::vector<mwSize> d(static_cast<size_t>(numDims > 0 ? numDims : 1), 0);
    for (int32_T i = 0; i < numDims; i++) {
      d[static_cast<size_t>(i)] = dims[i];
    }
    mxSetDimensions(a, d.data(), numDims);
  });
}

void emlrtDestroyCreatedArray(const mxArray *a)
{
  if (a != nullptr) {
    mxDestroyArray(const_cast<mxArray *>(a));
  }
}

void emlrtAssign(const mxArray **dst, const mxArray *src) { *dst = src; }

const mxArray *emlrtProtectR2012b(const mxArray *a, int32_T position, boolean_T flag, int32_T n)
{
  (void)position;
  (void)flag;
  (void)n;
  /* The host shares input data between variables: a real copy is written to. */
  return hostCall(nullptr, [&] { return mxDuplicateArray(a); });
}

void emlrtReturnArrays(int32_T n, mxArray *plhs[], const mxArray *const outputs[])
{
  for (int32_T i = 0; i < n; i++) {
    plhs[i] = const_cast<mxArray *>(outputs[i]);
  }
}

/* ---- printing and the host interpreter -------------------------------------- */

int32_T emlrtMexPrintf(emlrtCTX ctx, const char *fmt, ...)
{
  (void)ctx;
  va_list ap;
  va_start(ap, fmt);
  std::string text = vformat(fmt, ap);
  va_end(ap);
  if (!omp_in_parallel()) {
    emlrtFlushQueuedPrints();
    mexPrintf("%s", text.c_str());
  } else {
    /* The host's print is not thread-safe: queue for the calling thread. */
    std::lock_guard<std::mutex> lock(gPrintMutex);
    if (gQueuedPrints == nullptr) {
      gQueuedPrints = new std::vector<std::string>();
    }
    gQueuedPrints->push_back(text);
  }
  return static_cast<int32_T>(text.size());
}

void emlrtFlushQueuedPrints(void)
{
  std::vector<std::string> *q;
  {
    std::lock_guard<std::mutex> lock(gPrintMutex);
    q = gQueuedPrints;
    gQueuedPrints = nullptr;
  }
  if (q != nullptr) {
    for (const std::string &s : *q) {
      mexPrintf("%s", s.c_str());
    }
    delete q;
  }
}

void emlrtCallMATLABR2012b(emlrtCTX ctx, int32_T nlhs, const mxArray **plhs, int32_T nrhs,
                           const mxArray **prhs, const char *name, boolean_T canThrow,
                           const emlrtMCInfo *site)
{
  (void)canThrow;
  (void)site;
  /* Trapped, so that an error of the called function ends the call through this
   * layer (locks, root context and registered arrays released) rather than
   * unwinding past the module. */
  mxArray *failure = hostCall(ctx, [&] {
    return mexCallMATLABWithTrap(nlhs, const_cast<mxArray **>(plhs), nrhs,
                                 const_cast<mxArray **>(prhs), name);
  });
  if (failure != nullptr) {
    raise(ctx, "EMLRT:runTime:HostFunctionError",
          std::string("The host function '") + name + "' raised an error.");
  }
}

static void drawFromHost(const char *fn, real_T *out, int32_T n)
{
  if (n <= 0) {
    return;
  }
  mxArray *res = nullptr;
  mxArray *failure = hostCall(nullptr, [&] {
    mxArray *args[2] = {mxCreateDoubleScalar(static_cast<double>(n)), mxCreateDoubleScalar(1.0)};
    mxArray *f = mexCallMATLABWithTrap(1, &res, 2, args, fn);
    mxDestroyArray(args[0]);
    mxDestroyArray(args[1]);
    return f;
  });
  if (failure != nullptr || res == nullptr) {
    raise(nullptr, "EMLRT:runTime:CallFailed",
          std::string("The host generator '") + fn + "' could not be called.");
  }
  const double *v = mxGetPr(res);
  size_t m = mxGetNumberOfElements(res);
  for (int32_T i = 0; i < n; i++) {
    out[i] = static_cast<size_t>(i) < m ? v[i] : 0.0;
  }
  mxDestroyArray(res);
}

void emlrtRandn(real_T *out, int32_T n) { drawFromHost("randn", out, n); }
void emlrtRandu(real_T *out, int32_T n) { drawFromHost("rand", out, n); }

boolean_T *emlrtGetBreakCheckFlagAddressR2012b(void)
{
  static boolean_T never = false;
  volatile int *request = hostBreakRequest();
  /* Modules read the low byte: both hosts store a small count (1 for a pending
   * request), and the machine is little-endian. */
  return request != nullptr ? reinterpret_cast<boolean_T *>(const_cast<int *>(request)) : &never;
}

void *emlrtLoadLibrary(const char *path)
{
  /* Kept loaded for the life of the process, as the host keeps a library it
   * loaded for a module. */
  return dlopen(path, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

} // extern "C"

/* Called inside a catch handler by the loop frame when an exception that is not
 * a host error ends an iteration: records it as the host error it stands for,
 * releasing what the unwound functions registered, and returns. */
void support_recordForeignError(emlrtCTX ctx)
{
  try {
    raiseHandledException(ctx);
  } catch (const emlrtRunTimeUnwind &) {
  }
}

/* The same at mexFunction, for an exception that came through the module's
 * functions (every host call of this layer converts its own): the records those
 * functions registered may point into their ended frames, so the registrations
 * are dropped, not run; what they held is lost rather than freed through a
 * dangling pointer. */
void support_recordEscapedError(emlrtCTX ctx)
{
  tlHeapLen = 0;
  tlFrameLen = 0;
  try {
    raiseHandledException(ctx);
  } catch (const emlrtRunTimeUnwind &) {
  }
}
