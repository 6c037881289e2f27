// shadowcast_mex through the standalone host: projected areas against exact
// geometry, the entry contract and its errors with identifiers, the thread-count
// rule, the streams behind the random points, and break requests.
#include <gtest/gtest.h>
#include <omp.h>

#include <stdint.h>
#include <string.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "interrupt.h"
#include "mexhost.h"
#include "random.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Ion {
  std::vector<double> x, y, z; // metres
  std::vector<double> rad;     // angstrom
};

struct Args {
  Ion ion;
  double radgas = 0.0, randPoints = 1000, nRot = 1, i2 = 1, threads = 1;
  std::optional<double> inatom; // the row length when unset
};

class Module {
public:
  Module()
  {
    std::string err;
    m_ = mexhost_load(MEX_DIR "/shadowcast_mex.mex", &err);
    EXPECT_NE(m_, nullptr) << err;
  }
  ~Module() { mexhost_unload(m_); }
  mexhost_Module *handle() { return m_; }

  mexhost_Result call(const std::vector<const mxArray *> &in, int nlhs = 1)
  {
    return mexhost_call(m_, nlhs, in);
  }

  // The ten inputs from a, with the arrays as 1 x n rows.
  mexhost_Result call(const Args &a, int nlhs = 1)
  {
    std::vector<mxArray *> own = inputs(a);
    mexhost_Result r = call(std::vector<const mxArray *>(own.begin(), own.end()), nlhs);
    for (mxArray *p : own) {
      mxDestroyArray(p);
    }
    return r;
  }

  double area(const Args &a)
  {
    mexhost_Result r = call(a);
    EXPECT_TRUE(r.ok) << r.id << ": " << r.message;
    if (!r.ok || r.outputs.empty()) {
      return kNaN;
    }
    double v = mexhost_values(r.outputs[0])[0];
    for (mxArray *o : r.outputs) {
      mxDestroyArray(o);
    }
    return v;
  }

  static mxArray *row(const std::vector<double> &v)
  {
    return mexhost_matrix(1, static_cast<mwSize>(v.size()), v.data());
  }

  static std::vector<mxArray *> inputs(const Args &a)
  {
    double inatom = a.inatom ? *a.inatom : static_cast<double>(a.ion.x.size());
    return {row(a.ion.x),           row(a.ion.y),         row(a.ion.z),
            mexhost_scalar(a.radgas), mexhost_scalar(a.randPoints), mexhost_scalar(a.nRot),
            row(a.ion.rad),         mexhost_scalar(inatom), mexhost_scalar(a.i2),
            mexhost_scalar(a.threads)};
  }

private:
  mexhost_Module *m_ = nullptr;
};

// Area of the union of two discs of radii r1, r2 whose centres are s apart.
double unionOfDiscs(double r1, double r2, double s)
{
  double a1 = kPi * r1 * r1, a2 = kPi * r2 * r2;
  if (s >= r1 + r2) {
    return a1 + a2;
  }
  if (s <= std::fabs(r1 - r2)) {
    return std::max(a1, a2);
  }
  double lens = r1 * r1 * std::acos((s * s + r1 * r1 - r2 * r2) / (2 * s * r1)) +
                r2 * r2 * std::acos((s * s + r2 * r2 - r1 * r1) / (2 * s * r2)) -
                0.5 * std::sqrt((-s + r1 + r2) * (s + r1 - r2) * (s - r1 + r2) * (s + r1 + r2));
  return a1 + a2 - lens;
}

// The host generator's deviates that the module turns into its first
// orientation for seed i2.
void firstOrientation(double i2, double q[4])
{
  mxArray *seed = mexhost_scalar(i2);
  ASSERT_EQ(mexhost_callBuiltin("rng", 0, nullptr, 1, &seed), 0);
  mxDestroyArray(seed);
  mxArray *args[2] = {mexhost_scalar(4), mexhost_scalar(1)};
  mxArray *out = nullptr;
  ASSERT_EQ(mexhost_callBuiltin("randn", 1, &out, 2, args), 0);
  std::vector<double> g = mexhost_values(out);
  mxDestroyArray(args[0]);
  mxDestroyArray(args[1]);
  mxDestroyArray(out);
  double n = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2] + g[3] * g[3]);
  for (int k = 0; k < 4; k++) {
    q[k] = g[static_cast<size_t>(k)] / n;
  }
}

