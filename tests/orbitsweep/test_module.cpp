// orbitsweep_mex through the standalone host: argument counts and input checks
// naming the input, refusal of inputs the engine would index or allocate by,
// the outputs and their shapes in both modes, U_vel and the unread inputs, and the
// engine's console messages exactly where they belong.
#include <gtest/gtest.h>
#include <math.h>

#include "interrupt.h"
#include "orbitsweep_case.h"

using os::Case;
using os::Module;

TEST(OrbitsweepContract, wrong_argument_counts_raise_host_identifiers)
{
  Module mod;
  Case c = os::smallIon();
  Module::Outcome r = mod.call(c, 1, 30);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.id, "EMLRT:runTime:WrongNumberOfInputs");
  EXPECT_NE(r.message.find("31"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("orbitsweep"), std::string::npos) << r.message;
  r = mod.call(c, 17);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.id, "EMLRT:runTime:TooManyOutputArguments");
  /* The module recovers for the next call. */
  c[os::N_total] = 20;
  EXPECT_TRUE(mod.call(c, 1).ok);
}

TEST(OrbitsweepContract, host_checks_name_the_offending_input)
{
  Module mod;
  Case c = os::smallIon();
  struct Bad {
    int input;
    mxArray *(*make)();
  } cases[] = {
      {os::z, [] { return mexhost_complexScalar(1.0, 1.0); }},
      {os::T0, [] { return mexhost_matrix(1, 2); }},
      {os::seedn, [] { return mexhost_typed(mxSINGLE_CLASS, 1, 1); }},
      {os::qpol, [] { return mexhost_char("1"); }},
      {os::DATA_atoms, [] { return mexhost_matrix(5, 8); }},
      {os::DATA_atoms, [] { return mexhost_matrix(150001, 4); }},
      {os::epsili, [] { return mexhost_matrix(150001, 1); }},
      {os::sigma2i, [] { return mexhost_matrix(2, 5); }},
  };
  for (const Bad &b : cases) {
    os::HostInputs h(c);
    h.replace(b.input, b.make());
    Module::Outcome r = mod.call(h, 1);
    EXPECT_FALSE(r.ok) << os::inputName(b.input);
    EXPECT_NE(r.message.find(os::inputName(b.input)), std::string::npos)
        << os::inputName(b.input) << ": " << r.id << " " << r.message;
  }
}

TEST(OrbitsweepContract, inputs_checked_in_host_order_first_failure_wins)
{
  Module mod;
  os::HostInputs h(os::smallIon());
  h.replace(os::Kb, mexhost_char("x"));
  h.replace(os::qpol, mexhost_char("x"));
  Module::Outcome r = mod.call(h, 1);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("Kb"), std::string::npos) << r.message;
  EXPECT_EQ(r.message.find("qpol"), std::string::npos) << r.message;
}

