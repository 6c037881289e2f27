/* The integrators' block passes (packed first pass into small buffers, then the
 * ordered sums) against the element-by-element loops: every result, step count and
 * step length bit for bit, in the baseline and in the widest instruction set the
 * machine has, for ion sizes around the block and lane boundaries; and the
 * nearest distance with NaN and infinite entries in any lane. */
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "kernel_fixtures.h"
#include "kernel_passes.h"
#include "random.h"

using namespace kfix;

namespace {

/* Restores the default mode when a test ends, also on failure. */
struct ModeGuard {
  ~ModeGuard() { orbitsweep_setBlockMode(ORBITSWEEP_BLOCKS_WIDEST); }
};

bool sameBits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

/* n atoms in a ball of about 15 cubic angstrom per atom, charges of both signs,
 * some above 1.5 (listed for the step refinement). */
Scene ball(int n, uint32_T seed)
{
  uint32_T st[SUPPORT_MT_WORDS];
  support_mtSeed(st, seed);
  Scene sc;
  const double R = 1.53e-10 * cbrt((double)n);
  for (int i = 0; i < n; i++) {
    Vec3 p;
    do {
      for (int j = 0; j < 3; j++) {
        p[j] = (2.0 * genrandu(st) - 1.0) * R;
      }
    } while (n > 1 && norm3(p) > R);
    sc.atoms.push_back(p);
    double q = 0.6 * (genrandu(st) - 0.4);
    if (i % 9 == 4) {
      q = i % 2 ? 1.8 : -2.0;
      sc.highQList.push_back(i + 1.0);
    }
    sc.q.push_back(q);
    double eps = 1.34e-21 * (0.5 + genrandu(st)), sigma = 3.4e-10 * (0.8 + 0.4 * genrandu(st));
    sc.c6.push_back(c6Of(eps, sigma));
    sc.c12.push_back(c12Of(eps, sigma));
  }
  sc.highQFlag = sc.highQList.empty() ? 0.0 : 1.0;
  return sc;
}

std::vector<Shot> shotsThrough(const Scene &sc, int count, uint32_T seed)
{
  uint32_T st[SUPPORT_MT_WORDS];
  support_mtSeed(st, seed);
  double R = 0.0;
  for (const Vec3 &a : sc.atoms) {
    R = fmax(R, norm3(a));
  }
  const double edge = R + 8e-10;
  std::vector<Shot> shots;
  for (int i = 0; i < count; i++) {
    Shot s;
    for (int j = 0; j < 6; j++) {
      s.box[j] = (j % 2 == 0 ? -1.0 : 1.0) * edge;
    }
    s.entry = {{-edge * 1e10, (2 * genrandu(st) - 1) * R * 1e10, (2 * genrandu(st) - 1) * R * 1e10}};
    double dy = 0.3 * (genrandu(st) - 0.5), dz = 0.3 * (genrandu(st) - 0.5);
    double len = sqrt(1.0 + dy * dy + dz * dz);
    s.dir = {{1.0 / len, dy / len, dz / len}};
    s.L = 0.3 + 1.5 * genrandu(st);
    s.deltatenhance = i % 3 == 2 ? 1.0 : 10.0;
    shots.push_back(s);
  }
  return shots;
}

/* The general form with one central site, as for an ion without partial charges. */
Flight shootOneSite(const Scene &sc, const Shot &s)
{
  PointIon ion = pointIonOf(sc);
  ion.sites = {{{0.0, 0.0, 0.0}}};
  ion.q = {1.0};
  ion.highQFlag = 0.0;
  ion.highQList.clear();
  ion.prepare();
  return runGeneral(ion, s);
}

void expectSameFlight(const Flight &a, const Flight &b)
{
  EXPECT_EQ(a.outcome.steps, b.outcome.steps);
  EXPECT_TRUE(sameBits(a.outcome.dtMin, b.outcome.dtMin));
  EXPECT_TRUE(sameBits(a.outcome.dtMax, b.outcome.dtMax));
  for (int j = 0; j < 3; j++) {
    EXPECT_TRUE(sameBits(a.result[j], b.result[j])) << j << ": " << a.result[j] << " " << b.result[j];
  }
}

} // namespace

TEST(orbitsweep_block_passes, equal_the_plain_loops_bit_for_bit_in_every_instruction_set)
{
  ModeGuard guard;
  const orbitsweep_BlockPasses *widest = orbitsweep_setBlockMode(ORBITSWEEP_BLOCKS_WIDEST);
  printf("instruction sets compared with the plain loops: SSE2%s%s\n",
         orbitsweep_setBlockMode(ORBITSWEEP_BLOCKS_AVX2) == &orbitsweep_blocksAvx2 ? ", AVX2" : "",
         widest == &orbitsweep_blocksAvx512 ? ", AVX-512F" : "");
  const int sizes[] = {1, 2, 3, 5, 7, 9, 15, 31, 32, 33, 63, 64, 65, 130};
  const orbitsweep_BlockMode modes[] = {ORBITSWEEP_BLOCKS_BASELINE, ORBITSWEEP_BLOCKS_AVX2,
                                        ORBITSWEEP_BLOCKS_WIDEST};
  for (int n : sizes) {
    const Scene sc = ball(n, 100u + n);
    const std::vector<Shot> shots = shotsThrough(sc, n > 60 ? 3 : 5, 7u + n);
    for (int kind = 0; kind < 4; kind++) {
      if (kind == 1 && n < 3) {
        continue; /* the all-charged form needs three sites */
      }
      SCOPED_TRACE(testing::Message() << n << " atoms, kernel " << kind);
      int deflected = 0;
      for (const Shot &s : shots) {
        auto fly = [&]() {
          switch (kind) {
          case 0:
            return shootOneSite(sc, s);
          case 1:
            return shoot(kAllCharged, sc, s);
          case 2:
            return shoot(kGeneral, sc, s);
          default:
            return shoot(kMolecule, sc, s);
          }
        };
        orbitsweep_setBlockMode(ORBITSWEEP_BLOCKS_PLAIN);
        const Flight plain = fly();
        if (plain.outcome.left && !plain.outcome.capped && fabs(plain.result[1]) > 0.0) {
          deflected++;
        }
        for (orbitsweep_BlockMode m : modes) {
          orbitsweep_setBlockMode(m);
          expectSameFlight(plain, fly());
        }
      }
      EXPECT_GT(deflected, 0) << "the shots must cross the field";
    }
  }
}