// x and y of p rotated by the unit quaternion q, by the rotation matrix.
void projected(const double q[4], const double p[3], double xy[2])
{
  double a = q[0], b = q[1], c = q[2], d = q[3];
  xy[0] = (a * a + b * b - c * c - d * d) * p[0] + 2 * (b * c - a * d) * p[1] +
          2 * (b * d + a * c) * p[2];
  xy[1] = 2 * (b * c + a * d) * p[0] + (a * a - b * b + c * c - d * d) * p[1] +
          2 * (c * d - a * b) * p[2];
}

// Two atoms of different radii about 2.6 angstrom apart along a skew axis: seen
// end-on the smaller disc hides behind the larger, seen side-on it sticks out;
// the shadow changes with every orientation.
const double kP1[3] = {1.0, -0.5, 0.3};
const double kP2[3] = {2.2, 1.0, 2.0};
Ion twoAtoms()
{
  Ion ion;
  ion.x = {kP1[0] * 1e-10, kP2[0] * 1e-10};
  ion.y = {kP1[1] * 1e-10, kP2[1] * 1e-10};
  ion.z = {kP1[2] * 1e-10, kP2[2] * 1e-10};
  ion.rad = {1.0, 1.6};
  return ion;
}

// A bound on the sampling box of twoAtoms() in any orientation.
double twoAtomsBoxBound(double radgas)
{
  double d = std::sqrt((kP2[0] - kP1[0]) * (kP2[0] - kP1[0]) + (kP2[1] - kP1[1]) * (kP2[1] - kP1[1]) +
                       (kP2[2] - kP1[2]) * (kP2[2] - kP1[2]));
  double span = d + (1.0 + radgas) + (1.6 + radgas);
  return span * span;
}

// Standard error of a hit-fraction estimate of area `area` in a box of area
// `box` with n points.
double pointError(double area, double box, double n)
{
  double p = area / box;
  return box * std::sqrt(p * (1 - p) / n);
}

std::string errorOf(Module &m, const Args &a, std::string *message = nullptr)
{
  mexhost_Result r = m.call(a);
  for (mxArray *o : r.outputs) {
    mxDestroyArray(o);
  }
  if (message != nullptr) {
    *message = r.message;
  }
  return r.ok ? std::string("(no error)") : r.id;
}

} // namespace

TEST(ShadowcastArea, one_atom_gives_its_disc_for_every_orientation)
{
  Module m;
  Args a;
  a.ion.x = {3.0e-10};
  a.ion.y = {-2.0e-10};
  a.ion.z = {5.0e-10};
  a.ion.rad = {1.2};
  a.radgas = 0.3;
  a.randPoints = 20000;
  const double R = 1.5, exact = kPi * R * R;
  const double sigma = pointError(exact, 4 * R * R, a.randPoints);
  for (double seed : {1.0, 2.0, 17.0, 123456.0}) {
    a.i2 = seed;
    EXPECT_NEAR(m.area(a), exact, 4 * sigma) << "one orientation, seed " << seed;
  }
  a.nRot = 50;
  a.randPoints = 2000;
  a.threads = 4;
  EXPECT_NEAR(m.area(a), exact, 4 * pointError(exact, 4 * R * R, 50 * 2000.0));
}

