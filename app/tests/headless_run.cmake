# Runs the program headless from fresh data and cache folders and checks
# that it ends well and that its start-up trace holds EXPECT.
#   cmake -DPROGRAM=... -DWORK=folder -DFRAMES=n [-DSCENE=name] -DEXPECT=text -P headless_run.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/cache)
set(args --headless --frames ${FRAMES} --data-dir ${WORK}/data --cache-dir ${WORK}/cache)
if(SCENE)
  list(APPEND args --scene ${SCENE})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${PROGRAM} ${args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "skitmaster ended with ${rc}\n${out}\n${err}")
endif()
set(trace ${WORK}/cache/startup.trace)
if(NOT EXISTS ${trace})
  message(FATAL_ERROR "no start-up trace at ${trace}\n${out}\n${err}")
endif()
file(READ ${trace} lines)
string(FIND "${lines}" "${EXPECT}:" at)
if(at LESS 0)
  message(FATAL_ERROR "the start-up trace lacks '${EXPECT}':\n${lines}\n${err}")
endif()
message(STATUS "start-up trace:\n${lines}")