TEST(orbitsweep_block_passes, nearest_distance_and_nan_entries_in_any_lane)
{
  /* A NaN or infinite squared distance in the first, a middle or the last lane of
   * a vector, or in the scalar tail, and an ion with nothing but NaN: the passes
   * skip NaN exactly as the plain scan does. */
  ModeGuard guard;
  const double nan = NAN, inf = INFINITY;
  const std::vector<std::vector<double>> layouts = {
      {nan, 4e-10, 2e-10, 3e-10, 5e-10},
      {5e-10, 3e-10, nan, 6e-10, 7e-10, 8e-10, 9e-10},
      {5e-10, 3e-10, 6e-10, 7e-10, 8e-10, 9e-10, 4e-10, nan, 2.5e-10},
      {nan, nan, nan, nan, nan},
      {inf, nan, inf, nan, inf, inf},
  };
  for (size_t l = 0; l < layouts.size(); l++) {
    SCOPED_TRACE(l);
    std::vector<Vec3> atoms;
    for (double x : layouts[l]) {
      atoms.push_back({{x, 0.0, 0.0}});
    }
    PointIon ion;
    ion.sites = atoms;
    ion.atoms = atoms;
    ion.q.assign(atoms.size(), 0.1);
    ion.c6.assign(atoms.size(), c6Of(1.34e-21, 3.4e-10));
    ion.c12.assign(atoms.size(), c12Of(1.34e-21, 3.4e-10));
    ion.prepare();
    std::vector<double> buf = scratchFor(atoms.size(), atoms.size());
    orbitsweep_KernelScratch scratch = {buf.data(), buf.size()};
    double ref[7] = {0};
    for (int mode = 0; mode < 4; mode++) {
      orbitsweep_setBlockMode((orbitsweep_BlockMode)mode);
      double p[3] = {0.0, 0.0, 0.0}, a[3], E[3], m;
      orbitsweep_pointAcceleration(p, (double)atoms.size(), ion.siteXYZ.data(),
                                   ion.onesSites.data(), ion.q.data(), ion.siteQ2.data(),
                                   ion.Force_const, false, (int32_T)atoms.size(),
                                   ion.atomXYZ.data(), ion.onesAtoms.data(), ion.c6.data(),
                                   ion.c12.data(), &scratch, a, E, &m);
      double got[7] = {a[0], a[1], a[2], E[0], E[1], E[2], m};
      if (mode == 0) {
        memcpy(ref, got, sizeof ref);
        continue;
      }
      for (int j = 0; j < 7; j++) {
        EXPECT_TRUE(sameBits(got[j], ref[j]) || (isnan(got[j]) && isnan(ref[j])))
            << "mode " << mode << " value " << j;
      }
    }
  }
}

TEST(orbitsweep_block_passes, a_column_of_ones_that_is_not_one_multiplies_the_position)
{
  /* With every multiplier 2.0 the offsets are X - 2p, which the block passes do
   * not form: the element-by-element loops take over, and the acceleration at p
   * is bit for bit the one at 2p with a column of exact ones. */
  ModeGuard guard;
  const Scene sc = ball(40, 77u);
  PointIon ion = pointIonOf(sc);
  std::vector<double> twos(sc.atoms.size(), 2.0);
  std::vector<double> buf = scratchFor(ion.sites.size(), ion.atoms.size());
  orbitsweep_KernelScratch scratch = {buf.data(), buf.size()};
  const double p[3] = {3e-10, -2e-10, 4e-10}, p2[3] = {6e-10, -4e-10, 8e-10};
  for (bool allCharged : {false, true}) {
    SCOPED_TRACE(allCharged ? "all charged" : "general");
    const double *lj = allCharged ? ion.siteXYZ.data() : ion.atomXYZ.data();
    double a[3], E[3], m, a2[3], E2[3], m2;
    orbitsweep_pointAcceleration(p, (double)ion.sites.size(), ion.siteXYZ.data(), twos.data(),
                                 ion.q.data(), ion.siteQ2.data(), ion.Force_const, false,
                                 (int32_T)ion.atoms.size(), lj, twos.data(), ion.c6.data(),
                                 ion.c12.data(), &scratch, a, E, &m);
    orbitsweep_pointAcceleration(p2, (double)ion.sites.size(), ion.siteXYZ.data(),
                                 ion.onesSites.data(), ion.q.data(), ion.siteQ2.data(),
                                 ion.Force_const, false, (int32_T)ion.atoms.size(), lj,
                                 ion.onesAtoms.data(), ion.c6.data(), ion.c12.data(), &scratch,
                                 a2, E2, &m2);
    for (int j = 0; j < 3; j++) {
      EXPECT_TRUE(sameBits(a[j], a2[j])) << j;
      EXPECT_TRUE(sameBits(E[j], E2[j])) << j;
    }
    EXPECT_TRUE(sameBits(m, m2));
  }
}
