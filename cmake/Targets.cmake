# Each folder is one target, made of the .cpp files that lie in it.

function(vantrel_folder_sources variable)
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    set(${variable} ${sources} PARENT_SCOPE)
endfunction()

function(vantrel_add_subfolders)
    file(GLOB lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory("${folder}")
    endforeach()
endfunction()

# vantrel_precompile(<target> [<header>...]): most of a build goes into reading the standard headers again and
# again. The release build does without this, and so shows that each file includes what it needs.
function(vantrel_precompile target)
    get_target_property(sources ${target} SOURCES)
    list(LENGTH sources count)
    if(VANTREL_SANITIZE AND count GREATER 2)
        target_precompile_headers(${target} PRIVATE <algorithm> <atomic> <chrono> <condition_variable> <deque>
                                  <functional> <map> <memory> <mutex> <optional> <span> <string> <vector> ${ARGN})
    endif()
endfunction()

# Code that runs in the host's process has no static destructors: the host may exit while our threads run.
function(vantrel_runs_in_host target)
    target_compile_options(${target} PRIVATE "$<$<CXX_COMPILER_ID:Clang>:-Wexit-time-destructors>")
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
        # Process-wide objects are never destroyed, so the code that owns them stays mapped.
        target_link_options(${target} PRIVATE LINKER:-z,nodelete LINKER:-Bsymbolic-functions LINKER:--as-needed)
        if(NOT VANTREL_SANITIZE)
            target_link_options(${target} PRIVATE LINKER:--no-undefined)
        endif()
    endif()
endfunction()

# vantrel_layer(<name> [<library>...]): a layer of the library, as the static library vantrel_<name>.
function(vantrel_layer name)
    vantrel_folder_sources(sources)
    add_library(vantrel_${name} STATIC ${sources})
    target_include_directories(vantrel_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/include")
    target_link_libraries(vantrel_${name} PUBLIC ${ARGN})
    vantrel_runs_in_host(vantrel_${name})
    vantrel_precompile(vantrel_${name})
endfunction()

# vantrel_platform_library(<name> [<library>...]): code that several stand-ins share, as a static library.
function(vantrel_platform_library name)
    vantrel_folder_sources(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/platform")
    target_link_libraries(${name} PUBLIC platform_headers ${ARGN})
    vantrel_runs_in_host(${name})
    vantrel_precompile(${name})
endfunction()

# vantrel_stand_in(<name> [<library>...]): the shared object <name>.so, which is also the target's name.
function(vantrel_stand_in name)
    vantrel_folder_sources(sources)
    add_library(${name} SHARED ${sources})
    set_target_properties(${name} PROPERTIES PREFIX "")
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/platform")
    target_link_libraries(${name} PUBLIC platform_headers PRIVATE ${ARGN})
    vantrel_runs_in_host(${name})
    vantrel_precompile(${name})
    add_dependencies(stand_ins ${name})
    install(TARGETS ${name} LIBRARY DESTINATION "${VANTREL_INSTALL_FOLDER}")
endfunction()

# vantrel_tests(<name> [<library>...]): the test program build/<preset>/bin/<name>_tests.
function(vantrel_tests name)
    vantrel_folder_sources(sources)
    add_executable(${name}_tests ${sources})
    set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
    target_link_libraries(${name}_tests PRIVATE test_support ${ARGN})
    add_dependencies(${name}_tests stand_ins)
    vantrel_precompile(${name}_tests <filesystem> <gmock/gmock.h>)
    gtest_discover_tests(${name}_tests TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         NO_PRETTY_VALUES)
endfunction()