TEST(ShadowcastArea, follows_the_orientation_drawn_for_the_seed)
{
  // The exact shadow of two atoms in the orientation that the host generator
  // gives for i2: the module must use exactly that orientation, and the whole
  // shadow, also where the larger atom reaches past the extreme centres.
  Module m;
  Args a;
  a.ion = twoAtoms();
  a.radgas = 0.2;
  a.randPoints = 100000;
  a.threads = 2;
  const double r1 = 1.2, r2 = 1.8;
  double spread = 0;
  double lo = 1e300, hi = 0;
  for (double seed : {1.0, 3.0, 4.0, 9.0, 12.0, 42.0}) {
    double q[4];
    firstOrientation(seed, q);
    double a1[2], a2[2];
    projected(q, kP1, a1);
    projected(q, kP2, a2);
    double s = std::hypot(a1[0] - a2[0], a1[1] - a2[1]);
    double exact = unionOfDiscs(r1, r2, s);
    double box = (std::max(a1[0] + r1, a2[0] + r2) - std::min(a1[0] - r1, a2[0] - r2)) *
                 (std::max(a1[1] + r1, a2[1] + r2) - std::min(a1[1] - r1, a2[1] - r2));
    a.i2 = seed;
    EXPECT_NEAR(m.area(a), exact, 4 * pointError(exact, box, a.randPoints))
        << "seed " << seed << ", centres " << s << " apart in projection";
    lo = std::min(lo, exact);
    hi = std::max(hi, exact);
  }
  spread = hi - lo;
  EXPECT_GT(spread, 1.0) << "the seeds must give shadows that tell orientations apart";
}

TEST(ShadowcastArea, two_atoms_of_different_radii_average_to_the_mean_shadow)
{
  // Reference: for a uniformly random orientation the centres project to a
  // distance d sin(theta) with cos(theta) uniform on [0, 1]; integrate the
  // union of the two discs over it (Simpson's rule).
  const double d = std::sqrt((kP2[0] - kP1[0]) * (kP2[0] - kP1[0]) +
                             (kP2[1] - kP1[1]) * (kP2[1] - kP1[1]) +
                             (kP2[2] - kP1[2]) * (kP2[2] - kP1[2]));
  const double r1 = 1.2, r2 = 1.8;
  const int n = 4000;
  double mean = 0, meanSq = 0;
  for (int k = 0; k <= n; k++) {
    double u = static_cast<double>(k) / n;
    double w = (k == 0 || k == n) ? 1 : (k % 2 == 1 ? 4 : 2);
    double v = unionOfDiscs(r1, r2, d * std::sqrt(1 - u * u));
    mean += w * v;
    meanSq += w * v * v;
  }
  mean /= 3.0 * n;
  meanSq /= 3.0 * n;
  double orientationSd = std::sqrt(meanSq - mean * mean);

  Module m;
  Args a;
  a.ion = twoAtoms();
  a.radgas = 0.2;
  a.nRot = 600;
  a.randPoints = 3000;
  a.threads = 8;
  a.i2 = 11;
  // Largest box: the two discs side by side along a diagonal.
  double boxMax = (d + r1 + r2) * (d + r1 + r2);
  double sigma = std::sqrt((orientationSd * orientationSd +
                            std::pow(pointError(mean, boxMax, a.randPoints), 2)) /
                           a.nRot);
  EXPECT_NEAR(m.area(a), mean, 4 * sigma);
}

TEST(ShadowcastArea, thread_counts_give_statistically_equal_results)
{
  Module m;
  Args a;
  a.ion = twoAtoms();
  a.radgas = 0.2;
  a.nRot = 40;
  a.randPoints = 20000;
  a.i2 = 3;
  std::vector<double> results;
  for (double t : {0.0, 1.0, static_cast<double>(omp_get_max_threads())}) {
    a.threads = t;
    results.push_back(m.area(a));
  }
  // Same orientations, different points: only the point noise differs.
  double sigma = pointError(results[0], twoAtomsBoxBound(a.radgas), a.nRot * a.randPoints);
  for (size_t k = 1; k < results.size(); k++) {
    EXPECT_NEAR(results[k], results[0], 4 * std::sqrt(2.0) * sigma) << k;
  }
}

