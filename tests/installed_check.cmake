# The installed tree as a program outside the project sees it: installs the build into a fresh
# prefix, builds examples/ against it through find_package(tenace) and through pkg-config, runs
# both, and imports the installed Python module. Also checks that the documentation shows the
# examples as they are. Run as cmake -DBUILD=... -DSOURCE=... -DWORK=... [-DPYTHON=...] -P this.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
set(expected "N --44-\nS --44-\nE 54---\nW 54---\nPar: 5HX-1 N. E/W +100\nE leads and takes 3: D2 3 C5 3 D5 3 H5 3 D9 3 H9 3 CT 3 ST 3 CJ 3 HJ 3 CK 3 CA 3 DA 3\n")

run(${CMAKE_COMMAND} -S ${SOURCE}/examples -B ${WORK}/example -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK}/example)
run(${WORK}/example/table)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "the example built with find_package printed:\n${out}")
endif()

file(GLOB pcdir LIST_DIRECTORIES true ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pcdir} pkg-config --cflags --libs tenace)
separate_arguments(flags UNIX_COMMAND "${out}")
# The compiler is left at its own language level: the flags must ask for C++20.
run(c++ ${SOURCE}/examples/table.cpp ${flags} -o ${WORK}/table-pc)
string(REGEX REPLACE "/pkgconfig$" "" libdir "${pcdir}")
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${WORK}/table-pc)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "the example built with pkg-config printed:\n${out}")
endif()

# The documentation shows the examples as they stand: every line but the blank ones indented by
# four blanks, as the documents show code.
foreach(example_and_document table.cpp:library.md simulate.py:python.md)
  string(REPLACE ":" ";" pair "${example_and_document}")
  list(GET pair 0 example)
  list(GET pair 1 document)
  file(READ ${SOURCE}/docs/${document} shown)
  file(READ ${SOURCE}/examples/${example} text)
  string(REPLACE "\n" "\n    " indented "    ${text}")
  # Twice, for two blank lines in a row.
  string(REPLACE "\n    \n" "\n\n" indented "${indented}")
  string(REPLACE "\n    \n" "\n\n" indented "${indented}")
  string(REGEX REPLACE "\n    $" "\n" indented "${indented}")
  string(FIND "${shown}" "${indented}" found)
  if(found LESS 0)
    message(FATAL_ERROR "docs/${document} does not show examples/${example} as it stands")
  endif()
endforeach()

if(PYTHON)
  file(GLOB_RECURSE package ${prefix}/*/tenace/__init__.py)
  get_filename_component(package "${package}" DIRECTORY)
  get_filename_component(packages "${package}" DIRECTORY)
  run(${CMAKE_COMMAND} -E env PYTHONPATH=${packages} ${PYTHON} -c
      "import tenace; t = tenace.solve_table(tenace.Deal('N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982')); print(tenace.__file__); print(tenace.par(t))")
  if(NOT out MATCHES "^${prefix}.*\nPar: 5HX-1 N. E/W \\+100\n$")
    message(FATAL_ERROR "the installed Python module printed:\n${out}")
  endif()
endif()
