# Release keeps assertions: the fatal invariants must hold in the shipped build.
set(CMAKE_CXX_FLAGS_RELEASE "-O3" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-O3" CACHE STRING "" FORCE)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
endif()

add_compile_options(-Wall -Wextra -fno-fast-math)
if(OSTREL_WERROR)
  add_compile_options(-Werror)
endif()

# GCC 12's object-size warnings misfire inside fmt's headers once the
# sanitizers instrument them.
if(NOT OSTREL_SANITIZE STREQUAL "")
  add_compile_options(-Wno-stringop-overflow)
endif()
if(OSTREL_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
elseif(OSTREL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=thread)
elseif(NOT OSTREL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "OSTREL_SANITIZE must be empty, address or thread")
endif()
