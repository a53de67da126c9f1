# Every outside library comes from Debian; each gets one imported target here
# so that subsystems link by name and nobody repeats the look-up.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS
  serialization filesystem program_options regex thread iostreams)

pkg_check_modules(BDWGC REQUIRED IMPORTED_TARGET bdw-gc)
find_library(GCCPP_LIBRARY gccpp REQUIRED)
add_library(zeph_gc INTERFACE)
target_link_libraries(zeph_gc INTERFACE ${GCCPP_LIBRARY} PkgConfig::BDWGC Threads::Threads)
# The sanitizers bring their own operator new, which is not scanned by the
# collector: every program of such a build takes the collector's back. Fuzz
# builds run AddressSanitizer too.
if(ZEPH_SANITIZE OR ZEPH_FUZZ OR ZEPH_TSAN)
  target_sources(zeph_gc INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_SOURCE_DIR}/src/platform/gc/SanitizerMemory.cpp>)
endif()

# The C++ build of Lua, so that a Lua error unwinds C++ frames.
find_path(LUA51_INCLUDE_DIR lua.h PATH_SUFFIXES lua5.1 REQUIRED)
find_library(LUA51_CXX_LIBRARY lua5.1-c++ REQUIRED)
add_library(zeph_lua INTERFACE)
target_include_directories(zeph_lua INTERFACE ${LUA51_INCLUDE_DIR})
target_link_libraries(zeph_lua INTERFACE ${LUA51_CXX_LIBRARY})

pkg_check_modules(XERCES REQUIRED IMPORTED_TARGET xerces-c)
find_library(XALAN_LIBRARY xalan-c REQUIRED)
find_library(XALANMSG_LIBRARY xalanMsg REQUIRED)
add_library(zeph_xml INTERFACE)
target_link_libraries(zeph_xml INTERFACE ${XALAN_LIBRARY} ${XALANMSG_LIBRARY} PkgConfig::XERCES)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# Tests drive the game's window as a window manager would.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
# Tests only: key presses sent to the game through the X server.
pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
# HLSL to SPIR-V, and SPIR-V to GLSL: the effect compiler of the GPU layer. By
# library name: Debian's glslang package config insists on the validator tool.
set(zeph_shader_libraries glslang SPIRV HLSL MachineIndependent GenericCodeGen OGLCompiler OSDependent
    glslang-default-resource-limits SPIRV-Tools-opt SPIRV-Tools spirv-cross-glsl spirv-cross-core)
add_library(zeph_shader_toolchain INTERFACE)
foreach(library ${zeph_shader_libraries})
  find_library(ZEPH_${library}_LIBRARY ${library} REQUIRED)
  target_link_libraries(zeph_shader_toolchain INTERFACE ${ZEPH_${library}_LIBRARY})
endforeach()
target_link_libraries(zeph_shader_toolchain INTERFACE Threads::Threads)
pkg_check_modules(ODE REQUIRED IMPORTED_TARGET ode)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(ALUT REQUIRED IMPORTED_TARGET freealut)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(IL REQUIRED IMPORTED_TARGET IL)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)

find_package(GTest REQUIRED)
