# Hardening flags for every target: position-independent code (ASLR for the program itself),
# relocations read-only after start (full RELRO with immediate binding), stack protector,
# buffer-overflow checks in the C library (level 3 where glibc has it, else 2; only where
# optimizing), stack clash protection, and control-flow protection on x86. Sets
# KONVERTER_STATIC_PIE when the C library can link a static PIE (it needs rcrt1.o); the program's
# link options (-static-pie or -pie) are set where it is defined.
include(CheckCXXSourceCompiles)

add_compile_options(-fstack-protector-strong)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
  add_compile_options(-fcf-protection)
endif()

if(WIN32)
  # MinGW: the stack protector's runtime is linked in; the PE flags (ASLR with high entropy,
  # DEP) are the linker's defaults.
  add_link_options(-fstack-protector-strong)
  return()
endif()

add_compile_options(-fPIE -fstack-clash-protection)
add_link_options(-Wl,-z,relro,-z,now)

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
set(CMAKE_REQUIRED_FLAGS -fPIE)
set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
check_cxx_source_compiles("int main() {}" KONVERTER_STATIC_PIE)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(NOT KONVERTER_STATIC_PIE)
  message(STATUS "This C library cannot link a static PIE: a static program is not a PIE")
endif()
