# Warnings for the project's own targets; third-party headers come in as system includes.
add_library(yanzhou_warnings INTERFACE)
target_compile_options(yanzhou_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                                  -Wold-style-cast -Wcast-align -Wnull-dereference)
if(YANZHOU_WERROR)
  target_compile_options(yanzhou_warnings INTERFACE -Werror)
endif()
