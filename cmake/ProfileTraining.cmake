# The training of the profile-guided build (see ProfileBuild.cmake): runs the instrumented
# benchmark on a fixed workload from fresh counters, then puts the profile of the solver's
# objects in place of the last one. Run as
# cmake -DBENCH=... -DDATA=... -DFROM=... -DTO=... -DWORK=... -DSTAMP=... -P this.

# Counters left from an earlier training would add up with this one's.
file(GLOB_RECURSE old_counts ${WORK}/*.gcda)
if(old_counts)
  file(REMOVE ${old_counts})
endif()

# The accelerated tables are what -p, tenace-batch, the library and the web table run; the
# per-card solves are interactive play's and the opening-lead analysis's.
foreach(run "tables;${DATA}/tables.txt;10;accelerated" "play")
  execute_process(COMMAND ${BENCH} ${run} RESULT_VARIABLE status OUTPUT_QUIET
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the profile training failed (${status}): ${BENCH} ${run}\n${errors}")
  endif()
endforeach()

file(GLOB_RECURSE stale RELATIVE ${TO} ${TO}/*.gcda)
foreach(count ${stale})
  file(REMOVE ${TO}/${count})
endforeach()
file(GLOB_RECURSE counts RELATIVE ${FROM} ${FROM}/*.gcda)
if(NOT counts)
  message(FATAL_ERROR "the profile training wrote no profile under ${FROM}")
endif()
foreach(count ${counts})
  get_filename_component(folder ${TO}/${count} DIRECTORY)
  file(COPY ${FROM}/${count} DESTINATION ${folder})
endforeach()
file(TOUCH ${STAMP})
