# Each outside dependency is found once here and used as a target.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(PHYSFS REQUIRED IMPORTED_TARGET physfs)
pkg_check_modules(SDL12 REQUIRED IMPORTED_TARGET sdl)
pkg_check_modules(SDLMIXER12 REQUIRED IMPORTED_TARGET SDL_mixer)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenGL REQUIRED)
# The real-window test kit grabs the screen through Xlib.
find_package(X11 REQUIRED)

# tolua++ ships a static run-time and its generator.
find_library(TOLUA_LIBRARY NAMES tolua++5.1 REQUIRED)
find_path(TOLUA_INCLUDE_DIR tolua++.h REQUIRED)
find_program(TOLUA_EXECUTABLE tolua++5.1 REQUIRED)
add_library(Vorn::tolua STATIC IMPORTED)
set_target_properties(Vorn::tolua PROPERTIES
  IMPORTED_LOCATION ${TOLUA_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${TOLUA_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES PkgConfig::LUA51)

if(VORN_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VORN_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
