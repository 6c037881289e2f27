// orbitdrift_mex through the standalone host: argument counts, the host checks of
// all 30 inputs naming the input, the array bounds, the outputs and their shapes,
// U_vel bit for bit, the caller's Move_pos unchanged, the module's own
// refusals arriving through the host with their identifiers, and a break request
// stopping a trajectory that would not end.
#include <gtest/gtest.h>
#include <math.h>

#include "interrupt.h"
#include "orbitdrift_case.h"

using od::Case;
using od::Module;

// Pairs the row and column count so that one EXPECT_EQ compares both and a mismatch shows both.
static std::pair<mwSize, mwSize> dims(mwSize r, mwSize c) { return {r, c}; }

TEST(OrbitdriftContract, wrong_argument_counts_raise_host_identifiers)
{
  Module mod;
  Case c = od::smallIon();
  // The second argument is the number of outputs asked for, the third the number of inputs passed:
  // 29 is one short of the 30 expected, 31 below is one over.
  Module::Outcome r = mod.call(c, 1, 29);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.id, "EMLRT:runTime:WrongNumberOfInputs");
  EXPECT_NE(r.message.find("30"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("orbitdrift"), std::string::npos) << r.message;
  r = mod.call(c, 1, 31);
  EXPECT_EQ(r.id, "EMLRT:runTime:WrongNumberOfInputs");
  // One output more than the 16 that outputs_have_their_values_and_shapes asks for; the inputs are
  // complete, so only the output count can fail.
  r = mod.call(c, 17);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.id, "EMLRT:runTime:TooManyOutputArguments");
  EXPECT_TRUE(mod.call(c, 1).ok); // the module recovers for the next call
}

TEST(OrbitdriftContract, every_input_is_checked_under_its_name)
{
  Module mod;
  Case c = od::smallIon();
  for (int i = 0; i < od::kInputs; i++) {
    for (int kind = 0; kind < 2; kind++) {
      // Built anew for every pass, so exactly one argument is wrong and the name in the message
      // can only come from that one.
      od::HostInputs h(c);
      h.replace(i, kind == 0 ? mexhost_char("x") : mexhost_complexScalar(1.0, 2.0));
      Module::Outcome r = mod.call(h, 1);
      EXPECT_FALSE(r.ok) << od::inputName(i);
      EXPECT_NE(r.message.find(od::inputName(i)), std::string::npos)
          << od::inputName(i) << ": " << r.id << " " << r.message;
      // The engine prints a line per orientation, so empty text shows that the refusal came before
      // the first one.
      EXPECT_EQ(r.printed, "") << od::inputName(i);
    }
  }
  // Scalars must be 1 x 1; the arrays keep their bounds.
  struct Bad {
    int input;
    // A function rather than a ready array: each array, some of them large, is created only when
    // its own row runs.
    mxArray *(*make)();
  } cases[] = {
      {od::T0, [] { return mexhost_matrix(1, 2); }},
      {od::cfactor, [] { return mexhost_matrix(0, 0); }},
      {od::DATA_atoms, [] { return mexhost_matrix(5, 8); }},
      {od::DATA_atoms, [] { return mexhost_matrix(150001, 4); }},
      {od::massarray, [] { return mexhost_matrix(5, 2); }},
      {od::massarray, [] { return mexhost_matrix(150001, 1); }},
      {od::Move_pos, [] { return mexhost_matrix(10, 4); }},
      {od::Move_pos, [] { return mexhost_typed(mxSINGLE_CLASS, 10, 3); }},
      {od::Move_pos, [] { return mexhost_matrix(10000001, 3); }},
  };
  // Each row breaks one property and keeps the others: the single-precision Move_pos has the right
  // 10 x 3 shape and fails on its class alone.
  for (const Bad &b : cases) {
    od::HostInputs h(c);
    h.replace(b.input, b.make());
    Module::Outcome r = mod.call(h, 1);
    EXPECT_FALSE(r.ok) << od::inputName(b.input);
    EXPECT_NE(r.message.find(od::inputName(b.input)), std::string::npos)
        << od::inputName(b.input) << ": " << r.id << " " << r.message;
  }
}

TEST(OrbitdriftContract, inputs_checked_in_host_order_first_failure_wins)
{
  Module mod;
  od::HostInputs h(od::smallIon());
  h.replace(od::Kb, mexhost_char("x"));
  h.replace(od::Move_pos, mexhost_char("x"));
  Module::Outcome r = mod.call(h, 1);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("Kb"), std::string::npos) << r.message;
  // Both inputs are bad, so a message without Move_pos shows that checking stopped at Kb.
  EXPECT_EQ(r.message.find("Move_pos"), std::string::npos) << r.message;
}