// Inputs the engine would index by, divide by or allocate by without a bound are
// refused before anything is computed, with an identifier naming the input.
TEST(OrbitsweepContract, refuses_inconsistent_or_unbounded_inputs_naming_them)
{
  Module mod;
  struct Bad {
    const char *why;
    void (*spoil)(Case &);
    const char *id;
  } cases[] = {
      {"atom count above the table", [](Case &c) { c[os::Number_atoms] = 6; },
       "orbitsweep:badInput:Number_atoms"},
      {"atom count below the table", [](Case &c) { c[os::Number_atoms] = 4; },
       "orbitsweep:badInput:Number_atoms"},
      {"fractional atom count", [](Case &c) { c[os::Number_atoms] = 5.5; },
       "orbitsweep:badInput:Number_atoms"},
      {"NaN atom count", [](Case &c) { c[os::Number_atoms] = NAN; },
       "orbitsweep:badInput:Number_atoms"},
      {"empty atom table", [](Case &c) { c.resizeAtoms(0, 5); },
       "orbitsweep:badInput:Number_atoms"},
      {"three columns: no radius", [](Case &c) { c.atoms.resize(15); c.cols = 3; },
       "orbitsweep:badInput:DATA_atoms"},
      {"short epsilon vector", [](Case &c) { c.eps.pop_back(); }, "orbitsweep:badInput:epsili"},
      {"short attraction vector", [](Case &c) { c.sig6.resize(2); },
       "orbitsweep:badInput:sigmai"},
      {"empty repulsion vector", [](Case &c) { c.sig12.clear(); },
       "orbitsweep:badInput:sigma2i"},
      {"NaN position", [](Case &c) { c.atom(2, 1) = NAN; }, "orbitsweep:badInput:DATA_atoms"},
      {"infinite position", [](Case &c) { c.atom(4, 2) = -INFINITY; },
       "orbitsweep:badInput:DATA_atoms"},
      {"NaN radius", [](Case &c) { c.atom(0, 3) = NAN; }, "orbitsweep:badInput:DATA_atoms"},
      {"infinite probe radius", [](Case &c) { c[os::r_probe] = INFINITY; },
       "orbitsweep:badInput:r_probe"},
      {"NaN orientation count", [](Case &c) { c[os::n_rotations] = NAN; },
       "orbitsweep:badInput:n_rotations"},
      {"infinite orientation count", [](Case &c) { c[os::n_rotations] = INFINITY; },
       "orbitsweep:badInput:n_rotations"},
      {"orientation count beyond an array", [](Case &c) { c[os::n_rotations] = 1e12; },
       "orbitsweep:badInput:n_rotations"},
      {"NaN trajectory count", [](Case &c) { c[os::N_total] = NAN; },
       "orbitsweep:badInput:N_total"},
      {"infinite trajectory count", [](Case &c) { c[os::N_total] = INFINITY; },
       "orbitsweep:badInput:N_total"},
      {"trajectory count beyond an array", [](Case &c) { c[os::N_total] = 3e9; },
       "orbitsweep:badInput:N_total"},
      /* The trajectory seeds come from sin(seedn * 1e9): NaN for these, so every
       * trajectory would draw the same numbers. */
      {"NaN seed", [](Case &c) { c[os::seedn] = NAN; }, "orbitsweep:badInput:seedn"},
      {"infinite seed", [](Case &c) { c[os::seedn] = INFINITY; }, "orbitsweep:badInput:seedn"},
      {"minus infinite seed", [](Case &c) { c[os::seedn] = -INFINITY; },
       "orbitsweep:badInput:seedn"},
      {"seed whose product with 1e9 overflows", [](Case &c) { c[os::seedn] = 1e300; },
       "orbitsweep:badInput:seedn"},
  };
  for (const Bad &b : cases) {
    Case c = os::smallIon();
    b.spoil(c);
    Module::Outcome r = mod.call(c, 16);
    EXPECT_FALSE(r.ok) << b.why;
    EXPECT_EQ(r.id, b.id) << b.why << ": " << r.message;
    EXPECT_EQ(r.printed, "") << b.why;
  }
}

// Only seeds that leave the seed base undefined are refused: negative, fractional
// and very large finite seeds still give distinct trajectory seeds.
TEST(OrbitsweepContract, accepts_every_seed_with_a_defined_seed_base)
{
  Module mod;
  for (double seed : {-3.0, 0.5, 1.7e299}) {
    Case c = os::smallIon();
    c[os::N_total] = 20;
    c[os::seedn] = seed;
    Module::Outcome r = mod.call(c, 9);
    EXPECT_TRUE(r.ok) << seed << ": " << r.id << " " << r.message;
  }
}

TEST(OrbitsweepContract, longer_coefficient_vectors_and_extra_columns_are_accepted)
{
  Module mod;
  Case ref = os::smallIon(5);
  ref[os::N_total] = 60;
  Case wide = os::smallIon(7);
  wide[os::N_total] = 60;
  wide.eps.push_back(5.0);
  wide.sig6.push_back(5.0);
  wide.sig12.push_back(5.0);
  Module::Outcome a = mod.call(ref);
  Module::Outcome b = mod.call(wide);
  ASSERT_TRUE(a.ok) << a.message;
  ASSERT_TRUE(b.ok) << b.message;
  EXPECT_TRUE(os::sameBits(a, b));
}

