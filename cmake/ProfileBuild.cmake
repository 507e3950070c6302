# A profile-guided Release build of the solver's objects (tenace_core_objects), trained on the
# benchmark.
#
# At build time, in the build tree: a copy of the project configured in profile/build with
# every object instrumented (-fprofile-generate) builds tenace_bench; the training runs it on
# tests/data (accelerated tables, then the per-card solves of play), one fixed workload counted
# with atomic counters and without value profiles, so that the same sources always give the
# same profile; the profile
# files are then copied beside tenace_core_objects' objects, which are compiled with
# -fprofile-use. A change to any source rebuilds what it touches in the copy, trains again and
# recompiles the solver's objects. Nothing is downloaded; nothing of the copy is tested or
# installed.
#
# Off by default: with g++ 12 it gained nothing measurable on the tables while a build from
# scratch took half as long again. -DTENACE_PROFILE_BUILD=ON turns it on for a g++ Release
# build; the sanitizer and fuzzing builds, other compilers and other build types never use it.

option(TENACE_PROFILE_BUILD "Profile-guided build of the solver, trained on the benchmark" OFF)
if(NOT TENACE_PROFILE_BUILD)
  return()
endif()

set(reason "")
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(reason "it is built for g++ only")
elseif(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  set(reason "a ${CMAKE_BUILD_TYPE} build")
elseif(TENACE_SANITIZE OR TENACE_FUZZ)
  set(reason "a sanitizer or fuzzing build")
elseif(CMAKE_CROSSCOMPILING)
  set(reason "the training cannot run on a cross-compiled build")
else()
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fprofile-partial-training TENACE_HAS_PROFILE_PARTIAL_TRAINING)
  if(NOT TENACE_HAS_PROFILE_PARTIAL_TRAINING)
    set(reason "the compiler has no -fprofile-partial-training")
  endif()
endif()
if(reason)
  message(STATUS "Profile-guided build: off (${reason})")
  return()
endif()
message(STATUS "Profile-guided build: on, trained on tenace_bench")

include(ExternalProject)
set(profile_dir ${PROJECT_BINARY_DIR}/profile)
set(instrumented_dir ${profile_dir}/build)
set(instrumented_bench ${instrumented_dir}/bench/tenace_bench)
# A Makefile build shares its jobs with the copy's.
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(instrumented_build_command $(MAKE) tenace_bench)
else()
  set(instrumented_build_command ${CMAKE_COMMAND} --build <BINARY_DIR> --target tenace_bench)
endif()
ExternalProject_Add(tenace_profile_instrumented
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  PREFIX ${profile_dir}
  BINARY_DIR ${instrumented_dir}
  CMAKE_ARGS
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS} -fprofile-generate -fprofile-update=atomic -fno-profile-values"
    -DCMAKE_CXX_FLAGS_RELEASE=${CMAKE_CXX_FLAGS_RELEASE}
    "-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS} -fprofile-generate"
    "-DCMAKE_SHARED_LINKER_FLAGS=${CMAKE_SHARED_LINKER_FLAGS} -fprofile-generate"
    -DTENACE_SEARCH_STATISTICS=${TENACE_SEARCH_STATISTICS}
    -DTENACE_TABLE_BUDGET_BYTES=${TENACE_TABLE_BUDGET_BYTES}
    -DTENACE_PROFILE_BUILD=OFF
    -DTENACE_PEER=OFF
    -DBUILD_TESTING=OFF
  BUILD_COMMAND ${instrumented_build_command}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${instrumented_bench}
  INSTALL_COMMAND ""
  LOG_CONFIGURE ON
  LOG_BUILD ON
  LOG_OUTPUT_ON_FAILURE ON)

# The profile files land beside the instrumented objects; -fprofile-use looks for them beside
# the objects being compiled, under the same names.
set(profile_stamp ${profile_dir}/trained.stamp)
add_custom_command(OUTPUT ${profile_stamp}
  COMMAND ${CMAKE_COMMAND}
          -DBENCH=${instrumented_bench}
          -DDATA=${PROJECT_SOURCE_DIR}/tests/data
          -DFROM=${instrumented_dir}/CMakeFiles/tenace_core_objects.dir
          -DTO=${PROJECT_BINARY_DIR}/CMakeFiles/tenace_core_objects.dir
          -DWORK=${instrumented_dir}
          -DSTAMP=${profile_stamp}
          -P ${CMAKE_CURRENT_LIST_DIR}/ProfileTraining.cmake
  DEPENDS ${instrumented_bench} ${CMAKE_CURRENT_LIST_DIR}/ProfileTraining.cmake
  COMMENT "Training the profile-guided build on tenace_bench"
  VERBATIM)
add_custom_target(tenace_profile_training DEPENDS ${profile_stamp})
add_dependencies(tenace_profile_training tenace_profile_instrumented)
add_dependencies(tenace_core_objects tenace_profile_training)

get_target_property(profiled_sources tenace_core_objects SOURCES)
set_source_files_properties(${profiled_sources} TARGET_DIRECTORY tenace_core_objects
                            PROPERTIES OBJECT_DEPENDS ${profile_stamp})
# -fprofile-partial-training keeps what the training never ran optimised for speed; an object
# the benchmark does not link (parts of the library's API) has no profile and is compiled as
# without one. -fprofile-use also unrolls and peels the loops it finds hot, which made the
# search about 5 % slower on tenace_bench's tables: those two stay off. The profile counts
# branches only: value profiles record addresses, which differ from run to run.
target_compile_options(tenace_core_objects PRIVATE -fprofile-use -fprofile-partial-training
                       -fno-profile-values -fno-unroll-loops -fno-peel-loops -Wno-missing-profile)
