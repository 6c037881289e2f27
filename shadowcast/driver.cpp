/* The driver of shadowcast: input checks, the serial draw of the orientations on
 * the calling thread, the parallel loop over orientations with its per-thread
 * buffers, and the mean. The loop body allocates only on a thread's first
 * iteration and calls the host only to report a failed check. */
#include "shadowcast.h"

#include <stdio.h>

#include "area.h"
#include "breakpoll.h"
#include "convert.h"
#include "emlrt_checks.h"
#include "emx.h"
#include "loopframe.h"
#include "mathutil.h"
#include "quaternion.h"
#include "sites.h"
#include "streams.h"

namespace {

/* Orientations whose deviates are drawn from the host in one call. */
const int32_T kOrientationBatch = 4096;

/* A count input used as an array length: non-negative, then integral. NaN fails
 * both tests; the first one raises. */
void checkCount(const emlrtStack *sp, real_T v, const emlrtDCInfo *nonNegative,
                const emlrtDCInfo *integer)
{
  if (!(v >= 0.0)) {
    emlrtNonNegativeCheckR2012b(v, nonNegative, sp);
  }
  if (v != (real_T)support_truncToInt32(muDoubleScalarFloor(v))) {
    emlrtIntegerCheckR2012b(v, integer, sp);
  }
}

/* Counts are held in int32: a larger value would be cut down to 2147483647 and
 * size arrays of that length before any later check could refuse it. */
void rejectHugeCount(const emlrtStack *sp, real_T v, const char *name)
{
  if (v > 2147483647.0) {
    char text[200];
    snprintf(text, sizeof text,
             "Input '%s' is %.17g; counts above 2147483647 cannot be held as int32", name, v);
    shadowcast_raise(sp, &k_emlrtRTEI, "shadowcast:input:countTooLarge", text);
  }
}

/* y = 1e10 * a, one element per element of the row a. */
void scaled(const emlrtStack *sp, const emxArray_real_T *a, emxArray_real_T *y)
{
  int32_T n = a->size[1];
  y->size[0] = n;
  shadowcast_emxEnsureCapacity_real_T(sp, y, 0, &l_emlrtRTEI);
  for (int32_T k = 0; k < n; k++) {
    y->data[k] = a->data[k] * 1.0E+10;
  }
}

/* What every iteration of the loop reads; only PA is written, one element per
 * iteration. */
struct AreaLoop {
  const emlrtStack *sp;
  const real_T *x; /* scaled coordinates, inatom each */
  const real_T *y;
  const real_T *z;
  const real_T *quats; /* four parts per orientation */
  const real_T *rad;
  int32_T nRad;
  real_T radgas;
  real_T randPoints;
  real_T inatomValue;
  int32_T inatom;
  int32_T chunk; /* orientations a thread prepares per round */
  real_T *PA;
};

/* Iterations of each thread prepared per round of the staged loop: at most
 * 64 orientations, and their uniforms within about half a megabyte. */
int32_T stageChunk(real_T randPoints)
{
  const real_T perOrientation = 16.0 * randPoints; /* bytes of x and y uniforms */
  if (!(perOrientation >= 1.0)) {
    return 64;
  }
  const real_T c = muDoubleScalarFloor(524288.0 / perOrientation);
  return c < 1.0 ? 1 : (c > 64.0 ? 64 : (int32_T)c);
}

/* One thread's part of the loop: its buffers, created on its first iteration
 * (registered on its own heap-reference stack, so an error frees them) and
 * reused for the rest of its block. An orientation is run in two parts:
 * prepare, on the thread whose block holds it (the checks, and the point
 * uniforms from that thread's stream, kept in a slot of the thread's stage),
 * and finish, on any thread (rotation, box, points, hit test and estimate,
 * from the owner's slot). */
class AreaWorker {
public:
  AreaWorker(const AreaLoop *loop, emlrtCTX tctx) : loop_(loop)
  {
    st_.site = nullptr;
    st_.tls = tctx;
    st_.prev = loop->sp;
  }

  /* Both parts on this thread, the uniforms in a stage of one slot. */
  void operator()(int32_T m)
  {
    fill(0, 1);
    finish(*this, 0, m);
  }

