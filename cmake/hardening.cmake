# Hardening flags for every target: position-independent code (ASLR for the program itself),
# relocations read-only after start (full RELRO with immediate binding), stack protector,
# buffer-overflow checks in the C library (level 3 where glibc has it, else 2; only where
# optimizing), stack clash protection, and control-flow protection on x86. Sets
# KONVERTER_STATIC_PIE when a static PIE links and starts with the flags the program is linked
# with; the program's link options (-static-pie or -pie) are set where it is defined.
include(CheckCXXSourceCompiles)
include(CheckCXXSourceRuns)

set(compile_flags -fstack-protector-strong)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
  list(APPEND compile_flags -fcf-protection)
endif()

if(WIN32)
  # MinGW: the stack protector's runtime is linked in; the PE flags (ASLR with high entropy,
  # DEP) are the linker's defaults.
  add_compile_options(${compile_flags})
  add_link_options(-fstack-protector-strong)
  return()
endif()

list(APPEND compile_flags -fPIE -fstack-clash-protection)
set(link_flags -Wl,-z,relro,-z,now)
add_compile_options(${compile_flags})
add_link_options(${link_flags})

check_cxx_source_compiles([[
#include <features.h>
#if !(__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
#error "no _FORTIFY_SOURCE=3"
#endif
int main() {}]] KONVERTER_FORTIFY_3)
if(KONVERTER_FORTIFY_3)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=3>)
else()
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()

# Checked at every configure: a cached answer may stem from other linker flags.
unset(KONVERTER_STATIC_PIE CACHE)
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
set(outside_flags "${CMAKE_EXE_LINKER_FLAGS}")
set(build_type_flags "${CMAKE_EXE_LINKER_FLAGS_${build_type}}")
separate_arguments(outside_flags)
separate_arguments(build_type_flags)
list(APPEND outside_flags ${build_type_flags})
if("-static" IN_LIST outside_flags OR "--static" IN_LIST outside_flags)
  # With -static beside it, -static-pie links the start code of a program that is not a PIE into
  # one that is: on arm64 and ppc64el it dies at start.
  set(KONVERTER_STATIC_PIE OFF)
  message(STATUS "CMAKE_EXE_LINKER_FLAGS asks for -static: the program is linked -static, not as a static PIE")
else()
  # The probe is compiled and linked as the program is (try_compile adds CMAKE_EXE_LINKER_FLAGS,
  # but not those of the build type), and run where it can be: natively or under the
  # cross-compiling emulator. A static PIE may link and still not start.
  list(JOIN compile_flags " " CMAKE_REQUIRED_FLAGS)
  set(CMAKE_REQUIRED_LINK_OPTIONS ${build_type_flags} ${link_flags} -static-pie)
  if(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
    check_cxx_source_runs("int main() {}" KONVERTER_STATIC_PIE)
  else()
    check_cxx_source_compiles("int main() {}" KONVERTER_STATIC_PIE)
  endif()
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  # Success is 1. A run that failed under the emulator leaves FAILED_TO_RUN, which if() takes for
  # true.
  if(NOT KONVERTER_STATIC_PIE STREQUAL "1")
    set(KONVERTER_STATIC_PIE OFF)
    message(STATUS "No static PIE links and starts here: a static program is not a PIE")
  endif()
endif()