TEST(OrbitdriftContract, outputs_have_their_values_and_shapes)
{
  Module mod;
  Case c = od::smallIon();
  c[od::n_rotations] = 2.9; // truncated to 2 orientations
  c[od::U_vel] = -0.0;
  Module::Outcome r = mod.call(c, 16);
  ASSERT_TRUE(r.ok) << r.id << " " << r.message;
  ASSERT_EQ(r.values.size(), 16u);
  // r.dims counts outputs from 0 but r[k] counts them from 1, hence dims[k - 1] in the loops
  // below.
  EXPECT_EQ(r.dims[0], dims(2, 3));
  EXPECT_EQ(r[2], 1.0);
  // Compared as bits because -0.0 == 0.0: these outputs must be positive zero, while output 5 must
  // keep the minus sign of U_vel.
  for (int k : {3, 4, 6, 8, 16}) {
    EXPECT_EQ(od::bits(r[k]), od::bits(0.0)) << k;
  }
  EXPECT_EQ(od::bits(r[5]), od::bits(-0.0));
  for (int k = 13; k <= 15; k++) {
    EXPECT_EQ(r.dims[k - 1], dims(0, 0)) << k;
  }
  for (int k : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16}) {
    EXPECT_EQ(r.dims[k - 1], dims(1, 1)) << k;
  }
  EXPECT_EQ(r.printed.size() > 0, true);
  EXPECT_EQ(od::occurrences(r.printed, "SPHERE \n") + od::occurrences(r.printed, "BOX \n"), 2);

  // U_vel comes back bit for bit, NaN payload included.
  const double weird = -nan("0x5a5a");
  c[od::U_vel] = weird;
  r = mod.call(c, 5);
  ASSERT_TRUE(r.ok) << r.message;
  // A NaN is unequal even to itself, so comparing values would fail on a perfect copy; the bits
  // also cover sign and payload.
  EXPECT_EQ(od::bits(r[5]), od::bits(weird));
}

TEST(OrbitdriftContract, no_requested_output_still_builds_the_orientation_rows)
{
  Module mod;
  Case c = od::smallIon();
  c[od::n_rotations] = 3;
  // With zero outputs asked for, the host still receives the first one, so one value is expected.
  Module::Outcome r = mod.call(c, 0);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.values.size(), 1u);
  EXPECT_EQ(r.dims[0], dims(3, 3));

  c[od::n_rotations] = 0;
  r = mod.call(c, 7);
  ASSERT_TRUE(r.ok) << r.message;
  // No orientation gives an empty result that keeps its three columns, unlike the 0 x 0 of outputs
  // 13 to 15.
  EXPECT_EQ(r.dims[0], dims(0, 3));
  EXPECT_EQ(r[7], 0.0);
  EXPECT_EQ(r.printed, "");
}

TEST(OrbitdriftContract, the_callers_frames_keep_their_values)
{
  Module mod;
  Case c = od::smallIon();
  c[od::n_rotations] = 3; // centred and turned three times inside
  // The inputs are held here instead of passing the Case, so the very array the module received
  // can be read again after the call.
  od::HostInputs h(c);
  const std::vector<double> before = mexhost_values(h.in[od::Move_pos]);
  Module::Outcome r = mod.call(h, 1);
  ASSERT_TRUE(r.ok) << r.message;
  const std::vector<double> after = mexhost_values(h.in[od::Move_pos]);
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); i++) {
    ASSERT_EQ(od::bits(before[i]), od::bits(after[i])) << i;
  }
}

TEST(OrbitdriftContract, four_column_atoms_are_accepted)
{
  Module mod;
  Case c = od::smallIon(4);
  Module::Outcome r = mod.call(c, 12);
  ASSERT_TRUE(r.ok) << r.message;
  // Seven columns is the widest atom array accepted here; eight are refused in
  // every_input_is_checked_under_its_name.
  Case w = od::smallIon(7);
  r = mod.call(w, 12);
  ASSERT_TRUE(r.ok) << r.message;
}

TEST(OrbitdriftContract, refusals_reach_the_host_with_their_identifiers)
{
  Module mod;
  Case c = od::smallIon();
  // A real scalar that passes the host's checks but disagrees with the five atom rows, so the
  // refusal must come from the module.
  c[od::Number_atoms] = 4;
  Module::Outcome r = mod.call(c, 1);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.id, "orbitdrift:badInput:Number_atoms");
  EXPECT_NE(r.message.find("'Number_atoms'"), std::string::npos) << r.message;
  // Start again from a valid case, or the wrong atom count would remain beside the next bad input.
  c = od::smallIon();
  c[od::ClassicHS] = 0;
  // ClassicHS = 0 selects the axis mode, which runs with 3 orientations elsewhere in these tests;
  // 4 is refused.
  c[od::n_rotations] = 4;
  r = mod.call(c, 1);
  EXPECT_EQ(r.id, "orbitdrift:badInput:n_rotations");
  c = od::smallIon();
  EXPECT_TRUE(mod.call(c, 1).ok);
}

// With a = 0 every contact scatters off the atoms, and in the attractive field of
// this ion (polarisability ten times nitrogen's) about a quarter of the particles
// are trapped between its overlapping atoms for good: each of them would run all
// 2147483647 flights, most of an hour. A break request stops every thread within
// a flight; the call ends with the host's break identifier within a second of
// processor time (three under the sanitizer), the request is consumed, nothing
// is left behind, and the module works on.
TEST(OrbitdriftBreak, request_during_a_trapped_trajectory_stops_the_call)
{
  Module mod;
  Case small = od::smallIon();
  ASSERT_TRUE(mod.call(small).ok);
  const long arraysBefore = mexhost_liveArrays();

  Case trap = od::smallIon();
  trap[od::a] = 0.0;
  trap[od::Force_const] *= 10.0;
  trap[od::multiplier] = 2147483647.0; // the largest count accepted
  trap[od::n_rotations] = 1;
  {
    od::HostInputs h(trap);
    // Ending before the request would mean no trajectory was trapped.
    EXPECT_TRUE(stoppedByBreak(callInterrupted(mod.m, 16, h.in, 0.5)));
  }
  EXPECT_EQ(mexhost_liveArrays(), arraysBefore);
  const Module::Outcome after = mod.call(small);
  ASSERT_TRUE(after.ok) << after.id << ": " << after.message;
}