  /* The stage gets all the slots of a round at the first, so that a slot
   * another thread reads never moves. */
  void prepare(int32_T m, int32_T slot)
  {
    (void)m;
    fill(slot, loop_->chunk);
  }

private:
  /* The checks of an orientation and its uniforms, into `slot` of a stage of
   * at least `slots` slots. */
  void fill(int32_T slot, int32_T slots)
  {
    const AreaLoop &L = *loop_;
    init();
    const int32_T n = L.inatom;
    if (n == 0) {
      shadowcast_raise(&st_, &g_emlrtRTEI, "Coder:toolbox:eml_min_or_max_varDimZero",
                       "The projected row of an orientation is empty (inatom is 0): it has no "
                       "extremes");
    }
    if (n == 2147483647) {
      check_forloop_overflow_error(&st_);
    }
    /* The box reads rad, and the hit test totRad, for every atom. */
    if (n > L.nRad) {
      emlrtDynamicBoundsCheckR2012b(L.nRad + 1, 1, L.nRad, &emlrtBCI, &st_);
    }
    /* All x uniforms of the orientation before its y uniforms. */
    st_.site = &d_emlrtRSI;
    b_rand(&st_, L.randPoints, randxLoc_);
    st_.site = &e_emlrtRSI;
    b_rand(&st_, L.randPoints, randyLoc_);
    checkCount(&st_, L.randPoints, &e_emlrtDCI, &f_emlrtDCI);
    /* The point loop and the atom loop have the same range for every
     * orientation and point. */
    emlrtForLoopVectorCheckR2021a(1.0, 1.0, L.randPoints, mxDOUBLE_CLASS,
                                  support_truncToInt32(L.randPoints), &d_emlrtRTEI, &st_);
    emlrtForLoopVectorCheckR2021a(1.0, 1.0, L.inatomValue, mxDOUBLE_CLASS, n, &e_emlrtRTEI, &st_);
    const int32_T np = randxLoc_->size[0];
    if (stage_ == nullptr) {
      makeStage(slot + 1 > slots ? slot + 1 : slots, np);
    }
    copy(randxLoc_->data, np, stageX(slot, np));
    copy(randyLoc_->data, np, stageX(slot, np) + np);
  }

public:
  void finish(const AreaWorker &owner, int32_T slot, int32_T m)
  {
    const AreaLoop &L = *loop_;
    init();
    const int32_T n = L.inatom;
    setRow(fxx_, n);
    setRow(fyy_, n);
    /* Orientation m + 1, rotated here rather than stored for every orientation
     * beforehand: the same coordinates, without an nRot x inatom x 3 array. */
    st_.site = &c_emlrtRSI;
    quaternionBase_rotatepoint(&st_, L.quats + 4 * m, L.x, L.y, L.z, n, fxx_->data, fyy_->data,
                               nullptr);
    /* The enlarged radii, the grid's scratch and its reach depend on the atoms
     * alone: set up on the thread's first orientation, reused by the others.
     * Each thread forms its own enlarged radii (the same sums) rather than
     * the calling thread forming them for all before the fork: the serial
     * part of a call is what the thread team cannot share. */
    if (!gridReady_) {
      totRad_->size[0] = n;
      shadowcast_emxEnsureCapacity_real_T(&st_, totRad_, 0, &m_emlrtRTEI);
      reach_ = shadowcast_enlargeRadii(L.rad, L.radgas, L.x, L.y, L.z, n, totRad_->data);
      grid_->size[0] = shadowcast_binScratchLength(n);
      shadowcast_emxEnsureCapacity_real_T(&st_, grid_, 0, &p_emlrtRTEI);
      gridReady_ = true;
    }
    real_T box[4];
    shadowcast_sampleBox(fxx_->data, fyy_->data, L.rad, L.radgas, n, box);

    const int32_T np = support_truncToInt32(L.randPoints);
    setColumn(randxLoc_, np);
    setColumn(randyLoc_, np);
    const real_T w = box[1] - box[0];
    spread(owner.stageX(slot, np), np, w, box[0], randxLoc_->data);
    const real_T h = box[3] - box[2];
    spread(owner.stageX(slot, np) + np, np, h, box[2], randyLoc_->data);

    int32_T old = inOut_->size[0];
    inOut_->size[0] = np;
    shadowcast_emxEnsureCapacity_int8_T(&st_, inOut_, old, &r_emlrtRTEI);
    for (int32_T j = 0; j < np; j++) {
      inOut_->data[j] = 0;
    }
    int32_T count = shadowcast_countHitsBinned(randxLoc_->data, randyLoc_->data, np, fxx_->data,
                                               fyy_->data, totRad_->data, n, box, reach_,
                                               grid_->size[0] > 0 ? grid_->data : nullptr,
                                               inOut_->data, support_breakByte());
    if (count < 0) {
      /* A break request: the loop frame stops the loop and raises on the
       * calling thread. */
      return;
    }
    L.PA[m] = ((w * h) * (real_T)count) / L.randPoints;
  }