TEST(OrbitsweepOutputs, first_output_returned_even_without_request)
{
  Module mod;
  Case c = os::smallIon();
  c[os::N_total] = 20;
  for (int nlhs : {0, 1}) {
    Module::Outcome r = mod.call(c, nlhs);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.values.size(), 1u);
    EXPECT_EQ(r[1], 1.0);
  }
}

TEST(OrbitsweepOutputs, constants_counts_and_shapes_of_all_sixteen)
{
  Module mod;
  Case c = os::smallIon();
  c[os::N_total] = 40;
  c[os::n_rotations] = 2;
  Module::Outcome r = mod.call(c);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.values.size(), 16u);
  EXPECT_EQ(r[1], 1.0);
  for (size_t k : {2, 3, 5, 7, 15}) {
    EXPECT_EQ(r[k], 0.0) << "output " << k;
  }
  EXPECT_EQ(r[4], 123.5);
  /* Output 6 counts the trajectories of the last orientation: at least the
   * requested number on the box faces (their shares round up), exactly it in a
   * sphere. */
  EXPECT_GE(r[6], 40.0);
  EXPECT_LE(r[6], 43.0);
  for (size_t k : {12, 13, 14}) {
    EXPECT_EQ(r.dims[k - 1], std::make_pair(mwSize(0), mwSize(0))) << "output " << k;
  }
  EXPECT_EQ(r.dims[15], std::make_pair(mwSize(3), mwSize(3)));
  for (double v : r.values[15]) {
    EXPECT_EQ(v, 0.0);
  }
  /* A single orientation's mobility is both mobilities. */
  EXPECT_TRUE(std::isfinite(r[9]) && r[9] > 0.0) << r[9];
  EXPECT_EQ(r[9], r[11]);
  EXPECT_EQ(r[8], r[10]);
}

TEST(OrbitsweepOutputs, U_vel_comes_back_bit_for_bit)
{
  Module mod;
  const uint64_t payload = 0x7ff800000000beefULL;
  double quiet;
  memcpy(&quiet, &payload, sizeof(quiet));
  for (double u : std::vector<double>{quiet, -0.0, 4.9e-324, -INFINITY}) {
    Case c = os::smallIon();
    c[os::N_total] = 10;
    c[os::U_vel] = u;
    Module::Outcome r = mod.call(c, 4);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(os::bits(r[4]), os::bits(u));
  }
}

TEST(OrbitsweepOutputs, unread_inputs_change_nothing)
{
  Module mod;
  Case c = os::smallIon();
  c[os::N_total] = 40;
  Module::Outcome ref = mod.call(c);
  ASSERT_TRUE(ref.ok) << ref.message;
  for (int i : {os::random_C, os::diffusive, os::multiplier, os::a, os::v_c2, os::v_c_return}) {
    for (double v : std::vector<double>{NAN, -1e300, 17.0}) {
      Case d = c;
      d[i] = v;
      Module::Outcome r = mod.call(d);
      ASSERT_TRUE(r.ok) << r.message;
      EXPECT_TRUE(os::sameBits(ref, r)) << os::inputName(i) << " = " << v;
    }
  }
}

// Axis mode: output 16 is the result matrix over the mass factor, one row per
// orientation. Orientations after the third reuse the third one's coordinates and
// seeds, so they repeat its row, but in the turned axes: only rows 2 and 3 are
// turned back to the axes of the centred ion.
TEST(OrbitsweepOutputs, axis_mode_result_matrix_has_one_row_per_orientation)
{
  Module mod;
  Case c = os::smallIon();
  c[os::ClassicHS] = 0;
  c[os::N_total] = 30;
  for (double n : {3.0, 5.7}) {
    c[os::n_rotations] = n;
    Module::Outcome r = mod.call(c);
    ASSERT_TRUE(r.ok) << r.message;
    const mwSize rows = static_cast<mwSize>(n);
    ASSERT_EQ(r.dims[15], std::make_pair(rows, mwSize(3)));
    const std::vector<double> &m = r.values[15];
    for (mwSize k = 3; k < rows; k++) {
      for (mwSize j = 0; j < 3; j++) {
        EXPECT_EQ(os::bits(m[k + rows * j]), os::bits(m[2 + rows * ((j + 2) % 3)]))
            << k << "," << j;
      }
    }
  }
}