TEST(ShadowcastArea, first_call_with_one_thread_draws_points_from_the_stream_seeded_1)
{
  // One atom at the origin: its box is exactly [-R, R]^2 for every orientation,
  // so the estimate can be rebuilt from the stream alone: per orientation all x
  // uniforms, then all y uniforms.
  const double R = 1.5;
  const int np = 500, nRot = 3;
  uint32_T st[SUPPORT_MT_WORDS];
  support_mtSeed(st, 1U);
  double sum = 0;
  for (int i = 0; i < nRot; i++) {
    std::vector<double> px(np), py(np);
    for (double &u : px) {
      u = genrandu(st) * (2 * R) + -R;
    }
    for (double &u : py) {
      u = genrandu(st) * (2 * R) + -R;
    }
    int hits = 0;
    for (int j = 0; j < np; j++) {
      hits += (px[j] > -R && R > px[j] && py[j] > -R && R > py[j] &&
               R >= std::sqrt(py[j] * py[j] + px[j] * px[j]));
    }
    sum += ((2 * R) * (2 * R) * hits) / np;
  }
  Args a;
  a.ion.x = {0.0};
  a.ion.y = {0.0};
  a.ion.z = {0.0};
  a.ion.rad = {R};
  a.randPoints = np;
  a.nRot = nRot;
  a.threads = 1;
  Module m;
  EXPECT_EQ(m.area(a), sum / nRot);
}

TEST(ShadowcastArea, team_of_one_for_non_positive_nan_or_out_of_range_thread_counts)
{
  if (omp_get_max_threads() < 2) {
    GTEST_SKIP() << "needs two threads";
  }
  // On a fresh load the points of a team of one come from one stream; with two
  // threads the second half of the orientations takes the points of thread 1.
  Args a;
  a.ion = twoAtoms();
  a.nRot = 4;
  a.randPoints = 300;
  auto fresh = [&](double threads) {
    Module m;
    a.threads = threads;
    return m.area(a);
  };
  const double one = fresh(1);
  for (double t : {0.0, -5.0, kNaN, 1e10, -1e10, 0.9}) {
    EXPECT_EQ(fresh(t), one) << "Numthreads " << t;
  }
  const double two = fresh(2);
  EXPECT_NE(two, one);
  EXPECT_EQ(fresh(2.7), two) << "truncated toward zero";
}

TEST(ShadowcastArea, same_seed_repeats_orientations_but_continues_the_point_streams)
{
  Module m;
  Args a;
  a.ion = twoAtoms();
  a.nRot = 3;
  a.randPoints = 2000;
  double first = m.area(a);
  double second = m.area(a);
  EXPECT_NE(first, second) << "the points of a later call continue the streams";
  EXPECT_NEAR(first, second, 4 * std::sqrt(2.0) * pointError(first, twoAtomsBoxBound(0.0), 3 * 2000.0));
}

TEST(ShadowcastArea, no_orientations_or_no_points_give_nan)
{
  Module m;
  Args a;
  a.ion = twoAtoms();
  a.nRot = 0;
  EXPECT_TRUE(std::isnan(m.area(a)));
  a.nRot = 0;
  a.inatom = 5; // never checked against the rows: no orientation is drawn
  EXPECT_TRUE(std::isnan(m.area(a)));
  a.inatom.reset();
  a.nRot = 2;
  a.randPoints = 0;
  EXPECT_TRUE(std::isnan(m.area(a)));
}

TEST(ShadowcastArea, nan_coordinate_atom_is_ignored)
{
  Module m;
  Args a;
  a.ion.x = {0.0, kNaN};
  a.ion.y = {0.0, 0.0};
  a.ion.z = {0.0, 0.0};
  a.ion.rad = {1.0, 5.0};
  a.randPoints = 20000;
  EXPECT_NEAR(m.area(a), kPi, 4 * pointError(kPi, 4.0, 20000));
}