  /* After the thread's last iteration. Buffers of a thread whose iteration
   * failed were already freed by the host's unwind, which nulls them. */
  void done(bool failed)
  {
    (void)failed;
    emlrtFreeMex(stage_);
    stage_ = nullptr;
    shadowcast_emxFree_real_T(&st_, &totRad_);
    shadowcast_emxFree_real_T(&st_, &grid_);
    shadowcast_emxFree_int8_T(&st_, &inOut_);
    shadowcast_emxFree_real_T(&st_, &randyLoc_);
    shadowcast_emxFree_real_T(&st_, &randxLoc_);
    shadowcast_emxFree_real_T(&st_, &fyy_);
    shadowcast_emxFree_real_T(&st_, &fxx_);
  }

private:
  void init()
  {
    if (!ready_) {
      shadowcast_emxInit_real_T(&st_, &fxx_, 2, &p_emlrtRTEI);
      shadowcast_emxInit_real_T(&st_, &fyy_, 2, &p_emlrtRTEI);
      shadowcast_emxInit_real_T(&st_, &randxLoc_, 2, &q_emlrtRTEI);
      shadowcast_emxInit_real_T(&st_, &randyLoc_, 2, &q_emlrtRTEI);
      shadowcast_emxInit_int8_T(&st_, &inOut_, &r_emlrtRTEI);
      shadowcast_emxInit_real_T(&st_, &grid_, 1, &p_emlrtRTEI);
      shadowcast_emxInit_real_T(&st_, &totRad_, 1, &m_emlrtRTEI);
      ready_ = true;
    }
  }

  void setColumn(emxArray_real_T *a, int32_T n)
  {
    int32_T old = a->size[0] * a->size[1];
    a->size[0] = n;
    a->size[1] = 1;
    shadowcast_emxEnsureCapacity_real_T(&st_, a, old, &q_emlrtRTEI);
  }

  /* The x uniforms of a slot, followed by its y uniforms. */
  real_T *stageX(int32_T slot, int32_T np) const { return stage_ + 2 * (size_t)slot * np; }

  /* The stage is read by other threads until the loop ends, also after this
   * thread failed, so it is not registered with the heap-reference stack (whose
   * unwind would free it at the failure): it is freed by done(), which runs
   * after the loop's last round. Made once, at the thread's first slot, with
   * every slot it will use. */
  void makeStage(int32_T slots, int32_T np)
  {
    stage_ = static_cast<real_T *>(emlrtMallocMex((2 * (size_t)slots * np + 1) * sizeof(real_T)));
    if (stage_ == nullptr) {
      emlrtHeapAllocationErrorR2012b(&q_emlrtRTEI, &st_);
    }
  }

  static void copy(const real_T *from, int32_T n, real_T *to)
  {
    for (int32_T j = 0; j < n; j++) {
      to[j] = from[j];
    }
  }

  void setRow(emxArray_real_T *a, int32_T n)
  {
    int32_T old = a->size[0] * a->size[1];
    a->size[0] = 1;
    a->size[1] = n;
    shadowcast_emxEnsureCapacity_real_T(&st_, a, old, &p_emlrtRTEI);
  }

  /* to[j] = u[j] * span + lo for the n uniforms u. */
  static void spread(const real_T *u, int32_T n, real_T span, real_T lo, real_T *to)
  {
    for (int32_T j = 0; j < n; j++) {
      to[j] = u[j] * span + lo;
    }
  }

  const AreaLoop *loop_;
  emlrtStack st_;
  bool ready_ = false;
  emxArray_real_T *fxx_ = nullptr;
  emxArray_real_T *fyy_ = nullptr;
  emxArray_real_T *randxLoc_ = nullptr;
  emxArray_real_T *randyLoc_ = nullptr;
  emxArray_int8_T *inOut_ = nullptr;
  emxArray_real_T *grid_ = nullptr;
  emxArray_real_T *totRad_ = nullptr;
  real_T *stage_ = nullptr; /* the uniforms of prepared orientations, by slot */
  bool gridReady_ = false;
  real_T reach_ = 0.0;
};

} // namespace

void check_forloop_overflow_error(const emlrtStack *sp)
{
  shadowcast_raise(sp, &h_emlrtRTEI, "Coder:toolbox:int_forloop_overflow",
                   "The loop counter of an int32 loop would overflow: the loop ends at "
                   "intmax('int32')");
}

int32_T shadowcast_threadRequest(real_T Numthreads)
{
  /* Written so that NaN fails the range test. */
  if (!(Numthreads > -2147483649.0 && Numthreads < 2147483648.0)) {
    return 0;
  }
  return support_truncToInt32(Numthreads);
}

