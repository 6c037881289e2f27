// Reproducibility of spintrace_mex: the result is a function of the inputs and
// the seed rule's value alone, bit for bit, whatever the thread count, including
// the counts that run the loop on the calling thread.
#include <gtest/gtest.h>
#include <math.h>
#include <omp.h>
#include <string.h>

#include "spintrace_case.h"

using namespace spintrace_test;

namespace {

bool sameBits(const std::vector<double> &a, const std::vector<double> &b)
{
  return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

Case singleSite()
{
  Case c;
  c.itn = 2;
  c.imp = 24;
  c.setRule(3);
  return c;
}

/* A small charged ion of five atoms in the three-site gas model, induced dipole
 * on: every term of the potential is exercised. */
Case threeSite()
{
  Case c;
  c.itn = 2;
  c.imp = 16;
  c.setRule(2);
  c.fx = {0.0, 1.2e-10, -1.1e-10, 0.3e-10, -0.2e-10};
  c.fy = {0.0, 0.4e-10, 0.9e-10, -1.3e-10, 0.1e-10};
  c.fz = {0.0, -0.7e-10, 0.2e-10, 0.5e-10, 1.4e-10};
  c.inatom = 5;
  const double ke = 8.9875517923e9, e = 1.602176634e-19;
  const double q[5] = {0.6, 0.1, 0.1, 0.1, 0.1};
  const double site = 0.4825 * e; /* end-site charge of the gas molecule */
  c.pcharge.clear();
  c.const_k.clear();
  for (double qk : q) {
    c.pcharge.push_back(qk * e * ke);
    c.const_k.push_back(qk * e * ke * site);
  }
  c.setLJ(4 * 1e-21 * pow(3.3e-10, 6), 4 * 1e-21 * pow(3.3e-10, 12));
  c.rad = {1.7, 1.2, 1.2, 1.2, 1.2};
  c.dipol = 9.7e-41;
  c.qpol_calc = 1;
  c.const1 = site;
  c.const12 = 2 * site;
  c.t = 300;
  c.mu = 28 * 1.66053907e-27;
  return c;
}

} // namespace

TEST(SpintraceRepro, same_bits_for_every_thread_count)
{
  Module mod;
  const double counts[] = {1, -1, 0, -2.5, 0.9, 4, 4.7, static_cast<double>(omp_get_num_procs()),
                           1e9, NAN};
  for (Case base : {singleSite(), threeSite()}) {
    std::vector<double> reference = mod.run(base);
    ASSERT_FALSE(reference.empty());
    for (double n : counts) {
      Case c = base;
      c.Numthreads = n;
      EXPECT_TRUE(sameBits(mod.run(c), reference)) << "Numthreads " << n << ", qpol_calc "
                                                   << base.qpol_calc;
    }
  }
}

TEST(SpintraceRepro, seeds_the_rule_maps_alike_give_the_same_bits)
{
  Module mod;
  const std::vector<std::vector<double>> groups = {
      {5489, 0, -3, 0.5, NAN, -INFINITY}, {7, 7.9}, {4294967295.0, 1e10, INFINITY}};
  std::vector<std::vector<double>> seen;
  for (const std::vector<double> &g : groups) {
    Case c = singleSite();
    c.i2 = g[0];
    std::vector<double> reference = mod.run(c);
    for (double seed : g) {
      c.i2 = seed;
      EXPECT_TRUE(sameBits(mod.run(c), reference)) << "seed " << seed << " vs " << g[0];
    }
    for (const std::vector<double> &other : seen) {
      EXPECT_FALSE(sameBits(other, reference)) << "seed " << g[0] << " draws its own numbers";
    }
    seen.push_back(reference);
  }
}