TEST(ShadowcastArea, atoms_that_can_never_be_hit_leave_a_large_ion_estimate_unchanged_bit_for_bit)
{
  // A 400-atom ion (large enough for the binned hit test) with and without
  // atoms that are never hit and never widen the box: a NaN x, a NaN z (it
  // rotates to NaN in x and y), and a radius below -radgas at the centre. The
  // points come from the same streams of a fresh module, so the estimates
  // must agree to the last bit; a NaN radius makes the box, and the
  // estimate, NaN.
  Args a;
  uint64_t s = 99;
  auto next = [&s]() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
  };
  while (a.ion.x.size() < 400) {
    double p[3] = {2 * next() - 1, 2 * next() - 1, 2 * next() - 1};
    if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > 1) {
      continue;
    }
    a.ion.x.push_back(p[0] * 12e-10);
    a.ion.y.push_back(p[1] * 12e-10);
    a.ion.z.push_back(p[2] * 12e-10);
    a.ion.rad.push_back(1.2 + 0.6 * next());
  }
  a.radgas = 0.5;
  a.randPoints = 1500;
  a.nRot = 3;
  auto freshArea = [](const Args &args) {
    Module m;
    return m.area(args);
  };
  const double plain = freshArea(a);
  Args b = a;
  const double never[][4] = {{kNaN, 0, 0, 1.5}, {0, 0, kNaN, 1.5}, {0, 0, 0, -5.0}};
  size_t at = 17;
  for (const auto &q : never) {
    b.ion.x.insert(b.ion.x.begin() + at, q[0]);
    b.ion.y.insert(b.ion.y.begin() + at, q[1]);
    b.ion.z.insert(b.ion.z.begin() + at, q[2]);
    b.ion.rad.insert(b.ion.rad.begin() + at, q[3]);
    at += 150;
  }
  const double withNever = freshArea(b);
  EXPECT_TRUE(std::isfinite(plain));
  EXPECT_EQ(memcmp(&plain, &withNever, sizeof plain), 0) << plain << " vs " << withNever;
  b.ion.rad[250] = kNaN;
  EXPECT_TRUE(std::isnan(freshArea(b)));
}

TEST(ShadowcastContract, argument_counts_are_refused_before_any_input)
{
  Module m;
  Args a;
  a.ion = twoAtoms();
  std::vector<mxArray *> own = Module::inputs(a);
  std::vector<const mxArray *> in(own.begin(), own.end());
  mexhost_Result r = m.call(std::vector<const mxArray *>(in.begin(), in.end() - 1));
  EXPECT_EQ(r.id, "EMLRT:runTime:WrongNumberOfInputs");
  EXPECT_EQ(r.message, "10 inputs required for entry-point 'shadowcast'.");
  std::vector<const mxArray *> eleven = in;
  eleven.push_back(in[0]);
  EXPECT_EQ(m.call(eleven).id, "EMLRT:runTime:WrongNumberOfInputs");
  EXPECT_EQ(m.call(in, 2).id, "EMLRT:runTime:TooManyOutputArguments");
  mexhost_Result zero = m.call(in, 0);
  ASSERT_TRUE(zero.ok);
  ASSERT_EQ(zero.outputs.size(), 1u);
  EXPECT_NE(zero.outputs[0], nullptr) << "one output even for nlhs 0";
  mxDestroyArray(zero.outputs[0]);
  for (mxArray *p : own) {
    mxDestroyArray(p);
  }
}

