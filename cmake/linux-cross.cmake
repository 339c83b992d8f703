# Cross build for another Linux architecture with Debian's cross compilers, for example
#   KONVERTER_TRIPLE=aarch64-linux-gnu cmake -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake ...
# (package g++-aarch64-linux-gnu). The triple comes from the environment so that CMake's own
# compiler checks see it too.
if(NOT DEFINED ENV{KONVERTER_TRIPLE})
  message(FATAL_ERROR "Set KONVERTER_TRIPLE, e.g. aarch64-linux-gnu")
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER $ENV{KONVERTER_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER $ENV{KONVERTER_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/$ENV{KONVERTER_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
