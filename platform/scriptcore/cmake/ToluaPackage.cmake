# vorn_tolua_package(target NAME name PKG file.pkg [DEPENDS other.pkg ...])
# Generates the tolua++ binding `tolua_<name>_open` / `luaopen_<name>` from a package at build time and
# compiles it into target. The wrappers keep tolua++'s argument checks (no TOLUA_RELEASE) and record
# their Lua state for tolua_getLastLuaState. The target must link scriptcore, which carries the one
# tolua++ run-time of the process.
function(vorn_tolua_package target)
  cmake_parse_arguments(ARG "" "NAME;PKG" "DEPENDS" ${ARGN})
  get_filename_component(pkg ${ARG_PKG} ABSOLUTE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/tolua)
  set(wrapper ${dir}/${ARG_NAME}.pkg)
  set(out ${dir}/${ARG_NAME}Binding.cpp)
  # The wrapper package adds the declaration the recording hook needs to every generated file.
  file(MAKE_DIRECTORY ${dir})
  file(CONFIGURE OUTPUT ${wrapper}
       CONTENT "$#include \"Scripting/ToluaLastState.h\"\n$pfile \"${pkg}\"\n")
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DTOLUA=${TOLUA_EXECUTABLE} -DHOOK=${here}/RecordLastState.lua
            -DNAME=${ARG_NAME} -DPKG=${wrapper} -DOUT=${out} -P ${here}/RunTolua.cmake
    DEPENDS ${pkg} ${wrapper} ${ARG_DEPENDS} ${here}/RecordLastState.lua ${here}/RunTolua.cmake
            ${TOLUA_EXECUTABLE}
    COMMENT "tolua++ ${ARG_NAME}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  # Every generated file defines the same file-scope registration functions.
  set_source_files_properties(${out} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