TEST(ShadowcastContract, first_bad_input_in_order_is_named)
{
  Module m;
  Args a;
  a.ion = twoAtoms();
  struct Case {
    int position;
    mxArray *value;
    const char *id;
    const char *name;
  } cases[] = {
      {0, mexhost_typed(mxSINGLE_CLASS, 1, 2), "EMLRT:runTime:ClassMismatch", "'fx'"},
      {1, mexhost_matrix(2, 2), "EMLRT:runTime:SizeMismatch", "'fy'"},
      {2, mexhost_matrix(1, 150001), "EMLRT:runTime:SizeMismatch", "'fz'"},
      {3, mexhost_complexScalar(1, 1), "EMLRT:runTime:ComplexMismatch", "'radgas'"},
      {5, mexhost_matrix(1, 2), "EMLRT:runTime:SizeMismatch", "'nRot'"},
      {6, mexhost_matrix(2, 1), "EMLRT:runTime:SizeMismatch", "'rad'"},
      {9, mexhost_char("4"), "EMLRT:runTime:ClassMismatch", "'Numthreads'"},
  };
  for (Case &c : cases) {
    std::vector<mxArray *> own = Module::inputs(a);
    std::vector<const mxArray *> in(own.begin(), own.end());
    in[static_cast<size_t>(c.position)] = c.value;
    if (c.position == 9) {
      in[1] = c.value; // an earlier bad input is reported instead
      mexhost_Result r = m.call(in);
      EXPECT_NE(r.message.find("'fy'"), std::string::npos) << r.message;
      in[1] = own[1];
    }
    mexhost_Result r = m.call(in);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.id, c.id) << c.name;
    EXPECT_NE(r.message.find(c.name), std::string::npos) << r.message;
    for (mxArray *p : own) {
      mxDestroyArray(p);
    }
    mxDestroyArray(c.value);
  }
}

TEST(ShadowcastContract, checks_of_the_counts_and_shapes_raise_with_their_sites)
{
  Module m;
  struct Case {
    const char *field;
    double value;
    const char *id;
    const char *where;
  } cases[] = {
      {"nRot", -1, "EMLRT:runTime:NegativeValue", "line 10, column 12"},
      {"nRot", 2.5, "EMLRT:runTime:NonIntegerValue", "line 10, column 12"},
      {"nRot", kNaN, "EMLRT:runTime:NegativeValue", "line 10, column 12"},
      {"nRot", 3e9, "shadowcast:input:countTooLarge", "'nRot'"},
      {"nRot", INFINITY, "shadowcast:input:countTooLarge", "'nRot'"},
      {"randPoints", 1e10, "shadowcast:input:countTooLarge", "'randPoints'"},
      {"inatom", 2147483648.0, "shadowcast:input:countTooLarge", "'inatom'"},
      {"inatom", 2.5, "EMLRT:runTime:NonIntegerValue", "line 17, column 17"},
      {"inatom", -2, "EMLRT:runTime:NegativeValue", "line 17, column 17"},
      {"inatom", 3, "EMLRT:runTime:SubAssignSizeMismatch", "line 20, column 5"},
      {"randPoints", 10.5, "EMLRT:runTime:NonIntegerValue", "line 44, column 5"},
      {"randPoints", -1, "EMLRT:runTime:NegativeValue", "eml_rand_mt19937ar_stateful, line 13"},
      {"randPoints", kNaN, "EMLRT:runTime:NegativeValue", "eml_rand_mt19937ar_stateful, line 13"},
  };
  for (const Case &c : cases) {
    Args a;
    a.ion = twoAtoms();
    a.nRot = 2;
    a.threads = 2;
    std::string f = c.field;
    if (f == "nRot") {
      a.nRot = c.value;
    } else if (f == "inatom") {
      a.inatom = c.value;
    } else {
      a.randPoints = c.value;
    }
    std::string message;
    EXPECT_EQ(errorOf(m, a, &message), c.id) << f << " = " << c.value;
    EXPECT_NE(message.find(c.where), std::string::npos) << message;
  }
}

