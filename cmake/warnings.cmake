# Warnings for the project's own targets; third-party headers come in as system includes.
add_library(yanzhou_warnings INTERFACE)
target_compile_options(yanzhou_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                                  -Wold-style-cast -Wcast-align -Wnull-dereference)
# clang checks the lock rule of the window port as it compiles (tables/table_lock_role.h).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(yanzhou_warnings INTERFACE -Wthread-safety)
endif()
if(YANZHOU_WERROR)
  target_compile_options(yanzhou_warnings INTERFACE -Werror)
endif()
# GCC 12 reports "literal" + std::string at -O3 as an overlapping memcpy (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(yanzhou_warnings INTERFACE -Wno-restrict)
endif()
