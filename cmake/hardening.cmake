# Debian's hardening for the Linux binaries, as dpkg-buildflags gives it with hardening=+all: a
# stack protector for every function with an array or an address taken, the C library's checked
# variants of its string and memory functions, format strings a user cannot supply, relocations
# read-only once the loader has resolved them all at load time, and the program position-
# independent (POSITION_INDEPENDENT_CODE is on for every target). _FORTIFY_SOURCE works only
# where the compiler optimises, and the sanitizers do their own checking of the same calls: it is
# left out of Debug builds and sanitizer builds. Every binary carries a build-id, by which the
# debug packages' files are named (/usr/lib/debug/.build-id/xx/yyyy.debug).
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
if(NOT WMP_SANITIZE AND NOT WMP_THREAD_SANITIZER)
  # Undefined first: a compiler that defines it already would otherwise warn of the redefinition.
  set(release $<CONFIG:RelWithDebInfo,Release,MinSizeRel>)
  add_compile_options($<${release}:-U_FORTIFY_SOURCE> $<${release}:-D_FORTIFY_SOURCE=2>)
  unset(release)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now LINKER:--build-id)