TEST(OrbitsweepOutputs, four_column_table_is_one_central_charge_z)
{
  Module mod;
  Case c = os::smallIon(4);
  c[os::N_total] = 30;
  for (double charge : {1.0, 2.0}) {
    c[os::z] = charge;
    Module::Outcome r = mod.call(c);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.printed, "") << "z = " << charge;
    EXPECT_TRUE(std::isfinite(r[8])) << r[8];
  }
}

TEST(OrbitsweepModes, no_orientation_in_either_mode)
{
  Module mod;
  Case c = os::smallIon();
  c[os::n_rotations] = 0;
  c[os::ClassicHS] = 0;
  Module::Outcome axis = mod.call(c);
  ASSERT_TRUE(axis.ok) << axis.message;
  EXPECT_EQ(axis.printed, "");
  EXPECT_EQ(axis[6], 0.0);
  /* No eigenvalue: an empty sum for A, a zero sum divided into g for B. */
  EXPECT_EQ(axis[9], 0.0);
  EXPECT_TRUE(isinf(axis[11]) && axis[11] > 0.0);
  EXPECT_TRUE(isinf(axis[8]));
  EXPECT_EQ(axis[10], 0.0);
  EXPECT_EQ(axis.dims[15], std::make_pair(mwSize(0), mwSize(3)));

  c[os::ClassicHS] = 1;
  for (double n : {0.0, -2.0}) {
    c[os::n_rotations] = n;
    Module::Outcome rnd = mod.call(c);
    ASSERT_TRUE(rnd.ok) << rnd.message;
    EXPECT_EQ(rnd.printed, "");
    EXPECT_EQ(rnd[6], 0.0);
    for (size_t k : {8, 9, 10, 11}) {
      EXPECT_TRUE(isnan(rnd[k])) << "output " << k;
    }
    EXPECT_EQ(rnd.dims[15], std::make_pair(mwSize(3), mwSize(3)));
  }
}

TEST(OrbitsweepModes, NaN_ClassicHS_is_the_random_mode)
{
  Module mod;
  Case c = os::smallIon();
  c[os::N_total] = 30;
  c[os::n_rotations] = 2;
  Module::Outcome one = mod.call(c);
  c[os::ClassicHS] = NAN;
  Module::Outcome nan = mod.call(c);
  ASSERT_TRUE(one.ok && nan.ok);
  EXPECT_TRUE(os::sameBits(one, nan));
}

// The three-site gas needs a charge on every atom; otherwise the walk stops at the
// first orientation, silently, and no valid mobility remains.
TEST(OrbitsweepModes, three_site_gas_with_uncharged_atoms_stops_before_any_trajectory)
{
  Module mod;
  Case c = os::smallIon();
  c[os::qpol] = 1;
  c[os::n_rotations] = 3;
  Module::Outcome r = mod.call(c);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.printed, "");
  EXPECT_EQ(r[6], 0.0);
  for (size_t k : {8, 9, 10, 11}) {
    EXPECT_TRUE(isnan(r[k])) << "output " << k;
  }
  for (double v : r.values[15]) {
    EXPECT_EQ(v, 0.0);
  }
}

TEST(OrbitsweepModes, three_site_gas_runs_when_every_atom_is_charged)
{
  Module mod;
  Case c = os::smallIon();
  for (int i = 0; i < 5; i++) {
    c.atom(i, 4) = 0.2;
  }
  c[os::qpol] = 1;
  c[os::N_total] = 30;
  c[os::n_rotations] = 1;
  Module::Outcome r = mod.call(c);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_GE(r[6], 30.0);
  EXPECT_TRUE(std::isfinite(r[8]) && r[8] > 0.0) << r[8];
}

