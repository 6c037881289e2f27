/* Centring, rotation, axis shift and the strongly charged sites, shared by the
 * two trajectory engines. Calling thread only; the arithmetic order of every
 * element is fixed because the orientations compound. */
#include "sweep_ion.h"

#include "arrays.h"
#include "mathutil.h"
#include "numerics.h"
#include "random.h"

// Moves an ion's coordinates in place and extracts its charge sites. Centring takes column sums
// and hands the quotient to the row subtraction; a turn is built from three angles, drawn or
// given, and then applied row by row. Matrices are column-major, so the y and z of row i lie n and
// 2n elements further on.
void sweep_turnMatrices(real_T ax, real_T ay, real_T az, sweep_Turn *t)
{
  const real_T cx = muDoubleScalarCos(ax), sx = muDoubleScalarSin(ax);
  const real_T cy = muDoubleScalarCos(ay), sy = muDoubleScalarSin(ay);
  const real_T cz = muDoubleScalarCos(az), sz = muDoubleScalarSin(az);
  // Listed column by column, so the text reads as the transpose: Rx[5] = sx is row 2, column 1
  // (0-based).
  const real_T Rx[9] = {1.0, 0.0, 0.0, 0.0, cx, sx, 0.0, -sx, cx};
  const real_T Ry[9] = {cy, 0.0, -sy, 0.0, 1.0, 0.0, sy, 0.0, cy};
  const real_T Rz[9] = {cz, sz, 0.0, -sz, cz, 0.0, 0.0, 0.0, 1.0};
  for (int32_T i = 0; i < 9; i++) {
    t->Rx[i] = Rx[i];
    t->Ry[i] = Ry[i];
    t->Rz[i] = Rz[i];
  }
}

/* y = x R for one row x: y(j) = ((0 + R(0, j) x(0)) + R(1, j) x(1)) + R(2, j) x(2). */
static void rowTimes(const real_T x[3], const real_T R[9], real_T y[3])
{
  for (int32_T j = 0; j < 3; j++) {
    real_T s = 0.0;
    for (int32_T l = 0; l < 3; l++) {
      s = s + R[l + 3 * j] * x[l];
    }
    y[j] = s;
  }
}

void sweep_turnRows(real_T *X, int32_T n, const sweep_Turn *t)
{
  for (int32_T i = 0; i < n; i++) {
    // The row is copied out before it is overwritten. p and q swap roles because rowTimes reads
    // all of x for each y(j), so input and output must differ.
    real_T p[3] = {X[i], X[i + n], X[i + 2 * (size_t)n]};
    real_T q[3];
    rowTimes(p, t->Rx, q);
    rowTimes(q, t->Ry, p);
    rowTimes(p, t->Rz, q);
    X[i] = q[0];
    X[i + n] = q[1];
    X[i + 2 * (size_t)n] = q[2];
  }
}

void sweep_shiftColumns(real_T *X, int32_T n)
{
  for (int32_T i = 0; i < n; i++) {
    // x is kept because its slot is overwritten first. Row (1, 2, 3) becomes (2, 3, 1); three
    // shifts restore it.
    real_T x = X[i];
    X[i] = X[i + n];
    X[i + n] = X[i + 2 * n];
    X[i + 2 * n] = x;
  }
}

void sweep_centre(emxArray_real_T *coords, real_T Number_atoms, real_T c[3])
{
  c_sum(coords, c);
  for (int32_T j = 0; j < 3; j++) {
    c[j] = c[j] / Number_atoms;
  }
  sweep_subtractRow(coords->data, coords->size[0], c);
}

void sweep_subtractRow(real_T *X, int32_T n, const real_T c[3])
{
  for (int32_T j = 0; j < 3; j++) {
    real_T *col = X + (size_t)n * (size_t)j;
    for (int32_T i = 0; i < n; i++) {
      col[i] = col[i] - c[j];
    }
  }
}

int32_T sweep_highChargeList(const real_T *siteQ, int32_T m, emxArray_real_T *list)
{
  int32_T count = 0;
  for (int32_T s = 0; s < m; s++) {
    if (muDoubleScalarAbs(siteQ[s]) > 1.5) { /* false for NaN */
      count++;
    }
  }
  // The element count must be read before the sizes change, as the capacity call receives the old
  // count.
  int32_T old = support_emxNumel(list);
  list->size[0] = count;
  if (list->numDimensions > 1) {
    list->size[1] = count > 0 ? 1 : 0;
  }
  support_emxEnsureCapacity_real_T(list, old);
  for (int32_T s = 0, h = 0; s < m; s++) {
    if (muDoubleScalarAbs(siteQ[s]) > 1.5) {
      // Charges {2, NaN, -1.6, 1.5} give {1, 3}: the limit is strict and the sign is ignored.
      list->data[h++] = (real_T)(s + 1);
    }
  }
  return count;
}

void sweep_chargedAtomSites(const real_T *X, int32_T n, const real_T *charges, int32_T m,
                            real_T *siteXYZ, real_T *siteQ, real_T *siteNumbers)
{
  int32_T s = 0;
  for (int32_T i = 0; i < n; i++) {
    if (!muDoubleScalarIsNaN(charges[i])) {
      for (int32_T j = 0; j < 3; j++) {
        // m is the column stride, so it must equal the number of non-NaN charges or columns
        // overlap. With charges {NaN, 1, NaN, -1} and m = 2, the y of atom 4 goes to element 1 + 2
        // * 1 = 3.
        siteXYZ[s + m * j] = X[i + n * j] * 1e-10;
      }
      siteQ[s] = charges[i];
      if (siteNumbers != NULL) {
        siteNumbers[s] = (real_T)(i + 1);
      }
      s++;
    }
  }
}

void sweep_randomTurn(sweep_Turn *t)
{
  const real_T pi = 3.141592653589793;
  // Separate statements fix the draw order; C++ leaves the evaluation order of call arguments
  // open.
  real_T u1 = c_rand();
  real_T u2 = c_rand();
  real_T u3 = c_rand();
  sweep_turnMatrices((u2 * 2.0) * pi, (u1 * 2.0) * pi, (u3 * 2.0) * pi, t);
}
