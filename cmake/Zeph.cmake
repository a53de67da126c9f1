# The layers, lowest first. A library links only layers listed before it, so the
# graph has no cycle and nothing reaches up: zeph_check_layers() fails the
# configuration otherwise.
set(ZEPH_LAYERS
  platform_lua platform_window platform_gpu platform_input
  core math world display model effects PHY input sound gui
  framework simulation game zeph)

# zeph_library(<name> DIR <folder> [DEPS <targets>...])
# One static library per subsystem or platform layer: every .cpp under its folder.
function(zeph_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    # A layer whose sources have not landed yet still links by name.
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} ${scope} ${ARG_DEPS})
  # Sources compile in batches that parse the heavy headers (Boost, Xerces, SDL) once.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
endfunction()

# zeph_test(<name> [SOURCES <files>...] [DIR <folders>...] LIBS <targets>... [LABELS <labels>...] [ENVIRONMENT <VAR=value>...])
# A GoogleTest program whose cases CTest lists one by one.
function(zeph_test name)
  cmake_parse_arguments(ARG "" "" "DIR;SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  set(sources ${ARG_SOURCES})
  foreach(dir ${ARG_DIR})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zeph_test_main GTest::gtest GTest::gmock)
  # Batched as the libraries are; test code is optimised less, as it is compiled far
  # more than it runs.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  target_compile_options(${name} PRIVATE -O1)
  target_compile_definitions(${name} PRIVATE
    ZEPH_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    ZEPH_DATA="${CMAKE_SOURCE_DIR}/data")
  set(props "")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if(ARG_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(props)
    set(props PROPERTIES ${props})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${props})
endfunction()

# zeph_bench(<name> SOURCES <files>... LIBS <targets>...)
function(zeph_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zeph_bench_main benchmark::benchmark)
endfunction()

# Reads the link graph CMake built and fails on any link to a layer that is not
# below the one linking it.
function(zeph_check_layers)
  foreach(target ${ZEPH_LAYERS})
    if(NOT TARGET ${target})
      continue()
    endif()
    list(FIND ZEPH_LAYERS ${target} own_index)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    if(NOT links)
      continue()
    endif()
    foreach(link ${links})
      list(FIND ZEPH_LAYERS ${link} link_index)
      if(link_index GREATER_EQUAL own_index)
        message(FATAL_ERROR "Layering: ${target} links ${link}, which is not below it.\n"
                            "Layers, lowest first: ${ZEPH_LAYERS}")
      endif()
    endforeach()
  endforeach()
endfunction()

# zeph_check_includes(<folder> <higher>): fails the configuration when a file of the folder
# includes a header of the higher layer's folder ("<higher>/...").
function(zeph_check_includes folder higher)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.inl ${folder}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${higher}/")
    if(includes)
      message(FATAL_ERROR "Layering: ${file} includes a header of ${higher}, which is above it:\n${includes}")
    endif()
  endforeach()
endfunction()