real_T shadowcast_entry(const emlrtStack *sp, const emxArray_real_T *fx, const emxArray_real_T *fy,
                        const emxArray_real_T *fz, real_T radgas, real_T randPoints, real_T nRot,
                        const emxArray_real_T *rad, real_T inatom, real_T i2, real_T Numthreads)
{
  emlrtStack st = {nullptr, sp->tls, sp};
  rejectHugeCount(sp, nRot, "nRot");
  rejectHugeCount(sp, randPoints, "randPoints");
  rejectHugeCount(sp, inatom, "inatom");

  emlrtHeapReferenceStackEnterFcnR2012b(sp);
  emxArray_real_T *x = nullptr;
  emxArray_real_T *y = nullptr;
  emxArray_real_T *z = nullptr;
  shadowcast_emxInit_real_T(sp, &x, 1, &l_emlrtRTEI);
  shadowcast_emxInit_real_T(sp, &y, 1, &l_emlrtRTEI);
  shadowcast_emxInit_real_T(sp, &z, 1, &l_emlrtRTEI);
  scaled(sp, fx, x);
  scaled(sp, fy, y);
  scaled(sp, fz, z);

  st.site = &emlrtRSI;
  rng(&st, i2);

  checkCount(sp, nRot, &emlrtDCI, &b_emlrtDCI);
  const int32_T nr = support_truncToInt32(nRot);
  emxArray_real_T *PA = nullptr;
  shadowcast_emxInit_real_T(sp, &PA, 1, &n_emlrtRTEI);
  PA->size[0] = nr;
  shadowcast_emxEnsureCapacity_real_T(sp, PA, 0, &n_emlrtRTEI);
  const int32_T nRad = rad->size[1];

  checkCount(sp, inatom, &c_emlrtDCI, &d_emlrtDCI);
  const int32_T na = support_truncToInt32(inatom);
  /* The orientations, four parts each, in the order they are drawn. */
  emxArray_real_T *quats = nullptr;
  shadowcast_emxInit_real_T(sp, &quats, 2, &o_emlrtRTEI);
  quats->size[0] = 4;
  quats->size[1] = nr;
  shadowcast_emxEnsureCapacity_real_T(sp, quats, 0, &o_emlrtRTEI);

  const int32_T nx = x->size[0];
  const int32_T ny = y->size[0];
  const int32_T nz = z->size[0];
  emlrtForLoopVectorCheckR2021a(1.0, 1.0, nRot, mxDOUBLE_CLASS, nr, &b_emlrtRTEI, sp);
  int32_T drawn = 0; /* orientations whose deviates are in quats */
  for (int32_T i = 0; i < nr; i++) {
    /* The four deviates of every orientation are drawn from the host in
     * batches rather than four at a time: the same numbers in the same order
     * (the host draws an array element by element from its one stream), for
     * one call of the host's interpreter per batch instead of one per
     * orientation, which on a host with an interpreter is most of the serial
     * part of a call. The first orientation is drawn alone, so a size error
     * raised below for it leaves the host's generator where drawing it alone
     * would. */
    if (i == 0 || i >= drawn) {
      const int32_T batch = i == 0 ? 1 : (nr - i < kOrientationBatch ? nr - i : kOrientationBatch);
      st.site = &b_emlrtRSI;
      b_randn(&st, quats->data + 4 * i, 4 * batch);
      drawn = i + batch;
    }
    quaternionBase_normalize(&st, quats->data + 4 * i);
    if (nx != ny || nx != nz) {
      char text[200];
      snprintf(text, sizeof text,
               "Dimensions of arrays being concatenated are not consistent: fx has %d "
               "elements, fy %d and fz %d",
               (int)nx, (int)ny, (int)nz);
      shadowcast_raise(sp, &f_emlrtRTEI, "MATLAB:catenate:matrixDimensionMismatch", text);
    }
    /* The rotated block of orientation i (nx x 3) must fill a row of inatom
     * atoms. */
    const int32_T target[3] = {1, na, 3};
    const int32_T source[2] = {nx, 3};
    emlrtSubAssignSizeCheckR2012b(target, 3, source, 2, &emlrtECI, sp);
    support_pollBreak(sp);
  }

  emlrtForLoopVectorCheckR2021a(1.0, 1.0, nRot, mxDOUBLE_CLASS, nr, &c_emlrtRTEI, sp);
  AreaLoop loop = {sp,         x->data, y->data,    z->data,    quats->data,
                   rad->data,  nRad,    radgas,     randPoints, inatom,
                   na,         stageChunk(randPoints), PA->data};
  support_ForkSpec spec = support_forkSpec(shadowcast_threadRequest(Numthreads));
  spec.oneWhenNotPositive = true;
  spec.swapStreams = true;
  spec.stagedChunk = loop.chunk;
  support_forkLoop(sp, 0, nr, spec,
                   [&loop](emlrtCTX tctx) { return AreaWorker(&loop, tctx); });

  shadowcast_emxFree_real_T(sp, &quats);
  shadowcast_emxFree_real_T(sp, &z);
  shadowcast_emxFree_real_T(sp, &y);
  shadowcast_emxFree_real_T(sp, &x);
  st.site = &f_emlrtRSI;
  real_T result = mean(PA->data, nr);
  shadowcast_emxFree_real_T(sp, &PA);
  emlrtHeapReferenceStackLeaveFcnR2012b(sp);
  return result;
}
