// The export list of every module, read from the dynamic symbol table of its
// shared object: exactly the host entry, the entry function itself, the
// lifecycle exports, the properties record and the module's array routines,
// nothing of module support or the run-time layer (four modules share those
// names and the host binds globally).
#include <gtest/gtest.h>

#include <elf.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

struct ExportList {
  const char *module;
  std::set<std::string> symbols;
};

const std::set<std::string> kArrayRoutinesOfTheTrajectoryEngines = {
    "emxInit_real_T",           "emxInit_real_T1",           "emxInit_boolean_T",
    "emxInit_boolean_T1",       "emxInit_creal_T",           "emxInit_creal_T1",
    "emxInit_int32_T",          "emxInit_int32_T1",          "emxEnsureCapacity_real_T",
    "emxEnsureCapacity_real_T1", "emxEnsureCapacity_boolean_T", "emxEnsureCapacity_boolean_T1",
    "emxEnsureCapacity_int32_T", "emxEnsureCapacity_int32_T1", "emxEnsureCapacity_creal_T",
    "emxEnsureCapacity_creal_T1", "emxFree_real_T",           "emxFree_boolean_T",
    "emxFree_int32_T",          "emxFree_creal_T"};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ExportList. Failures then show the module name instead of a dump of the struct.
void PrintTo(const ExportList &e, std::ostream *os) { *os << e.module; }

// The first set is taken by value, so the insertion changes a copy and the shared list of array
// routines stays as it is for the next module.
std::set<std::string> join(std::set<std::string> a, const std::set<std::string> &b)
{
  a.insert(b.begin(), b.end());
  return a;
}

const std::vector<ExportList> kExports = {
    {"orbitsweep_mex",
     join({"mexFunction", "mexfilerequiredapiversion", "emlrtMexFcnProperties", "orbitsweep",
           "orbitsweep_initialize", "orbitsweep_terminate", "orbitsweep_atexit",
           "emlrtGetRootTLSGlobal", "emlrtLockerFunction"},
          kArrayRoutinesOfTheTrajectoryEngines)},
    {"orbitdrift_mex",
     join({"mexFunction", "mexfilerequiredapiversion", "emlrtMexFcnProperties", "orbitdrift",
           "orbitdrift_initialize", "orbitdrift_terminate", "orbitdrift_atexit",
           "emlrtGetRootTLSGlobal", "emlrtLockerFunction"},
          kArrayRoutinesOfTheTrajectoryEngines)},
    {"spintrace_mex",
     {"mexFunction", "mexfilerequiredapiversion", "emlrtMexFcnProperties", "spintrace",
      "spintrace_initialize", "spintrace_terminate", "spintrace_atexit", "emxInit_real_T",
      "emxEnsureCapacity_real_T", "emxFree_real_T"}},
    {"shadowcast_mex",
     {"mexFunction", "mexfilerequiredapiversion", "emlrtMexFcnProperties", "shadowcast",
      "shadowcast_initialize", "shadowcast_terminate", "shadowcast_atexit", "emlrt_marshallOut",
      "emxInit_real_T", "emxInit_int8_T", "emxEnsureCapacity_real_T", "emxEnsureCapacity_int8_T",
      "emxFree_real_T", "emxFree_int8_T"}},
};

// Names of the functions and data a 64-bit ELF shared object defines in its
// dynamic symbol table (what dlsym can find).
std::set<std::string> definedDynamicSymbols(const std::string &path)
{
  // The whole file is read into memory and parsed in place. A path that cannot be opened gives an
  // empty buffer, which the size check below reports before any header is read.
  std::ifstream in(path, std::ios::binary);
  std::vector<char> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::set<std::string> names;
  if (f.size() < sizeof(Elf64_Ehdr)) {
    ADD_FAILURE() << path << ": not an ELF file";
    return names;
  }
  const auto *eh = reinterpret_cast<const Elf64_Ehdr *>(f.data());
  // The section header table must lie inside the buffer before sh is formed from it, since the
  // loop below indexes up to e_shnum entries without a further check.
  if (memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_ident[EI_CLASS] != ELFCLASS64 ||
      eh->e_shoff + static_cast<size_t>(eh->e_shnum) * sizeof(Elf64_Shdr) > f.size()) {
    ADD_FAILURE() << path << ": not a 64-bit ELF file";
    return names;
  }
  const auto *sh = reinterpret_cast<const Elf64_Shdr *>(f.data() + eh->e_shoff);
  for (int i = 0; i < eh->e_shnum; i++) {
    // For a dynamic symbol section, sh_link is the index of the string table that holds its names,
    // so it has to be a valid section index before it is used to subscript sh.
    if (sh[i].sh_type != SHT_DYNSYM || sh[i].sh_link >= eh->e_shnum) {
      continue;
    }
    const Elf64_Shdr &strtab = sh[sh[i].sh_link];
    if (sh[i].sh_offset + sh[i].sh_size > f.size() ||
        strtab.sh_offset + strtab.sh_size > f.size()) {
      ADD_FAILURE() << path << ": truncated symbol table";
      return names;
    }
    const auto *sym = reinterpret_cast<const Elf64_Sym *>(f.data() + sh[i].sh_offset);
    size_t n = sh[i].sh_size / sizeof(Elf64_Sym);
    for (size_t k = 0; k < n; k++) {
      int bind = ELF64_ST_BIND(sym[k].st_info);
      int type = ELF64_ST_TYPE(sym[k].st_info);
      // Undefined entries are imports from other libraries and local ones cannot be found by
      // dlsym, so neither counts as an export. Weak definitions do count. The last condition keeps
      // the name offset inside the string table.
      if (sym[k].st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK) ||
          (type != STT_FUNC && type != STT_OBJECT) || sym[k].st_name >= strtab.sh_size) {
        continue;
      }
      // st_name is a byte offset into the string table, and the name runs from there to its
      // terminating zero.
      names.insert(f.data() + strtab.sh_offset + sym[k].st_name);
    }
  }
  return names;
}

class Exports : public ::testing::TestWithParam<ExportList> {};

TEST_P(Exports, module_exports_exactly_its_list)
{
  const ExportList &e = GetParam();
  std::string path = std::string(MEX_DIR) + "/" + e.module + ".mex";
  // A module left out of the build is skipped, not failed. The check has to come before the parse,
  // which would record a failure for an absent file.
  if (access(path.c_str(), F_OK) != 0) {
    GTEST_SKIP() << e.module << ".mex is not part of this build";
  }
  std::set<std::string> found = definedDynamicSymbols(path);
  // The comparison runs both ways so that each difference is named: this loop finds listed symbols
  // that are missing, the next one finds exported symbols nobody listed.
  for (const std::string &s : e.symbols) {
    EXPECT_EQ(found.count(s), 1U) << e.module << " does not export " << s;
  }
  for (const std::string &s : found) {
    EXPECT_EQ(e.symbols.count(s), 1U) << e.module << " exports " << s << " beyond its list";
  }
}

// GoogleTest appends this to the test name and accepts only letters, digits and underscores, each
// name once. The module field therefore carries no ".mex" suffix; the test adds it when it builds
// the path.
std::string paramName(const ::testing::TestParamInfo<ExportList> &info)
{
  return info.param.module;
}

INSTANTIATE_TEST_SUITE_P(AllModules, Exports, ::testing::ValuesIn(kExports), paramName);

} // namespace
