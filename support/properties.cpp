/* The builder of the properties record and the values of the four modules. Called
 * by each module's generated emlrtMexFcnProperties on the host's calling thread;
 * builds the record through the run-time layer's array calls only. */
#include "properties.h"

#include <string.h>

#include "lifecycle.h"
#include "marshal.h"

namespace {

const char *const kEntryPointFields[6] = {"Name",           "NumberOfInputs", "NumberOfOutputs",
                                          "ConstantInputs", "FullPath",       "TimeStamp"};

const char *const kFourFields[4] = {"Version", "ResolvedFunctions", "EntryPoints", "CoverageInfo"};
const char *const kSixFields[6] = {"Version",     "ResolvedFunctions", "Checksum",
                                   "EntryPoints", "CoverageInfo",      "IsPolymorphic"};
const char *const kFiveFields[5] = {"Version", "ResolvedFunctions", "EntryPoints", "CoverageInfo",
                                    "IsPolymorphic"};

bool hasField(const support_ModuleProperties *p, const char *name)
{
  for (int32_T i = 0; i < p->numOuterFields; i++) {
    if (strcmp(p->outerFields[i], name) == 0) {
      return true;
    }
  }
  return false;
}

/* The record of the resolved functions: an empty 0 x 0 double array. The build
 * keeps no list of resolutions to hand over. */
const mxArray *resolvedFunctions() { return emptyDoubleOut(); }

} // namespace

extern "C" {

/* Times are the file dates of each entry's source, as serial date numbers:
 * 4 March 2021 17:39:41, 12 April 2019 02:17:36, 18 July 2022 21:30:29 and
 * 3 February 2022 15:32:45. */
const support_ModuleProperties support_properties_orbitsweep_mex = {
    "9.4.0.949201 (R2018a) Update 6", "orbitsweep", 31, 16, 738219.7358912037, 4, kFourFields};
const support_ModuleProperties support_properties_orbitdrift_mex = {
    "9.4.0.813654 (R2018a)", "orbitdrift", 30, 16, 737527.0955555555, 4, kFourFields};
const support_ModuleProperties support_properties_spintrace_mex = {
    "9.12.0.1956245 (R2022a) Update 2", "spintrace", 37, 1, 738720.8961689814, 6, kSixFields};
const support_ModuleProperties support_properties_shadowcast_mex = {
    "9.11.0.1837725 (R2021b) Update 2", "shadowcast", 10, 1, 738555.6477430556, 5, kFiveFields};

mxArray *support_mexFcnProperties(const support_ModuleProperties *p, const char *fullPath,
                                  const char *checksum)
{
  /* Built outside any call of the module, so nothing releases what an error
   * leaves behind: every array is held here until it is in its parent, and a
   * failure releases them and returns null (no exception leaves the export, and
   * no error stays pending for the module's next call). */
  mxArray *entry = NULL;
  mxArray *record = NULL;
  mxArray *constantInputs = NULL;
  const mxArray *value = NULL; /* made, not yet in its parent */
  const auto set = [&value](mxArray *s, const char *name, const mxArray *v) {
    value = v;
    emlrtSetField(s, 0, name, v);
    value = NULL;
  };
  const bool built = support_exportTry([&] {
    entry = emlrtCreateStructMatrix(1, 1, 6, const_cast<const char **>(kEntryPointFields));
    /* Zero-filled by the host: no input is a compile-time constant. */
    constantInputs = emlrtCreateLogicalMatrix(1, p->numberOfInputs);
    set(entry, "Name", emlrtMxCreateString(p->entryName));
    set(entry, "NumberOfInputs",
        emlrtMxCreateDoubleScalar(static_cast<real_T>(p->numberOfInputs)));
    set(entry, "NumberOfOutputs",
        emlrtMxCreateDoubleScalar(static_cast<real_T>(p->numberOfOutputs)));
    mxArray *flags = constantInputs;
    constantInputs = NULL;
    set(entry, "ConstantInputs", flags);
    set(entry, "FullPath", emlrtMxCreateString(fullPath));
    set(entry, "TimeStamp", emlrtMxCreateDoubleScalar(p->timeStamp));

    record = emlrtCreateStructMatrix(1, 1, p->numOuterFields,
                                     const_cast<const char **>(p->outerFields));
    set(record, "Version", emlrtMxCreateString(p->version));
    set(record, "ResolvedFunctions", resolvedFunctions());
    if (hasField(p, "Checksum")) {
      set(record, "Checksum", emlrtMxCreateString(checksum));
    }
    mxArray *e = entry;
    entry = NULL;
    set(record, "EntryPoints", e);
  });
  if (!built) {
    emlrtDestroyCreatedArray(value);
    emlrtDestroyCreatedArray(constantInputs);
    emlrtDestroyCreatedArray(entry);
    emlrtDestroyCreatedArray(record);
    support_exportFailed(false);
    return NULL;
  }
  return record;
}

} // extern "C"