TEST(ShadowcastContract, mismatched_rows_and_short_radii_are_refused)
{
  Module m;
  std::string message;
  Args a;
  a.ion = twoAtoms();
  a.ion.y = {0.0};
  EXPECT_EQ(errorOf(m, a, &message), "MATLAB:catenate:matrixDimensionMismatch");
  EXPECT_NE(message.find("fy 1"), std::string::npos) << message;

  a.ion = twoAtoms();
  a.ion.z = {0.0, 0.0, 0.0};
  EXPECT_EQ(errorOf(m, a), "MATLAB:catenate:matrixDimensionMismatch");

  a.ion = twoAtoms();
  a.ion.rad = {1.0};
  a.threads = 3;
  EXPECT_EQ(errorOf(m, a, &message), "EMLRT:runTime:IndexOutOfBounds");
  EXPECT_NE(message.find("'rad'"), std::string::npos) << message;

  a.ion = Ion();
  a.nRot = 3;
  EXPECT_EQ(errorOf(m, a), "Coder:toolbox:eml_min_or_max_varDimZero")
      << "no atoms: every iteration fails, reported after the loop";

  a = Args();
  a.ion = twoAtoms();
  EXPECT_TRUE(std::isfinite(m.area(a))) << "the module works after all those errors";
}

TEST(ShadowcastContract, break_request_stops_the_call_with_an_error)
{
  Module m;
  Args a;
  a.ion = twoAtoms();
  a.nRot = 8;
  a.threads = 4;
  mexhost_setBreak(true);
  std::string id = errorOf(m, a);
  EXPECT_FALSE(mexhost_breakPending()) << "the break error consumes the request";
  mexhost_setBreak(false);
  EXPECT_EQ(id, "EMLRT:runTime:UserBreak");
  EXPECT_TRUE(std::isfinite(m.area(a)));
}

// A request that arrives while the orientations run on several threads: the call
// ends within a second of processor time with the break identifier, and the next call estimates
// the exact disc of one atom.
TEST(ShadowcastContract, break_request_during_long_parallel_loop)
{
  Module m;
  Args disc;
  disc.ion.x = {3.0e-10};
  disc.ion.y = {-2.0e-10};
  disc.ion.z = {5.0e-10};
  disc.ion.rad = {1.2};
  disc.radgas = 0.3;
  disc.randPoints = 20000;
  disc.nRot = 4;
  disc.threads = 4;
  const double R = 1.5, exact = kPi * R * R;
  const double sigma = pointError(exact, 4 * R * R, disc.randPoints * disc.nRot);
  EXPECT_NEAR(m.area(disc), exact, 4 * sigma);
  const long arraysBefore = mexhost_liveArrays();

  Args big;
  big.ion = twoAtoms();
  big.nRot = 5000;
  big.randPoints = 2.0e5; // seconds of work on four threads when uninterrupted
  big.threads = 4;
  std::vector<mxArray *> own = Module::inputs(big);
  InterruptedCall c =
      callInterrupted(m.handle(), 1, std::vector<const mxArray *>(own.begin(), own.end()), 0.3);
  for (mxArray *p : own) {
    mxDestroyArray(p);
  }
  EXPECT_TRUE(stoppedByBreak(c));
  EXPECT_EQ(mexhost_liveArrays(), arraysBefore);
  EXPECT_NEAR(m.area(disc), exact, 4 * sigma);
}

TEST(ShadowcastContract, a_long_run_of_failed_calls_leaves_nothing_behind)
{
  // Each failed call leaves records on the heap-reference stacks of the calling
  // thread and the workers unless the unwind releases them; a few hundred calls
  // would exhaust those stacks.
  Module m;
  Args serial;
  serial.ion = twoAtoms();
  serial.ion.y = {0.0};
  Args inLoop;
  inLoop.ion = twoAtoms();
  inLoop.nRot = 16;
  inLoop.randPoints = 10.5;
  inLoop.threads = 4;
  for (int k = 0; k < 300; k++) {
    ASSERT_EQ(errorOf(m, serial), "MATLAB:catenate:matrixDimensionMismatch") << k;
    ASSERT_EQ(errorOf(m, inLoop), "EMLRT:runTime:NonIntegerValue") << k;
  }
  Args good;
  good.ion = twoAtoms();
  good.nRot = 16;
  good.threads = 4;
  EXPECT_TRUE(std::isfinite(m.area(good)));
}