TEST(OrbitsweepMessages, total_charge_line_once_per_orientation_beyond_eight_percent)
{
  Module mod;
  struct Row {
    double q0, q2, q4; // charges of the three charged atoms
    double z;
    int lines; // per orientation
  } rows[] = {
      {0.3, 0.3, 0.3, 1.0, 1},    // sums to 0.9: 10 % off
      {0.3, 0.35, 0.3, 1.0, 0},   // 0.95: 5 % off
      {-0.3, -0.4, -0.3, 1.0, 0}, // an anion: magnitudes are compared
      {0.3, 0.4, 0.3, 2.0, 1},    // half the stated charge
  };
  for (const Row &w : rows) {
    Case c = os::smallIon();
    c.atom(0, 4) = w.q0;
    c.atom(2, 4) = w.q2;
    c.atom(4, 4) = w.q4;
    c[os::z] = w.z;
    c[os::n_rotations] = 3;
    c[os::N_total] = 10;
    Module::Outcome r = mod.call(c, 1);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(os::occurrences(r.printed,
                              "Total charge does not agree with sum of partial charges\n"),
              3 * w.lines)
        << "charges " << w.q0 << " " << w.q2 << " " << w.q4 << " z " << w.z;
    EXPECT_EQ(r.printed.size(), 3 * w.lines * strlen("Total charge does not agree with sum of "
                                                     "partial charges\n"));
  }
}

// No trajectory at all (N_total 0) leaves 0/0 in every result row: the random mode
// says so once after the walk and returns NaN.
TEST(OrbitsweepMessages, NaN_mobilities_are_reported_once_and_left_out)
{
  Module mod;
  Case c = os::smallIon();
  c[os::N_total] = 0;
  c[os::n_rotations] = 3;
  Module::Outcome r = mod.call(c);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.printed, "one here\n");
  EXPECT_TRUE(isnan(r[9]));
  EXPECT_TRUE(isnan(r[8]));
  EXPECT_EQ(r[6], 0.0);
  /* The axis mode has no such message. */
  c[os::ClassicHS] = 0;
  r = mod.call(c);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.printed, "");
}

// An infinite speed scale makes every momentum transfer NaN in all three
// components: the orientation says so after its regions.
TEST(OrbitsweepMessages, all_NaN_trajectory_results_are_reported_per_orientation)
{
  Module mod;
  Case c = os::smallIon();
  c[os::v_c_t] = INFINITY;
  c[os::N_total] = 20;
  c[os::n_rotations] = 2;
  c[os::ClassicHS] = 0;
  Module::Outcome r = mod.call(c);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.printed, "hello got ya2 \nhello got ya2 \n");
}

TEST(OrbitsweepMessages, ordinary_run_prints_nothing)
{
  Module mod;
  Case c = os::smallIon();
  c[os::N_total] = 40;
  c[os::n_rotations] = 3;
  for (double mode : {0.0, 1.0}) {
    c[os::ClassicHS] = mode;
    Module::Outcome r = mod.call(c);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.printed, "") << "ClassicHS " << mode;
  }
}

// A break request while the trajectories run ends the call within a second of
// processor time (three under the sanitizer) with
// the host's break identifier; the request is consumed, nothing is left behind,
// and the next call gives the same bits as before.
TEST(OrbitsweepBreak, request_during_long_call_stops_it_and_next_call_is_exact)
{
  Module mod;
  Case small = os::smallIon();
  small[os::N_total] = 40;
  const Module::Outcome before = mod.call(small);
  ASSERT_TRUE(before.ok) << before.id << ": " << before.message;
  const long arraysBefore = mexhost_liveArrays();

  Case big = os::smallIon();
  big[os::N_total] = 3.0e6; // seconds of work on every core when uninterrupted
  for (int mode : {1, 0}) {  // axis permutation (three regions) and random orientations
    big[os::ClassicHS] = mode;
    os::HostInputs h(big);
    EXPECT_TRUE(stoppedByBreak(callInterrupted(mod.m, 16, h.in, 0.3))) << "ClassicHS " << mode;
  }
  EXPECT_EQ(mexhost_liveArrays(), arraysBefore);
  const Module::Outcome after = mod.call(small);
  ASSERT_TRUE(after.ok) << after.id << ": " << after.message;
  EXPECT_TRUE(os::sameBits(before, after));
}
